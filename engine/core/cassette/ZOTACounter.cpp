#include "engine/core/cassette/ZOTACounter.h"

#include "platform/clock/Clock.h"

#include <algorithm>

namespace engine {

TZOTACounter::TZOTACounter() { Reset(); }

uint32_t TZOTACounter::Position() const
{
    if (!m_Running)
        return m_Base;
    // Whole milliseconds from the full 64-bit tick difference, divided before
    // narrowing so that a long run never wraps the position back.
    const int64_t elapsedMs = (platform::clock().counter() - m_StartCount) / m_TicksPerMs;
    return m_Base + static_cast<uint32_t>(static_cast<uint64_t>(std::max<int64_t>(elapsedMs, 0)) / m_Divisor);
}

void TZOTACounter::Start(uint32_t Divisor)
{
    if (m_Running)
        Stop();
    const platform::Clock& c = platform::clock();
    m_TicksPerMs = std::max<int64_t>(c.counterFrequency() / 1000, 1);
    m_StartCount = c.counter();
    m_Divisor = Divisor;
    m_Running = Divisor != 0;
}

void TZOTACounter::Stop()
{
    if (!m_Running)
        return;
    m_Base = Position();
    m_Running = false;
}

void TZOTACounter::Reset() { SetPosition(0); }

void TZOTACounter::SetPosition(uint32_t p)
{
    if (m_Running) {
        Stop();
        m_Base = p;
        Start(m_Divisor);
    } else {
        m_Base = p;
    }
}

void TZOTACounter::SetDivisor(uint32_t d)
{
    if (m_Running)
        Start(d);
    else
        m_Divisor = d;
}

}

#include "engine/core/timing/zotatimer.h"

#include "platform/app/Activation.h"
#include "platform/app/IdleSlot.h"
#include "platform/arith/Arith.h"
#include "platform/clock/Clock.h"

#include <algorithm>
#include <limits>

namespace engine {

TZOTATimer::TZOTATimer()
{
    m_hook = platform::addActivationHook([this](bool active) { AppProc(active); });
}

TZOTATimer::~TZOTATimer()
{
    *m_alive = false;
    Finalize();
    platform::removeActivationHook(m_hook);
}

void TZOTATimer::Loading() { m_loading = true; }

void TZOTATimer::Loaded()
{
    m_loading = false;
    if (m_Enabled)
        Initialize();
}

void TZOTATimer::SetActiveOnly(bool Value)
{
    if (Value == m_ActiveOnly)
        return;
    m_ActiveOnly = Value;
    if (m_ActiveOnly && m_Initialized && !platform::applicationActive())
        Suspend();
}

void TZOTATimer::SetEnabled(bool Value)
{
    if (Value == m_Enabled)
        return;
    m_Enabled = Value;
    if (!m_loading) {
        if (m_Enabled)
            Initialize();
        else
            Finalize();
    }
    if (OnEnable)
        OnEnable(this, m_Enabled);
}

void TZOTATimer::SetInterval(uint32_t Value)
{
    if (Value == m_Interval)
        return;
    m_Interval = Value;
    m_Divisor = Value == 0 ? 1 : Value;
}

void TZOTATimer::Initialize()
{
    Finalize();
    if (!m_ActiveOnly || platform::applicationActive())
        Resume();
    m_Initialized = true;
}

void TZOTATimer::Finalize()
{
    if (!m_Initialized)
        return;
    Suspend();
    m_Initialized = false;
}

void TZOTATimer::Resume()
{
    m_LastFire = m_RateStart = platform::clock().milliseconds();
    platform::setIdleHandler([this] { return AppIdle(); });
}

// Clears the slot whichever timer set it: stopping any timer leaves none
// running until the next one resumes.
void TZOTATimer::Suspend() { platform::clearIdleHandler(); }

uint32_t TZOTATimer::AppIdle()
{
    const uint32_t now = platform::clock().milliseconds();
    // Differences modulo 2^32 survive the clock's wrap.
    const uint32_t elapsed = now - m_LastFire;
    if (elapsed < m_Interval)
        return m_Interval - elapsed;

    // Lost time is reported as a lag, never carried over: the next interval
    // counts from this call.
    m_LastFire = now;
    const uint32_t lag = std::max<uint32_t>(elapsed / m_Divisor, 1);

    ++m_FireCount;
    const uint32_t window = std::max<uint32_t>(now - m_RateStart, 1);
    if (window >= 1000) {
        m_FrameRate = platform::Round(static_cast<double>(m_FireCount) * 1000.0 / window);
        m_FireCount = 0;
        m_RateStart = now;
    }

    const std::shared_ptr<bool> alive = m_alive;
    DoTimer(static_cast<int32_t>(std::min<uint32_t>(lag, std::numeric_limits<int32_t>::max())));
    if (!*alive)
        return 0;
    return DelayAfterFire();
}

// The handler's own time counts against the next interval. An interval of 0
// asks for the next pass once the clock's reading moves on: passes within
// one millisecond would only spin.
uint32_t TZOTATimer::DelayAfterFire() const
{
    if (m_Interval == 0)
        return 1;
    const uint32_t elapsed = platform::clock().milliseconds() - m_LastFire;
    return elapsed < m_Interval ? m_Interval - elapsed : 0;
}

void TZOTATimer::AppProc(bool active)
{
    const std::shared_ptr<bool> alive = m_alive;
    if (active) {
        DoActivate();
        if (*alive && m_Initialized && m_ActiveOnly)
            Resume();
    } else {
        DoDeactivate();
        if (*alive && m_Initialized && m_ActiveOnly)
            Suspend();
    }
}

void TZOTATimer::DoActivate()
{
    if (OnActivate)
        OnActivate(this);
}

void TZOTATimer::DoDeactivate()
{
    if (OnDeactivate)
        OnDeactivate(this);
}

void TZOTATimer::DoTimer(int32_t LagCount)
{
    if (OnTimer)
        OnTimer(this, LagCount);
}

}

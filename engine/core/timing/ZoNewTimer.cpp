#include "engine/core/timing/ZoNewTimer.h"

#include "platform/clock/Clock.h"

#include <algorithm>
#include <chrono>

namespace engine {

TZoNewPacer::TZoNewPacer(int64_t Interval, int64_t Now)
    : m_interval(Interval)
    , m_expected(Now + Interval)
    , m_sleep(Interval)
{
}

void TZoNewPacer::Tick(int64_t Now)
{
    m_sleep += (m_expected - Now) / 8;
    m_expected = Now + m_interval;
    m_sleeps = m_sleep >= kFloor;
    if (!m_sleeps)
        m_sleep = kFloor;
}

TZoNewTimer::~TZoNewTimer() { Stop(); }

int64_t TZoNewTimer::Now()
{
    const platform::Clock& c = platform::clock();
    const int64_t frequency = std::max<int64_t>(c.counterFrequency(), 1);
    const int64_t ticks = c.counter();
    // Whole seconds and the rest apart, so that a long uptime does not
    // overflow the product.
    return ticks / frequency * 100000 + ticks % frequency * 100000 / frequency;
}

void TZoNewTimer::Start(int32_t Interval)
{
    Stop();
    m_interval = std::max(Interval, 1);
    m_count = 0;
    m_stop = false;
    m_thread = std::thread([this, interval = m_interval] { run(interval); });
}

void TZoNewTimer::Stop()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void TZoNewTimer::sleepFor(int64_t units)
{
    if (Sleep) {
        Sleep(units, m_stop);
        return;
    }
    std::unique_lock<std::mutex> hold(m_lock);
    m_wake.wait_for(hold, std::chrono::microseconds(units * 10), [this] { return m_stop.load(); });
}

void TZoNewTimer::run(int32_t interval)
{
    TZoNewPacer pacer(int64_t { interval } * 100, Now());
    while (!m_stop) {
        if (pacer.Sleeps())
            sleepFor(pacer.SleepTime());
        if (m_stop)
            break;
        ++m_count;
        pacer.Tick(Now());
    }
}

}

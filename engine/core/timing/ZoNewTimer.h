#pragma once
// A tick counter on a thread of its own: once per Interval milliseconds the
// thread adds 1 to the count, which any thread may read. It measures time on
// the high-resolution counter in units of 10 us and paces itself
// (TZoNewPacer), so that the count keeps to the clock over a long run
// although single sleeps come late.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

// The counter's pacing, in 10-us units: the sleep before the next tick
// starts at one interval; after each tick it is corrected by an eighth of
// how far the tick came before (+) or after (-) the time it was expected,
// and the next tick is expected one interval after this one came. A sleep
// that falls below 1 ms is set to 1 ms and skipped once.
class TZoNewPacer {
public:
    static constexpr int64_t kFloor = 100;  // 1 ms

    TZoNewPacer(int64_t Interval, int64_t Now);
    // A tick came at Now.
    void Tick(int64_t Now);
    // How long to sleep before the next tick, and whether to sleep at all.
    int64_t SleepTime() const { return m_sleep; }
    bool Sleeps() const { return m_sleeps; }

private:
    int64_t m_interval;
    int64_t m_expected;
    int64_t m_sleep;
    bool m_sleeps = true;
};

class TZoNewTimer {
public:
    // Waits Units (10 us) on the counter's thread; returns early once Stop
    // is set. The default waits on the steady clock.
    using Sleeper = std::function<void(int64_t Units, const std::atomic<bool>& Stop)>;

    TZoNewTimer() = default;
    // Ends the thread.
    ~TZoNewTimer();
    TZoNewTimer(const TZoNewTimer&) = delete;
    TZoNewTimer& operator=(const TZoNewTimer&) = delete;

    // Ends a running thread, counts from 0 and ticks every Interval ms (at
    // least 1).
    void Start(int32_t Interval);
    // Signals the thread and waits for it; the count holds.
    void Stop();
    void Reset() { m_count = 0; }
    int32_t GetCount() const { return m_count; }
    void SetCount(int32_t Value) { m_count = Value; }
    bool Running() const { return m_thread.joinable(); }
    int32_t Interval() const { return m_interval; }

    // For tests on a clock they move: set before Start.
    Sleeper Sleep;

    // The high-resolution counter in 10-us units.
    static int64_t Now();

private:
    void run(int32_t interval);
    void sleepFor(int64_t units);

    std::atomic<int32_t> m_count { 0 };
    int32_t m_interval = 1;
    std::atomic<bool> m_stop { false };
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::thread m_thread;
};

}

#pragma once
// The system clocks the programs read (a millisecond tick and a
// high-resolution counter), behind one process-wide instance that tests can
// replace with a clock they move by hand.

#include <atomic>
#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; wraps at 2^32. It is counter()
    // in whole milliseconds, so that the idle loop can tell how far into the
    // current millisecond it is.
    virtual uint32_t milliseconds() const = 0;
    // High-resolution counter and its ticks per second.
    virtual int64_t counter() const = 0;
    virtual int64_t counterFrequency() const = 0;
};

// The clock in force: the steady clock unless a test installed another.
const Clock& clock();
// Installs a clock (not owned; nullptr restores the steady clock).
void setClock(const Clock* clock);

// A clock that only moves when told to; worker threads (a MIDI stream's
// scheduler) may read it while a test moves it.
class ManualClock : public Clock {
public:
    uint32_t milliseconds() const override { return static_cast<uint32_t>(m_micros.load() / 1000); }
    int64_t counter() const override { return m_micros.load(); }
    int64_t counterFrequency() const override { return 1000000; }
    void advanceMs(int64_t ms) { m_micros += ms * 1000; }
    void advanceUs(int64_t us) { m_micros += us; }

private:
    std::atomic<int64_t> m_micros { 0 };
};

}

#pragma once
// The cassette player's clock: elapsed time on the high-resolution counter,
// in units of Divisor milliseconds, counted on from a position that can be
// set. Stopped, the position holds; a stop and a start lose only the time in
// between. A clock with divisor 0 never runs.

#include <cstdint>

namespace engine {

class TZOTACounter {
public:
    // Stopped at position 0 with divisor 0.
    TZOTACounter();

    // Runs on from the current position in units of Divisor ms (stays
    // stopped for 0).
    void Start(uint32_t Divisor);
    void Stop();
    // Position 0; running or not as before.
    void Reset();

    uint32_t Position() const;
    // Counts on from p when running.
    void SetPosition(uint32_t p);
    uint32_t Divisor() const { return m_Divisor; }
    // Keeps the position and changes only the rate from now on.
    void SetDivisor(uint32_t d);

private:
    int64_t m_TicksPerMs = 1;
    int64_t m_StartCount = 0;
    bool m_Running = false;
    uint32_t m_Divisor = 0;
    uint32_t m_Base = 0;
};

}

#pragma once
// Integer arithmetic with the rounding rules the stored forms and the
// projection depend on.

#include <cmath>
#include <cstdint>
#include <limits>

namespace platform {

// Nearest integer, halves to even, as 64 bits (saturating), 0 for NaN.
// Inline: every point drawn is rounded a few times.
inline int64_t Round64(double x)
{
    if (std::isnan(x))
        return 0;
    // Adding and taking away 2^52 leaves no fraction and rounds as nearbyint
    // does in the default mode, without its library call that saves and
    // restores the floating-point state.
    constexpr double kNoFraction = 4503599627370496.0;
    double r = x;
    if (std::fabs(x) < kNoFraction) {
        const double shift = std::copysign(kNoFraction, x);
        r = (x + shift) - shift;
    }
    if (r >= 9.2233720368547758e18)
        return std::numeric_limits<int64_t>::max();
    if (r <= -9.2233720368547758e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

// Nearest integer, halves to the even neighbour; saturates at the int32 range
// and gives 0 for NaN.
inline int32_t Round(double x)
{
    const int64_t r = Round64(x);
    if (r > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (r < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

// a * b / c with a 64-bit intermediate, rounded half away from zero; -1 when
// c is 0 or the result does not fit in 32 bits (the Windows rule).
int32_t WinMulDiv(int32_t a, int32_t b, int32_t c);

}

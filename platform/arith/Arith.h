#pragma once
// Integer arithmetic with the rounding rules the stored forms and the
// projection depend on.

#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

// Nearest integer, halves to even, as 64 bits (saturating), 0 for NaN.
// Inline: every point drawn is rounded a few times. The processor's
// conversion rounds by the floating-point mode, as nearbyint does in the
// default one, in one instruction and without nearbyint's library call.
inline int64_t Round64(double x)
{
    constexpr double kLimit = 9.2233720368547758e18;  // 2^63
    if (!(std::fabs(x) < kLimit)) {
        if (std::isnan(x))
            return 0;
        return x > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
#if defined(__SSE2__)
    return _mm_cvtsd_si64(_mm_set_sd(x));
#else
    return static_cast<int64_t>(std::nearbyint(x));
#endif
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

#include "platform/arith/Arith.h"

#include <cmath>
#include <limits>

namespace platform {

namespace {

// The nearest integer, halves to even, as nearbyint gives it in the default
// rounding mode, without its library call that saves and restores the
// floating-point state: adding and taking away 2^52 leaves no fraction.
double nearestEven(double x)
{
    constexpr double kNoFraction = 4503599627370496.0;  // 2^52
    if (!(std::fabs(x) < kNoFraction))
        return x;
    const double shift = std::copysign(kNoFraction, x);
    return (x + shift) - shift;
}

}

int64_t Round64(double x)
{
    if (std::isnan(x))
        return 0;
    double r = nearestEven(x);
    if (r >= 9.2233720368547758e18)
        return std::numeric_limits<int64_t>::max();
    if (r <= -9.2233720368547758e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

int32_t Round(double x)
{
    int64_t r = Round64(x);
    if (r > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (r < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

int32_t WinMulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    int64_t product = static_cast<int64_t>(a) * b;
    bool negative = (product < 0) != (c < 0);
    uint64_t num = product < 0 ? static_cast<uint64_t>(-product) : static_cast<uint64_t>(product);
    uint64_t den = c < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(c)) : static_cast<uint64_t>(c);
    uint64_t q = (num + den / 2) / den;
    if (negative) {
        if (q > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) + 1)
            return -1;
        return static_cast<int32_t>(-static_cast<int64_t>(q));
    }
    if (q > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return -1;
    return static_cast<int32_t>(q);
}

}

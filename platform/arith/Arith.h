#pragma once
// Integer arithmetic with the rounding rules the stored forms and the
// projection depend on.

#include <cstdint>

namespace platform {

// Nearest integer, halves to the even neighbour; saturates at the int32 range
// and gives 0 for NaN.
int32_t Round(double x);
// Nearest integer, halves to even, as 64 bits (saturating).
int64_t Round64(double x);

// a * b / c with a 64-bit intermediate, rounded half away from zero; -1 when
// c is 0 or the result does not fit in 32 bits (the Windows rule).
int32_t WinMulDiv(int32_t a, int32_t b, int32_t c);

}

#include "engine/core/edit/ColorMenuColors.h"

#include "platform/arith/Arith.h"

#include <algorithm>

namespace engine {

double ColorMenuUnit(int32_t cols)
{
    return cols < 2 ? 1.0 : 1.0 / (cols - 1);
}

double ColorMenuScale(int32_t a, double unit)
{
    return (a * (a / 10.0 + 10) * 0.2 + 2) * unit;
}

TColor ScaleColorSpread(TColor c, double k)
{
    std::array<int64_t, 3> ch {};
    for (int i = 0; i < 3; ++i)
        ch[static_cast<size_t>(i)] = platform::Round64(((c >> (8 * i)) & 0xFF) * k);
    for (size_t i = 0; i < 3; ++i) {
        if (ch[i] <= 255)
            continue;
        const int64_t excess = ch[i] - 255;
        ch[i] = 255;
        for (size_t j = 0; j < 3; ++j) {
            if (j != i)
                ch[j] = std::min<int64_t>(ch[j] + excess, 255);
        }
    }
    TColor out = 0;
    for (size_t i = 0; i < 3; ++i)
        out |= static_cast<TColor>(std::max<int64_t>(ch[i], 0)) << (8 * i);
    return out;
}

TColor ColorMenuColor(int32_t i, int32_t a, double unit)
{
    i = std::clamp(i, 0, kColorMenuBaseCount - 1);
    if (i == 0 && a == 0)
        return 0;
    return ScaleColorSpread(kColorMenuBase[static_cast<size_t>(i)], ColorMenuScale(a, unit));
}

int32_t ColorMenuIndex(int32_t r, int32_t rows)
{
    // One row gives the Windows rule's -1 for a zero divisor, clamped later.
    return platform::WinMulDiv(r - 1, kColorMenuBaseCount, rows - 1);
}

}

#pragma once
// Plain value types shared by the scene model: screen points and rectangles in
// 32-bit units, and colours in the stored form (low byte red, then green and
// blue; the high byte is a per-use mode or weight).

#include <cstdint>

namespace engine {

using TColor = uint32_t;

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    friend bool operator==(const TRect&, const TRect&) = default;
};

}

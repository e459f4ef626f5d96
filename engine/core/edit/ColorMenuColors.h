#pragma once
// The colours of the colour menu's swatches: twenty base colours, each shown
// in as many brightness steps as the menu has columns. Colours are stored
// colour words ($BBGGRR).

#include "engine/core/geometry/Types.h"

#include <array>
#include <cstdint>

namespace engine {

inline constexpr int32_t kColorMenuBaseCount = 20;

// Index 0 is a near black, 19 a grey; the others run through the hues.
inline constexpr std::array<TColor, kColorMenuBaseCount> kColorMenuBase {
    0x181818, 0x900000, 0x804000, 0x804020, 0x808010, 0x408018, 0x408040, 0x008000, 0x008040, 0x208050,
    0x108060, 0x408080, 0x005080, 0x405078, 0x203085, 0x101090, 0x401080, 0x800080, 0x800040, 0x707070,
};

// The brightness unit of a menu of cols columns: 1 / (cols - 1), or 1 for
// fewer than two columns.
double ColorMenuUnit(int32_t cols);
// How much brightness step a (0 for the first column) scales a base colour.
double ColorMenuScale(int32_t a, double unit);
// Each channel times k, rounded; a channel past 255 stops there and passes
// its excess to the two others (each at most 255), red first, then green,
// then blue. So bright steps of a saturated colour turn towards white.
TColor ScaleColorSpread(TColor c, double k);
// The swatch colour of base index i (clamped to 0..19) at step a; black for
// index 0 at step 0.
TColor ColorMenuColor(int32_t i, int32_t a, double unit);
// The base index of row r (1-based) of rows: spread over the twenty colours.
int32_t ColorMenuIndex(int32_t r, int32_t rows);

}

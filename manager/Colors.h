#pragma once
// Colour blending and the diagonal gradient that the caption bar paints.
// Colours are stored colours ($BBGGRR); a non-zero top byte names a system
// colour, taken from the application's palette.

#include "engine/core/geometry/Types.h"

#include <QImage>

#include <cstdint>

namespace manager {

engine::TColor SysColorToRGB(engine::TColor Color);
// Color0 moved Pos / Range of the way to Color1, each byte rounded (halves to
// even) and kept to 8 bits; Color0 itself when Range < 1.
engine::TColor BlendColor(engine::TColor Color0, engine::TColor Color1, int32_t Pos, int32_t Range);
// 45-degree lines every Groov + 1 pixels from the lower left (Color0) to the
// upper right (Color1); a negative Groov draws every line. Pixels between the
// lines are left as they are.
void PaintDiagonalGradient(QImage& Canvas, int32_t Width, int32_t Height, engine::TColor Color0,
                           engine::TColor Color1, int32_t Groov);

}

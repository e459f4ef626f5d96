#include "engine/core/compose/FontOf.h"

#include "platform/arith/Arith.h"
#include "platform/codepage/Cp1250.h"

#include <algorithm>

namespace engine {

platform::LogFont LogFontOf(const QFont& font, int32_t points)
{
    platform::LogFont logFont;
    logFont.height = -std::max(1, platform::WinMulDiv(std::max(points, 1), 96, 72));
    logFont.weight = static_cast<int>(font.weight());
    logFont.italic = font.italic();
    logFont.underline = font.underline();
    logFont.strikeOut = font.strikeOut();
    logFont.faceName = platform::toCp1250(font.family());
    return logFont;
}

int32_t PointsOf(const QFont& font)
{
    if (font.pointSize() > 0)
        return font.pointSize();
    return std::max(1, platform::WinMulDiv(std::max(font.pixelSize(), 1), 72, 96));
}

}

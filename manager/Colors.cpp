#include "manager/Colors.h"

#include "engine/controls/ColorPanel.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace manager {

namespace {

QPalette::ColorRole roleOfSysColor(uint32_t index)
{
    switch (index) {
    case 5: return QPalette::Base;           // window
    case 8: return QPalette::Text;           // window text
    case 13: return QPalette::Highlight;
    case 14: return QPalette::HighlightedText;
    case 15: return QPalette::Button;        // button face
    case 18: return QPalette::ButtonText;
    case 16: return QPalette::Dark;          // button shadow
    case 20: return QPalette::Light;         // button highlight
    default: return QPalette::Window;
    }
}

}

engine::TColor SysColorToRGB(engine::TColor Color)
{
    if ((Color >> 24) == 0)
        return Color;
    const QColor c = QGuiApplication::palette().color(roleOfSysColor(Color & 0xFF));
    return static_cast<engine::TColor>(c.red()) | static_cast<engine::TColor>(c.green()) << 8
        | static_cast<engine::TColor>(c.blue()) << 16;
}

engine::TColor BlendColor(engine::TColor Color0, engine::TColor Color1, int32_t Pos, int32_t Range)
{
    if (Range < 1)
        return Color0;
    engine::TColor a = SysColorToRGB(Color0);
    const engine::TColor b = SysColorToRGB(Color1);
    const double f = static_cast<double>(Pos) / Range;
    for (int shift = 0; shift < 24; shift += 8) {
        const int ak = static_cast<int>((a >> shift) & 0xFF);
        const int bk = static_cast<int>((b >> shift) & 0xFF);
        const int sum = (ak + static_cast<int>(std::nearbyint((bk - ak) * f))) & 0xFF;
        a = (a & ~(0xFFu << shift)) | static_cast<engine::TColor>(sum) << shift;
    }
    return a;
}

void PaintDiagonalGradient(QImage& Canvas, int32_t Width, int32_t Height, engine::TColor Color0,
                           engine::TColor Color1, int32_t Groov)
{
    const int32_t step = Groov < 0 ? 1 : Groov + 1;
    const int32_t w = std::min(Width, Canvas.width());
    const int32_t h = std::min(Height, Canvas.height());
    // Each line's colour, from x = -Height on; the lines between are skipped.
    std::vector<std::optional<QRgb>> pens;
    pens.reserve(static_cast<size_t>(std::max(Width + Height + 1, 0)));
    for (int32_t x = -Height; x <= Width; ++x)
        pens.push_back(x % step == 0
                ? std::optional<QRgb>(engine::ToQColor(BlendColor(Color0, Color1, x + Height, Width + Height)).rgb())
                : std::nullopt);
    // The caption paints this at every repaint: the 32-bit pictures it uses
    // are written row by row, as setPixel would write them (the colours are
    // opaque).
    const QImage::Format format = Canvas.format();
    const bool direct = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied;
    // The line from (x, 0) to (x + Height, Height), without its end point,
    // crosses row t at x + t.
    for (int32_t t = 0; t < h; ++t) {
        QRgb* row = direct ? reinterpret_cast<QRgb*>(Canvas.scanLine(t)) : nullptr;
        const int32_t first = std::max(-Height, -t);
        const int32_t last = std::min(Width, w - 1 - t);
        for (int32_t x = first; x <= last; ++x) {
            const std::optional<QRgb>& pen = pens[static_cast<size_t>(x + Height)];
            if (!pen)
                continue;
            if (row)
                row[x + t] = *pen;
            else
                Canvas.setPixel(x + t, t, *pen);
        }
    }
}
}

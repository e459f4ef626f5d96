#include "manager/blendbm.h"

#include <algorithm>
#include <stdexcept>

namespace manager {

namespace {

bool isRgb32(const QImage& image)
{
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
}

}

void BlendBitmap(int32_t X, int32_t Y, QImage& Dest, const QImage& Src, int32_t Percent, bool Grey)
{
    if (!isRgb32(Dest) || !isRgb32(Src))
        throw std::invalid_argument("BlendBitmap needs 32-bit RGB pictures");
    const int alpha = std::clamp(Percent, 0, 100) * 255 / 100;
    if (alpha <= 0)
        return;
    // A corner left of or above Dest mixes only the part that overlaps it.
    const int firstRow = std::max(0, -Y);
    const int firstColumn = std::max(0, -X);
    const int lastRow = std::min(Src.height(), Dest.height() - Y);
    const int lastColumn = std::min(Src.width(), Dest.width() - X);
    for (int r = firstRow; r < lastRow; ++r) {
        const auto* s = reinterpret_cast<const QRgb*>(Src.constScanLine(r));
        auto* d = reinterpret_cast<QRgb*>(Dest.scanLine(Y + r));
        for (int c = firstColumn; c < lastColumn; ++c) {
            const QRgb dp = d[X + c], sp = s[c];
            int red = qRed(dp) * (255 - alpha) / 255 + qRed(sp) * alpha / 255;
            int green = qGreen(dp) * (255 - alpha) / 255 + qGreen(sp) * alpha / 255;
            int blue = qBlue(dp) * (255 - alpha) / 255 + qBlue(sp) * alpha / 255;
            if (Grey)
                red = green = blue = (2 * red + 6 * green + blue) / 9;
            d[X + c] = qRgb(red, green, blue);
        }
    }
}

}

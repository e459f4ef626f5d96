#include "platform/emf/EmfPlayer.h"

#include "platform/emf/EmfDib.h"
#include "platform/emf/EmfRecords.h"

#include <algorithm>

namespace platform {

using namespace emf;

namespace {

// Ternary raster operations that combine the source bitmap with the screen.
std::optional<QPainter::CompositionMode> sourceRopMode(uint32_t rop)
{
    switch ((rop >> 16) & 0xFF) {
    case ROP3_SRCCOPY: return QPainter::CompositionMode_Source;
    case ROP3_SRCPAINT: return QPainter::RasterOp_SourceOrDestination;
    case ROP3_SRCAND: return QPainter::RasterOp_SourceAndDestination;
    case ROP3_SRCINVERT: return QPainter::RasterOp_SourceXorDestination;
    case ROP3_SRCERASE: return QPainter::RasterOp_SourceAndNotDestination;
    case ROP3_NOTSRCCOPY: return QPainter::RasterOp_NotSource;
    case ROP3_NOTSRCERASE: return QPainter::RasterOp_NotSourceAndNotDestination;
    case ROP3_MERGEPAINT: return QPainter::RasterOp_NotSourceOrDestination;
    default: return std::nullopt;
    }
}

bool usesNoSource(uint32_t rop)
{
    switch ((rop >> 16) & 0xFF) {
    case ROP3_BLACKNESS:
    case ROP3_WHITENESS:
    case ROP3_DSTINVERT:
    case ROP3_PATCOPY:
    case ROP3_PATINVERT:
        return true;
    default:
        return false;
    }
}

}

// Bit-block records: bounds, destination x, y, width, height (int32), raster
// operation, source x, y (int32), source transform (6 x float32), source
// background colour, colour usage, bitmap info offset and size, bits offset
// and size (uint32); the stretching record adds source width and height.
void EmfPlayer::blitRecord(const Record& rec, ByteCursor& r)
{
    r.skip(16, "Bounds");
    const double x = r.i32("X"), y = r.i32("Y"), w = r.i32("Width"), h = r.i32("Height");
    const uint32_t rop = r.u32("Rop");
    const int64_t xSrc = r.i32("XSrc"), ySrc = r.i32("YSrc");
    r.skip(24 + 4, "XformSrc");
    const uint32_t usage = r.u32("Usage");
    const uint32_t offInfo = r.u32("OffBmi"), infoSize = r.u32("BmiSize"), offBits = r.u32("OffBits"),
                   bitsSize = r.u32("BitsSize");
    int64_t wSrc = static_cast<int64_t>(w), hSrc = static_cast<int64_t>(h);
    if (rec.type == EMR_STRETCHBLT) {
        wSrc = r.i32("WidthSrc");
        hSrc = r.i32("HeightSrc");
    }
    const QRectF dest(x, y, w, h);

    if (usesNoSource(rop)) {
        QBrush brush = qtBrush();
        QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
        switch ((rop >> 16) & 0xFF) {
        case ROP3_BLACKNESS: brush = QBrush(Qt::black); break;
        case ROP3_WHITENESS: brush = QBrush(Qt::white); break;
        case ROP3_DSTINVERT:
            brush = QBrush(Qt::black);
            mode = QPainter::RasterOp_NotDestination;
            break;
        case ROP3_PATINVERT: mode = QPainter::RasterOp_SourceXorDestination; break;
        default: break;
        }
        fillLogicalRect(dest, brush, mode);
        return;
    }
    if (infoSize == 0 || usage != DIB_RGB_COLORS)
        return;
    // Ranges outside the record skip it.
    const Dib dib = decodeDib(rec.bytes.sliceAt(offInfo, infoSize, "bitmap info", "OffBmi"),
        rec.bytes.sliceAt(offBits, bitsSize, "bitmap bits", "OffBits"));
    if (dib.image.isNull())
        return;
    drawImage(dib.image, dest, rop, xSrc, ySrc, wSrc, hSrc);
}

// Stretch record: bounds, destination x, y, source x, y, width, height
// (int32), bitmap info offset and size, bits offset and size, colour usage,
// raster operation (uint32), destination width and height (int32).
void EmfPlayer::stretchDibRecord(const Record& rec, ByteCursor& r)
{
    r.skip(16, "Bounds");
    const double x = r.i32("X"), y = r.i32("Y");
    const int64_t xSrc = r.i32("XSrc"), ySrc = r.i32("YSrc"), wSrc = r.i32("WidthSrc"), hSrc = r.i32("HeightSrc");
    const uint32_t offInfo = r.u32("OffBmi"), infoSize = r.u32("BmiSize"), offBits = r.u32("OffBits"),
                   bitsSize = r.u32("BitsSize");
    const uint32_t usage = r.u32("Usage");
    const uint32_t rop = r.u32("Rop");
    const double w = r.i32("Width"), h = r.i32("Height");
    if (usage != DIB_RGB_COLORS)
        return;
    // Ranges outside the record skip it.
    const Dib dib = decodeDib(rec.bytes.sliceAt(offInfo, infoSize, "bitmap info", "OffBmi"),
        rec.bytes.sliceAt(offBits, bitsSize, "bitmap bits", "OffBits"));
    if (dib.image.isNull())
        return;
    // Rows of a bottom-up bitmap count from its bottom.
    const int64_t top = dib.bottomUp ? dib.image.height() - ySrc - hSrc : ySrc;
    drawImage(dib.image, QRectF(x, y, w, h), rop, xSrc, top, wSrc, hSrc);
}

// Copies the source rectangle (image pixels, top row 0; a negative extent
// mirrors) onto the logical destination with a raster operation.
void EmfPlayer::drawImage(const QImage& image, const QRectF& logicalDest, uint32_t rop, int64_t sx, int64_t sy,
    int64_t sw, int64_t sh)
{
    const auto mode = sourceRopMode(rop);
    if (!mode || sw == 0 || sh == 0 || logicalDest.width() == 0 || logicalDest.height() == 0)
        return;
    bool flipX = false, flipY = false;
    if (sw < 0)
        sx += sw, sw = -sw, flipX = true;
    if (sh < 0)
        sy += sh, sh = -sh, flipY = true;
    // Only the part of the source inside the bitmap is copied, to the part of
    // the destination it stands for.
    const int64_t left = std::max<int64_t>(sx, 0), top = std::max<int64_t>(sy, 0);
    const int64_t right = std::min<int64_t>(sx + sw, image.width());
    const int64_t bottom = std::min<int64_t>(sy + sh, image.height());
    if (left >= right || top >= bottom)
        return;
    QRectF dest = logicalDest;
    const double fx0 = double(left - sx) / sw, fx1 = double(right - sx) / sw;
    const double fy0 = double(top - sy) / sh, fy1 = double(bottom - sy) / sh;
    const double ax = flipX ? 1 - fx1 : fx0, bx = flipX ? 1 - fx0 : fx1;
    const double ay = flipY ? 1 - fy1 : fy0, by = flipY ? 1 - fy0 : fy1;
    dest = QRectF(QPointF(logicalDest.left() + ax * logicalDest.width(), logicalDest.top() + ay * logicalDest.height()),
        QPointF(logicalDest.left() + bx * logicalDest.width(), logicalDest.top() + by * logicalDest.height()));

    QImage piece = image.copy(QRect(int(left), int(top), int(right - left), int(bottom - top)));
    const QTransform xf = toDevice();
    QTransform placing;
    if (xf.type() <= QTransform::TxScale) {
        // Whole device pixels, as the system places bitmaps.
        const QPointF a = deviceRounded(xf, dest.topLeft());
        const QPointF b = deviceRounded(xf, dest.bottomRight());
        if (a.x() == b.x() || a.y() == b.y())
            return;
        placing = QTransform((b.x() - a.x()) / piece.width(), 0, 0, (b.y() - a.y()) / piece.height(), a.x(), a.y());
    } else {
        const QTransform pieceToDest(
            dest.width() / piece.width(), 0, 0, dest.height() / piece.height(), dest.left(), dest.top());
        placing = pieceToDest * xf;
    }
    if (flipX || flipY)
        piece = piece.mirrored(flipX, flipY);
    m_painter.setWorldTransform(placing * m_base);
    m_painter.setCompositionMode(*mode);
    m_painter.drawImage(QPointF(0, 0), piece);
}

}

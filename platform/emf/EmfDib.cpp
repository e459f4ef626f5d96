#include "platform/emf/EmfDib.h"

#include "platform/stream/Endian.h"

#include <algorithm>
#include <array>
#include <bit>

namespace platform::emf {

namespace {

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
// A bitmap inside a picture is a small thing; this bounds what a damaged
// header can make us allocate (128 MiB of pixels).
constexpr uint64_t kMaxPixels = uint64_t(1) << 25;

// One colour component stored under a bit mask, scaled to 0..255.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    explicit Channel(uint32_t m) : mask(m)
    {
        if (m) {
            shift = std::countr_zero(m);
            max = m >> shift;
        }
    }
    int value(uint32_t pixel) const
    {
        if (!max)
            return 0;
        return static_cast<int>(uint64_t((pixel & mask) >> shift) * 255 / max);
    }
};

}

Dib decodeDib(ByteCursor info, ByteCursor bits)
{
    Dib out;
    const ByteCursor whole = info;
    if (!info.has(4))
        return out;
    const uint32_t headerSize = ByteCursor(info).u32("Size");
    if (headerSize > info.remaining() || (headerSize != kCoreHeaderSize && headerSize < kInfoHeaderSize))
        return out;

    // The header; the colour table follows it in info.
    ByteCursor header = info.slice(headerSize, "bitmap header");
    header.skip(4, "Size");
    int64_t width = 0;
    int64_t height = 0;
    uint32_t bitCount = 0;
    uint32_t compression = BI_RGB;
    uint32_t colorsUsed = 0;
    size_t tableEntrySize = 4;
    if (headerSize == kCoreHeaderSize) {
        width = header.u16("Width");
        height = header.u16("Height");
        header.skip(2, "Planes");
        bitCount = header.u16("BitCount");
        tableEntrySize = 3;
    } else {
        width = header.i32("Width");
        height = header.i32("Height");
        header.skip(2, "Planes");
        bitCount = header.u16("BitCount");
        compression = header.u32("Compression");
        header.skip(12, "SizeImage");
        colorsUsed = header.u32("ClrUsed");
    }
    out.bottomUp = height > 0;
    height = height < 0 ? -height : height;
    if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > kMaxPixels)
        return out;

    const bool indexed = bitCount == 1 || bitCount == 4 || bitCount == 8;
    if (!indexed && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return out;
    if (compression != BI_RGB && !(compression == BI_BITFIELDS && (bitCount == 16 || bitCount == 32)))
        return out;

    std::array<QRgb, 256> palette;
    palette.fill(qRgb(0, 0, 0));
    if (indexed) {
        const uint32_t maxColors = 1u << bitCount;
        const uint32_t colors = colorsUsed == 0 ? maxColors : std::min(colorsUsed, maxColors);
        if (colors > info.remaining() / tableEntrySize)
            return out;
        for (uint32_t i = 0; i < colors; ++i) {
            const std::span<const uint8_t> p = info.view(tableEntrySize, "Colour");
            palette[i] = qRgb(p[2], p[1], p[0]);
        }
    }

    uint32_t masks[3] = { 0x7C00, 0x03E0, 0x001F };
    if (bitCount == 32)
        masks[0] = 0x00FF0000, masks[1] = 0x0000FF00, masks[2] = 0x000000FF;
    if (compression == BI_BITFIELDS) {
        // Version 4 and 5 headers hold the masks; the plain header has them after it.
        if (whole.remaining() < kInfoHeaderSize + 12)
            return out;
        ByteCursor fields = whole.sliceAt(kInfoHeaderSize, 12, "bit fields", "Masks");
        for (uint32_t& mask : masks)
            mask = fields.u32("Mask");
    }
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);

    const uint64_t stride = (uint64_t(width) * bitCount + 31) / 32 * 4;
    if (stride == 0 || uint64_t(height) > bits.remaining() / stride)
        return out;

    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    if (image.isNull())
        return out;
    // Every row lies within the pixel bytes taken here.
    const uint8_t* rows = bits.view(static_cast<size_t>(stride * uint64_t(height)), "Rows").data();
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* row = rows + (out.bottomUp ? height - 1 - y : y) * stride;
        QRgb* dst = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        for (int64_t x = 0; x < width; ++x) {
            switch (bitCount) {
            case 1:
                dst[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                dst[x] = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
                break;
            case 8:
                dst[x] = palette[row[x]];
                break;
            case 16: {
                const uint32_t v = getU16(row + 2 * x);
                dst[x] = qRgb(red.value(v), green.value(v), blue.value(v));
                break;
            }
            case 24:
                dst[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                break;
            default: {
                const uint32_t v = getU32(row + 4 * x);
                dst[x] = qRgb(red.value(v), green.value(v), blue.value(v));
                break;
            }
            }
        }
    }
    out.image = std::move(image);
    return out;
}

}

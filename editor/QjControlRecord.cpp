// The designer record and its parts, read through the checked cursor and
// written field by field, little-endian.

#include "editor/QjControl.h"

#include "engine/core/files/ReadFailure.h"
#include "engine/core/geometry/VectCnst.h"
#include "platform/emf/EmfDib.h"
#include "platform/stream/ByteCursor.h"
#include "platform/stream/Endian.h"
#include "platform/stream/Stream.h"

namespace {

constexpr uint16_t kBitmapSignature = 0x4D42;  // "BM"
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;

}

TQjFilterParams ReadQjFilter(platform::ByteCursor& In)
{
    platform::RecordScope scope(In, "TQjFilter");
    TQjFilterParams p;
    p.Alpha = In.i32("Alpha");
    p.Blur = In.i32("Blur");
    p.Relief = In.i32("Relief");
    p.ReliefDir = In.i32("ReliefDir");
    p.Colorize = In.i32("Colorize");
    p.Contrast = In.i32("Contrast");
    p.Light = In.i32("Light");
    p.Color = In.u32("Color");
    p.OffsetX = In.i32("OffsetX");
    p.OffsetY = In.i32("OffsetY");
    p.Enabled = In.u8("Enabled") != 0;
    In.skip(3, "Reserved");
    return p;
}

void WriteQjFilter(platform::ByteWriter& Out, const TQjFilterParams& p)
{
    Out.i32(p.Alpha);
    Out.i32(p.Blur);
    Out.i32(p.Relief);
    Out.i32(p.ReliefDir);
    Out.i32(p.Colorize);
    Out.i32(p.Contrast);
    Out.i32(p.Light);
    Out.u32(p.Color);
    Out.i32(p.OffsetX);
    Out.i32(p.OffsetY);
    Out.u8(p.Enabled ? 1 : 0);
    Out.zeros(3);
}

QImage ReadBitmapStream(platform::ByteCursor& In)
{
    platform::RecordScope scope(In, "bitmap");
    if (In.u16("bfType") != kBitmapSignature)
        In.reject("bfType");
    const uint32_t fileSize = In.u32("bfSize");
    In.skip(4, "bfReserved");
    const uint32_t offBits = In.u32("bfOffBits");
    if (fileSize < kFileHeaderSize + kInfoHeaderSize)
        In.reject("bfSize");
    // The whole bitmap must be there before any part of it is looked at.
    platform::ByteCursor dib = In.slice(fileSize - kFileHeaderSize, "bitmap");
    if (offBits < kFileHeaderSize + kInfoHeaderSize || offBits > fileSize)
        dib.reject("bfOffBits");
    const platform::ByteCursor info = dib.sliceAt(0, offBits - kFileHeaderSize, "bitmap info", "biSize");
    const platform::ByteCursor bits = dib.sliceAt(offBits - kFileHeaderSize, fileSize - offBits, "bitmap bits", "Bits");

    platform::ByteCursor header = info;
    const uint32_t headerSize = header.u32("biSize");
    if (headerSize < kInfoHeaderSize)
        header.reject("biSize");
    const int32_t width = header.i32("biWidth");
    const int32_t height = header.i32("biHeight");
    if (width == 0 || height == 0)
        return QImage();
    QImage image = platform::emf::decodeDib(info, bits).image;
    // A header that asks for more rows than the bitmap holds, or a kind of
    // bitmap that cannot be decoded.
    if (image.isNull())
        header.reject("biBitCount");
    return image;
}

void WriteBitmapStream(platform::ByteWriter& Out, const QImage& Bitmap)
{
    const QImage image = Bitmap.isNull() ? QImage() : Bitmap.convertToFormat(QImage::Format_RGB32);
    const uint32_t width = image.isNull() ? 0 : static_cast<uint32_t>(image.width());
    const uint32_t height = image.isNull() ? 0 : static_cast<uint32_t>(image.height());
    const uint32_t stride = (width * 3 + 3) / 4 * 4;
    const uint32_t offBits = kFileHeaderSize + kInfoHeaderSize;
    const uint32_t imageSize = stride * height;

    Out.u16(kBitmapSignature);
    Out.u32(offBits + imageSize);
    Out.u32(0);
    Out.u32(offBits);

    Out.u32(kInfoHeaderSize);
    Out.i32(static_cast<int32_t>(width));
    Out.i32(static_cast<int32_t>(height));  // positive: bottom-up rows
    Out.u16(1);                              // planes
    Out.u16(24);                             // bits a pixel
    Out.u32(0);                              // uncompressed
    Out.u32(imageSize);
    Out.i32(0);                              // pixels a metre, x and y
    Out.i32(0);
    Out.u32(0);                              // colours used, important
    Out.u32(0);

    std::vector<uint8_t> row(stride, 0);
    for (int y = static_cast<int>(height) - 1; y >= 0; --y) {
        const QRgb* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (uint32_t x = 0; x < width; ++x) {
            row[3 * x] = static_cast<uint8_t>(qBlue(pixels[x]));
            row[3 * x + 1] = static_cast<uint8_t>(qGreen(pixels[x]));
            row[3 * x + 2] = static_cast<uint8_t>(qRed(pixels[x]));
        }
        Out.bytes(row.data(), row.size());
    }
}

void TQjFilter::LoadFromStream(platform::Stream* Stream)
{
    engine::StreamCursor in(Stream, "TQjFilter", kQjFilterRecordSize);
    m_params = ReadQjFilter(*in);
}

void TQjFilter::SaveToStream(platform::Stream* Stream) const
{
    platform::ByteWriter out;
    WriteQjFilter(out, m_params);
    Stream->WriteBuffer(out.data().data(), static_cast<int64_t>(out.size()));
}

void TQjDesigner::Read(platform::ByteCursor& In)
{
    platform::RecordScope scope(In, "TQjDesigner");
    // Everything is read before anything is kept, so a fault leaves the
    // designer as it was.
    const int32_t glyphX = In.i32("GlyphX");
    const int32_t glyphY = In.i32("GlyphY");
    const int32_t textX = In.i32("TextX");
    const int32_t textY = In.i32("TextY");
    const uint8_t alignment = In.u8("Alignment");
    In.skip(3, "Reserved");
    const TColor textColor = In.u32("TextColor");
    const TColor textColorUp = In.u32("TextColorUp");
    const TColor textColorDown = In.u32("TextColorDown");
    const TColor textColorDisabled = In.u32("TextColorDisabled");
    const uint8_t byteOption = In.u8("ByteOption");
    In.skip(3, "FilterApply");  // the copy below is the one that counts
    const TQjFilterApply filterApply = In.u8("FilterApply");
    In.skip(3, "Reserved");
    const TQjFilterParams filter = ReadQjFilter(In);
    const TQjFilterParams filterDown = ReadQjFilter(In);
    const TQjFilterParams filterUp = ReadQjFilter(In);
    const TQjFilterParams filterDis = ReadQjFilter(In);
    QImage alphaMask = ReadBitmapStream(In);
    QImage image = ReadBitmapStream(In);

    m_glyphX = glyphX;
    m_glyphY = glyphY;
    m_textX = textX;
    m_textY = textY;
    m_alignment = static_cast<TAlignment>(alignment);
    m_textColor = textColor;
    m_textColorUp = textColorUp;
    m_textColorDown = textColorDown;
    m_textColorDisabled = textColorDisabled;
    m_byteOption = byteOption;
    m_filterApply = filterApply;
    m_filter.m_params = filter;
    m_filterDown.m_params = filterDown;
    m_filterUp.m_params = filterUp;
    m_filterDis.m_params = filterDis;
    m_alphaMask = std::move(alphaMask);
    m_image = std::move(image);
}

void TQjDesigner::Write(platform::ByteWriter& Out) const
{
    Out.i32(m_glyphX);
    Out.i32(m_glyphY);
    Out.i32(m_textX);
    Out.i32(m_textY);
    Out.u8(static_cast<uint8_t>(m_alignment));
    Out.zeros(3);
    Out.u32(m_textColor);
    Out.u32(m_textColorUp);
    Out.u32(m_textColorDown);
    Out.u32(m_textColorDisabled);
    Out.u8(m_byteOption);
    Out.u8(m_filterApply);
    Out.zeros(2);
    Out.u8(m_filterApply);
    Out.zeros(3);
    WriteQjFilter(Out, m_filter.m_params);
    WriteQjFilter(Out, m_filterDown.m_params);
    WriteQjFilter(Out, m_filterUp.m_params);
    WriteQjFilter(Out, m_filterDis.m_params);
    WriteBitmapStream(Out, m_alphaMask);
    WriteBitmapStream(Out, m_image);
}

void TQjDesigner::LoadFromStream(platform::Stream* Stream)
{
    engine::StreamCursor in(Stream, "TQjDesigner");
    Read(*in);
}

void TQjDesigner::SaveToStream(platform::Stream* Stream) const
{
    platform::ByteWriter out;
    Write(out);
    Stream->WriteBuffer(out.data().data(), static_cast<int64_t>(out.size()));
}

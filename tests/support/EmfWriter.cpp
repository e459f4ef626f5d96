#include "tests/support/EmfWriter.h"

#include <algorithm>

using namespace platform;
using namespace platform::emf;

namespace testsupport {

namespace {

constexpr int kPixelsPerMm = 4;

void rect(ByteWriter& w, int left, int top, int right, int bottom)
{
    w.i32(left);
    w.i32(top);
    w.i32(right);
    w.i32(bottom);
}

// Points as 16-bit pairs (the records of the small form) or 32-bit pairs.
void putPoints(ByteWriter& w, const std::vector<QPoint>& figure, bool small)
{
    for (const QPoint& p : figure) {
        if (small) {
            w.i16(static_cast<int16_t>(p.x()));
            w.i16(static_cast<int16_t>(p.y()));
        } else {
            w.i32(p.x());
            w.i32(p.y());
        }
    }
}

}

DibBytes makeDib(const QImage& source, int bitCount, bool topDown)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    std::vector<QRgb> palette;
    if (bitCount <= 8) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const QRgb c = image.pixel(x, y) | 0xFF000000;
                if (std::find(palette.begin(), palette.end(), c) == palette.end())
                    palette.push_back(c);
            }
        palette.resize(size_t(1) << bitCount, qRgb(0, 0, 0));
    }

    ByteWriter info;
    info.u32(40);
    info.i32(width);
    info.i32(topDown ? -height : height);
    info.u16(1);
    info.u16(static_cast<uint16_t>(bitCount));
    info.u32(0); // uncompressed
    info.zeros(12);
    info.u32(static_cast<uint32_t>(palette.size()));
    info.u32(0);
    for (QRgb c : palette) {
        info.u8(static_cast<uint8_t>(qBlue(c)));
        info.u8(static_cast<uint8_t>(qGreen(c)));
        info.u8(static_cast<uint8_t>(qRed(c)));
        info.u8(0);
    }

    const size_t stride = (size_t(width) * bitCount + 31) / 32 * 4;
    std::vector<uint8_t> bits(stride * height, 0);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bits.data() + (topDown ? y : height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const QRgb c = image.pixel(x, y) | 0xFF000000;
            switch (bitCount) {
            case 1:
            case 4:
            case 8: {
                const auto found = std::find(palette.begin(), palette.end(), c);
                const auto index = static_cast<uint32_t>(found - palette.begin());
                const int bitPos = x * bitCount;
                row[bitPos / 8] |= static_cast<uint8_t>(index << (8 - bitCount - bitPos % 8));
                break;
            }
            case 16: {
                const int v = ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3);
                putU16(row + 2 * x, static_cast<uint16_t>(v));
                break;
            }
            case 24:
                row[3 * x] = static_cast<uint8_t>(qBlue(c));
                row[3 * x + 1] = static_cast<uint8_t>(qGreen(c));
                row[3 * x + 2] = static_cast<uint8_t>(qRed(c));
                break;
            default:
                putU32(row + 4 * x, c & 0x00FFFFFF);
                break;
            }
        }
    }
    return { info.data(), bits };
}

EmfWriter::EmfWriter(QRect framePixels) : m_frame(framePixels) { }

void EmfWriter::record(uint32_t type, const std::vector<uint8_t>& body, int64_t sizeOverride)
{
    ByteWriter w;
    w.u32(type);
    w.u32(sizeOverride >= 0 ? static_cast<uint32_t>(sizeOverride) : static_cast<uint32_t>(8 + body.size()));
    w.bytes(body.data(), body.size());
    m_records.insert(m_records.end(), w.data().begin(), w.data().end());
    ++m_recordCount;
}

void EmfWriter::words(uint32_t type, std::initializer_list<uint32_t> values)
{
    ByteWriter w;
    for (uint32_t v : values)
        w.u32(v);
    record(type, w);
}

void EmfWriter::poly(uint32_t type, const std::vector<QPoint>& points)
{
    const bool small = type >= EMR_POLYBEZIER16;
    ByteWriter w;
    rect(w, 0, 0, 0, 0);
    w.u32(static_cast<uint32_t>(points.size()));
    putPoints(w, points, small);
    record(type, w);
}

void EmfWriter::polyPoly(uint32_t type, const std::vector<std::vector<QPoint>>& figures)
{
    const bool small = type == EMR_POLYPOLYGON16 || type == EMR_POLYPOLYLINE16;
    ByteWriter w;
    rect(w, 0, 0, 0, 0);
    w.u32(static_cast<uint32_t>(figures.size()));
    size_t total = 0;
    for (const auto& f : figures)
        total += f.size();
    w.u32(static_cast<uint32_t>(total));
    for (const auto& f : figures)
        w.u32(static_cast<uint32_t>(f.size()));
    for (const auto& f : figures)
        putPoints(w, f, small);
    record(type, w);
}

void EmfWriter::box(uint32_t type, int left, int top, int right, int bottom)
{
    ByteWriter w;
    rect(w, left, top, right, bottom);
    record(type, w);
}

void EmfWriter::roundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight)
{
    ByteWriter w;
    rect(w, left, top, right, bottom);
    w.i32(cornerWidth);
    w.i32(cornerHeight);
    record(EMR_ROUNDRECT, w);
}

void EmfWriter::moveTo(int x, int y)
{
    pair(EMR_MOVETOEX, x, y);
}

void EmfWriter::lineTo(int x, int y)
{
    pair(EMR_LINETO, x, y);
}

void EmfWriter::pair(uint32_t type, int x, int y)
{
    ByteWriter w;
    w.i32(x);
    w.i32(y);
    record(type, w);
}

void EmfWriter::clipRect(uint32_t type, int left, int top, int right, int bottom)
{
    box(type, left, top, right, bottom);
}

void EmfWriter::createPen(uint32_t handle, uint32_t style, int width, uint32_t color)
{
    noteHandle(handle);
    ByteWriter w;
    w.u32(handle);
    w.u32(style);
    w.i32(width);
    w.i32(0);
    w.u32(color);
    record(EMR_CREATEPEN, w);
}

void EmfWriter::createBrush(uint32_t handle, uint32_t style, uint32_t color, uint32_t hatch)
{
    noteHandle(handle);
    words(EMR_CREATEBRUSHINDIRECT, { handle, style, color, hatch });
}

void EmfWriter::createFont(uint32_t handle, int height, const QString& face, int weight, int escapement, int width)
{
    noteHandle(handle);
    ByteWriter w;
    w.u32(handle);
    w.i32(height);
    w.i32(width);
    w.i32(escapement);
    w.i32(escapement);
    w.i32(weight);
    w.zeros(8); // italic, underline, strike-out, charset, precisions, quality, pitch and family
    for (int i = 0; i < 32; ++i)
        w.u16(i < face.size() ? face[i].unicode() : 0);
    // The full name, style and script that follow in this record.
    w.zeros(64 + 32 + 32);
    record(EMR_EXTCREATEFONTINDIRECTW, w);
}

void EmfWriter::setWorld(const QTransform& t)
{
    ByteWriter w;
    for (double v : { t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy() })
        w.f32(static_cast<float>(v));
    record(EMR_SETWORLDTRANSFORM, w);
}

void EmfWriter::modifyWorld(const QTransform& t, uint32_t mode)
{
    ByteWriter w;
    for (double v : { t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy() })
        w.f32(static_cast<float>(v));
    w.u32(mode);
    record(EMR_MODIFYWORLDTRANSFORM, w);
}

void EmfWriter::textOut(int x, int y, const QString& text, uint32_t options, QRect box,
    const std::vector<int32_t>& advances)
{
    constexpr uint32_t kFixed = 76;
    const uint32_t stringBytes = static_cast<uint32_t>((text.size() * 2 + 3) / 4 * 4);
    ByteWriter w;
    rect(w, 0, 0, -1, -1);
    w.u32(1); // compatible graphics mode
    w.f32(1);
    w.f32(1);
    w.i32(x);
    w.i32(y);
    w.u32(static_cast<uint32_t>(text.size()));
    w.u32(kFixed);
    w.u32(options);
    rect(w, box.left(), box.top(), box.left() + box.width(), box.top() + box.height());
    w.u32(advances.empty() ? 0 : kFixed + stringBytes);
    for (QChar c : text)
        w.u16(c.unicode());
    w.zeros(stringBytes - text.size() * 2);
    for (int32_t a : advances)
        w.i32(a);
    record(EMR_EXTTEXTOUTW, w);
}

void EmfWriter::stretchDib(QRect dest, QRect source, const DibBytes& dib, uint32_t rop)
{
    constexpr uint32_t kFixed = 80;
    ByteWriter w;
    rect(w, 0, 0, -1, -1);
    w.i32(dest.x());
    w.i32(dest.y());
    w.i32(source.x());
    w.i32(source.y());
    w.i32(source.width());
    w.i32(source.height());
    w.u32(kFixed);
    w.u32(static_cast<uint32_t>(dib.info.size()));
    w.u32(static_cast<uint32_t>(kFixed + dib.info.size()));
    w.u32(static_cast<uint32_t>(dib.bits.size()));
    w.u32(DIB_RGB_COLORS);
    w.u32(rop);
    w.i32(dest.width());
    w.i32(dest.height());
    w.bytes(dib.info.data(), dib.info.size());
    w.bytes(dib.bits.data(), dib.bits.size());
    record(EMR_STRETCHDIBITS, w);
}

void EmfWriter::bitBlt(QRect dest, QPoint source, const DibBytes* dib, uint32_t rop)
{
    blit(EMR_BITBLT, dest, QRect(source, dest.size()), dib, rop);
}

void EmfWriter::stretchBlt(QRect dest, QRect source, const DibBytes& dib, uint32_t rop)
{
    blit(EMR_STRETCHBLT, dest, source, &dib, rop);
}

void EmfWriter::blit(uint32_t type, QRect dest, QRect source, const DibBytes* dib, uint32_t rop)
{
    const uint32_t fixed = type == EMR_STRETCHBLT ? 108 : 100;
    ByteWriter w;
    rect(w, 0, 0, -1, -1);
    w.i32(dest.x());
    w.i32(dest.y());
    w.i32(dest.width());
    w.i32(dest.height());
    w.u32(rop);
    w.i32(source.x());
    w.i32(source.y());
    for (float v : { 1.f, 0.f, 0.f, 1.f, 0.f, 0.f })
        w.f32(v);
    w.u32(0xFFFFFF);
    w.u32(DIB_RGB_COLORS);
    w.u32(dib ? fixed : 0);
    w.u32(dib ? static_cast<uint32_t>(dib->info.size()) : 0);
    w.u32(dib ? static_cast<uint32_t>(fixed + dib->info.size()) : 0);
    w.u32(dib ? static_cast<uint32_t>(dib->bits.size()) : 0);
    if (type == EMR_STRETCHBLT) {
        w.i32(source.width());
        w.i32(source.height());
    }
    if (dib) {
        w.bytes(dib->info.data(), dib->info.size());
        w.bytes(dib->bits.data(), dib->bits.size());
    }
    record(type, w);
}

void EmfWriter::noteHandle(uint32_t handle)
{
    if (handle < 0x10000)
        m_handles = std::max(m_handles, handle + 1);
}

std::vector<uint8_t> EmfWriter::finish() const
{
    constexpr uint32_t kHeaderSize = 108;
    constexpr uint32_t kEofSize = 20;
    const int hundredths = 100 / kPixelsPerMm;
    ByteWriter w;
    w.u32(EMR_HEADER);
    w.u32(kHeaderSize);
    rect(w, m_frame.left(), m_frame.top(), m_frame.left() + m_frame.width() - 1, m_frame.top() + m_frame.height() - 1);
    rect(w, m_frame.left() * hundredths, m_frame.top() * hundredths, (m_frame.left() + m_frame.width()) * hundredths,
        (m_frame.top() + m_frame.height()) * hundredths);
    w.u32(kSignature);
    w.u32(0x10000);
    w.u32(static_cast<uint32_t>(kHeaderSize + m_records.size() + kEofSize));
    w.u32(m_recordCount + 2);
    w.u16(static_cast<uint16_t>(m_handles));
    w.u16(0);
    w.u32(0); // no description
    w.u32(0);
    w.u32(0); // no palette
    w.i32(1000 * kPixelsPerMm);
    w.i32(1000 * kPixelsPerMm);
    w.i32(1000);
    w.i32(1000);
    w.u32(0); // no pixel format
    w.u32(0);
    w.u32(0);
    w.i32(1000 * 1000);
    w.i32(1000 * 1000);
    std::vector<uint8_t> out = w.data();
    out.insert(out.end(), m_records.begin(), m_records.end());
    ByteWriter eof;
    eof.u32(EMR_EOF);
    eof.u32(kEofSize);
    eof.u32(0);
    eof.u32(16);
    eof.u32(kEofSize);
    out.insert(out.end(), eof.data().begin(), eof.data().end());
    return out;
}

}

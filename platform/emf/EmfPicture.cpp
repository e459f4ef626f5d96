#include "platform/emf/EmfPicture.h"

#include "platform/arith/Arith.h"
#include "platform/emf/EmfPlayer.h"
#include "platform/emf/EmfRecords.h"
#include "platform/stream/ByteCursor.h"

#include <string>

namespace platform {

using namespace emf;

namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw EmfError("Invalid EMF picture: " + what);
}

// The header's fields are checked by size before they are read.
[[noreturn]] void headerFault(const CursorFault& fault)
{
    fail("the header is cut short (" + fault.describe() + ")");
}

QRect readRect(ByteCursor& in)
{
    const int left = in.i32("Left");
    const int top = in.i32("Top");
    const int right = in.i32("Right");
    QRect r;
    r.setCoords(left, top, right, in.i32("Bottom"));
    return r;
}

}

// Header record, little-endian: type (1) and size, bounds (4 x int32), frame
// (4 x int32), signature, version, total size, record count, handle count
// (uint16), reserved (uint16), description length and offset, palette
// entries, device size in pixels and in millimetres (2 x int32 each): 88 bytes
// before optional fields.
uint32_t EmfPicture::declaredSize(const uint8_t* data, size_t size)
{
    ByteCursor in(data, size, "EMF header", &headerFault);
    if (in.remaining() < kMinHeaderSize)
        fail("the header is cut short");
    const uint32_t type = in.u32("Type");
    const uint32_t headerSize = in.u32("Size");
    in.skip(32, "Bounds");
    const uint32_t signature = in.u32("Signature");
    if (type != EMR_HEADER || signature != kSignature)
        fail("not an enhanced metafile");
    if (headerSize < kMinHeaderSize || headerSize % 4 != 0)
        fail("bad header size " + std::to_string(headerSize));
    in.skip(4, "Version");
    const uint32_t total = in.u32("Bytes");
    if (total < headerSize || total % 4 != 0)
        fail("bad total size " + std::to_string(total));
    return total;
}

EmfPicture::EmfPicture(std::vector<uint8_t> bytes)
{
    const uint32_t total = declaredSize(bytes.data(), bytes.size());
    if (total > bytes.size())
        fail("the file declares " + std::to_string(total) + " bytes but holds " + std::to_string(bytes.size()));
    bytes.resize(total);
    m_bytes = std::move(bytes);

    ByteCursor header(m_bytes, "EMF header", &headerFault);
    header.skip(4, "Type");
    m_headerSize = header.u32("Size");
    m_bounds = readRect(header);
    m_frame = readRect(header);
    header.skip(12, "Signature");
    header.skip(4, "Records");
    m_handleCount = header.u16("Handles");
    header.skip(14, "Description");
    const int pixelsX = header.i32("DevicePixels");
    m_devicePixels = QSize(pixelsX, header.i32("DevicePixels"));
    const int millimetresX = header.i32("DeviceMillimetres");
    m_deviceMillimetres = QSize(millimetresX, header.i32("DeviceMillimetres"));

    // Every record: type and size (uint32 each), size a multiple of 4 that
    // stays within the picture.
    ByteCursor records(m_bytes, "EMF record");
    records.skip(m_headerSize, "Header");
    while (!records.atEnd()) {
        const size_t pos = records.position();
        if (records.remaining() < 8)
            fail("record at " + std::to_string(pos) + " is cut short");
        ByteCursor head = records;
        const uint32_t type = head.u32("Type");
        const uint32_t size = head.u32("Size");
        if (size < 8 || size % 4 != 0)
            fail("record at " + std::to_string(pos) + " has bad size " + std::to_string(size));
        if (size > records.remaining())
            fail("record at " + std::to_string(pos) + " runs past the end");
        records.skip(size, "Record");
        if (type == EMR_EOF)
            break;
    }
}

QSize EmfPicture::frameSize() const
{
    const double w = double(m_frame.right()) - m_frame.left();
    const double h = double(m_frame.bottom()) - m_frame.top();
    if (m_deviceMillimetres.width() <= 0 || m_deviceMillimetres.height() <= 0 || m_devicePixels.width() <= 0
        || m_devicePixels.height() <= 0)
        return QSize(Round(double(m_bounds.right()) - m_bounds.left()),
            Round(double(m_bounds.bottom()) - m_bounds.top()));
    return QSize(Round(w * m_devicePixels.width() / (m_deviceMillimetres.width() * 100.0)),
        Round(h * m_devicePixels.height() / (m_deviceMillimetres.height() * 100.0)));
}

void EmfPicture::play(QPainter& painter, const QRect& dest) const
{
    if (painter.isActive())
        EmfPlayer(*this, painter, dest).run();
}

}

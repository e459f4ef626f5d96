#include "platform/emf/EmfPicture.h"

#include "platform/arith/Arith.h"
#include "platform/emf/EmfPlayer.h"
#include "platform/emf/EmfRecords.h"
#include "platform/stream/Endian.h"

#include <string>

namespace platform {

using namespace emf;

namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw EmfError("Invalid EMF picture: " + what);
}

QRect readRect(const uint8_t* p)
{
    QRect r;
    r.setCoords(getI32(p), getI32(p + 4), getI32(p + 8), getI32(p + 12));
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
    if (size < kMinHeaderSize)
        fail("the header is cut short");
    const uint32_t type = getU32(data);
    const uint32_t headerSize = getU32(data + 4);
    if (type != EMR_HEADER || getU32(data + 40) != kSignature)
        fail("not an enhanced metafile");
    if (headerSize < kMinHeaderSize || headerSize % 4 != 0)
        fail("bad header size " + std::to_string(headerSize));
    const uint32_t total = getU32(data + 48);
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

    const uint8_t* data = m_bytes.data();
    m_headerSize = getU32(data + 4);
    m_bounds = readRect(data + 8);
    m_frame = readRect(data + 24);
    m_handleCount = getU16(data + 56);
    m_devicePixels = QSize(getI32(data + 72), getI32(data + 76));
    m_deviceMillimetres = QSize(getI32(data + 80), getI32(data + 84));

    // Every record: type and size (uint32 each), size a multiple of 4 that
    // stays within the picture.
    size_t pos = m_headerSize;
    while (pos < total) {
        if (total - pos < 8)
            fail("record at " + std::to_string(pos) + " is cut short");
        const uint32_t type = getU32(data + pos);
        const uint32_t size = getU32(data + pos + 4);
        if (size < 8 || size % 4 != 0)
            fail("record at " + std::to_string(pos) + " has bad size " + std::to_string(size));
        if (size > total - pos)
            fail("record at " + std::to_string(pos) + " runs past the end");
        pos += size;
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

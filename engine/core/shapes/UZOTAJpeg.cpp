#include "engine/core/shapes/UZOTAJpeg.h"

#include "engine/core/files/ReadFailure.h"
#include "engine/core/geometry/VectCnst.h"
#include "platform/stream/Endian.h"

#include <span>

namespace engine {

int64_t TJpeg::StoredSize() const
{
    return static_cast<int64_t>(m_data.size()) + kHeaderSize;
}

void TJpeg::WriteWithHeader(platform::Stream* stream) const
{
    std::array<uint8_t, kHeaderSize> header = m_header;
    platform::putU32(header.data() + 4, static_cast<uint32_t>(m_data.size()));
    platform::putU32(header.data() + 8, CompressionQuality);
    stream->WriteBuffer(header.data(), kHeaderSize);
    if (!m_data.empty())
        stream->WriteBuffer(m_data.data(), static_cast<int64_t>(m_data.size()));
}

void TJpeg::ReadWithHeader(platform::Stream* stream)
{
    StreamCursor in(stream, "TJpeg");
    ReadWithHeader(*in);
}

void TJpeg::ReadWithHeader(platform::ByteCursor& in)
{
    platform::RecordScope scope(in, "TJpeg");
    std::array<uint8_t, kHeaderSize> header {};
    in.bytes(header.data(), kHeaderSize, "Header");
    platform::ByteCursor fields(header, "TJpeg");
    fields.skip(4, "Reserved");
    const uint32_t size = fields.u32("ByteSize");
    const uint32_t quality = fields.u32("Quality");
    if (size > in.remaining())
        in.reject("ByteSize");
    const std::span<const uint8_t> data = in.view(size, "Data");
    m_header = header;
    CompressionQuality = quality;
    m_data.assign(data.begin(), data.end());
}

QImage TJpeg::Decode() const
{
    if (m_data.empty())
        return {};
    return QImage::fromData(m_data.data(), static_cast<qsizetype>(m_data.size()), "JPEG");
}

}

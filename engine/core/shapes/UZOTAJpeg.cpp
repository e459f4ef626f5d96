#include "engine/core/shapes/UZOTAJpeg.h"

#include "engine/core/geometry/VectCnstRead.h"
#include "platform/stream/Endian.h"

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
    std::array<uint8_t, kHeaderSize> header {};
    ReadChecked(stream, header.data(), kHeaderSize);
    const uint32_t size = platform::getU32(header.data() + 4);
    if (size > stream->Remaining())
        RaiseCorrupt(stream);
    std::vector<uint8_t> data(size);
    if (size)
        ReadChecked(stream, data.data(), size);
    m_header = header;
    CompressionQuality = platform::getU32(header.data() + 8);
    m_data = std::move(data);
}

QImage TJpeg::Decode() const
{
    if (m_data.empty())
        return {};
    return QImage::fromData(m_data.data(), static_cast<qsizetype>(m_data.size()), "JPEG");
}

}

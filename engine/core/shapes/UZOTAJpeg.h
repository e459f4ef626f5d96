#pragma once
// A JPEG picture as bitmap shapes store it: a 64-byte header, little-endian,
// then the JPEG file's bytes:
//   0  uint32  reserved, kept as read
//   4  uint32  ByteSize, the number of JPEG bytes that follow
//   8  uint32  Quality, the compression quality the data was made with
//   12 52      reserved, kept as read
// The JPEG bytes are kept as read, so writing the picture again gives the
// same bytes. Main thread or one worker at a time.

#include "platform/stream/ByteCursor.h"
#include "platform/stream/Stream.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

class TJpeg {
public:
    static constexpr int32_t kHeaderSize = 64;

    // The JPEG data's size plus the header's.
    int64_t StoredSize() const;
    // The header (ByteSize from the data, Quality from CompressionQuality,
    // the reserved bytes as last read) and the JPEG data.
    void WriteWithHeader(platform::Stream* stream) const;
    // Reads the header and ByteSize bytes of data. A header or data cut
    // short, or a ByteSize beyond what the stream holds, raises ReadFailure;
    // ByteSize 0 gives an empty picture.
    void ReadWithHeader(platform::Stream* stream);
    void ReadWithHeader(platform::ByteCursor& in);
    // The decoded picture; a null image when the data does not decode.
    QImage Decode() const;

    const std::vector<uint8_t>& Data() const { return m_data; }
    uint32_t CompressionQuality = 90;

private:
    std::array<uint8_t, kHeaderSize> m_header {};
    std::vector<uint8_t> m_data;
};

}

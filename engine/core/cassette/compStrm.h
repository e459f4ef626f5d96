#pragma once
// Compressed blocks, the units a cassette file is made of. A block is a
// 28-byte header followed by a zlib stream; the next block starts right
// behind it, with nothing in between and no index.
//
// Header (little-endian): mark byte 0x37, 15 unused bytes, the packed size
// (uint32, bytes of zlib data that follow), the unpacked size (uint32) and
// the magic 0x12BEDA33 at offset 24.

#include "platform/stream/Endian.h"
#include "platform/stream/Stream.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

inline constexpr uint8_t BlockMark = 0x37;
inline constexpr uint32_t BlockMagic = 0x12BEDA33;
inline constexpr int kBlockHeaderSize = 28;
// Largest number of bytes a block may hold uncompressed. A header claiming
// more is refused, so a damaged or hostile size never sizes an allocation.
inline constexpr uint32_t kMaxBlockSize = 256u << 20;

struct TBlockHeader {
    uint8_t Mark = BlockMark;  // not checked by readers
    std::array<uint8_t, 15> Reserved {};  // ignored by readers
    uint32_t PackedSize = 0;
    uint32_t UnpackedSize = 0;
    uint32_t Magic = BlockMagic;

    void Write(platform::ByteWriter& out) const;
    static TBlockHeader Read(platform::ByteCursor& in);
};

// Writes blocks one after another through one zlib stream, reset between
// blocks, and one output buffer: a compile of many blocks sets up zlib's
// state (about 270 KB) once instead of once a block. The blocks are byte for
// byte those of CompressBlock. One thread at a time.
class TBlockCompressor {
public:
    TBlockCompressor();
    ~TBlockCompressor();
    TBlockCompressor(const TBlockCompressor&) = delete;
    TBlockCompressor& operator=(const TBlockCompressor&) = delete;

    // Appends one block holding the whole of Source (read from position 0
    // to its end, where Source is left) at Dest's position. Returns the
    // packed size, or 0 when Source is null and nothing was written. Throws
    // std::length_error for a source larger than kMaxBlockSize, which no
    // reader would accept, and passes Dest's IoError on.
    int32_t Compress(platform::MemoryStream* Source, platform::Stream* Dest);

private:
    struct Deflater;
    std::unique_ptr<Deflater> m_deflater;
    // The header and the packed bytes of the last block.
    std::vector<uint8_t> m_block;
};

// One block, as TBlockCompressor::Compress writes it, for a caller that
// writes one.
int32_t CompressBlock(platform::MemoryStream* Source, platform::Stream* Dest);

enum class BlockStatus {
    Ok,
    // The stream does not hold the whole block yet: a growing stream may
    // succeed later from the same position. Source is left where it was.
    Incomplete,
    // The block can never be read: stop. Source is left 28 bytes further
    // when the header was refused (wrong magic, a size over the limit), or
    // behind the block when its data did not uncompress.
    Damaged,
};

struct BlockResult {
    BlockStatus status = BlockStatus::Damaged;
    // Position in Source just behind the block when status is Ok, else 0.
    int64_t position = 0;
};

// Reads the block at Source's position and writes its bytes into Dest from
// position 0, leaving Dest at 0; Dest is not truncated, so callers hand in an
// empty stream. Dest keeps its content unless the result is Ok. A null
// Source or Dest gives Damaged. A TMymemoryStream source is locked for the
// whole call. Stream exceptions pass to the caller.
BlockResult DecompressBlock(platform::Stream* Source, platform::Stream* Dest);

// A block that can never be read: raises the read error at the block's
// start At in Raw. The stream is not moved.
[[noreturn]] void RaiseDamagedBlock(const platform::Stream& Raw, int64_t At);

}

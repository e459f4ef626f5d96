#include "engine/core/cassette/compStrm.h"

#include "engine/core/cassette/mymemorystream.h"
#include "engine/core/files/ReadFailure.h"
#include "engine/core/geometry/VectCnst.h"

#include <algorithm>
#include <new>
#include <span>
#include <stdexcept>
#include <vector>
#include <zlib.h>

namespace engine {

namespace {

// The packed size of a block of kMaxBlockSize bytes that does not compress.
uint64_t maxPackedSize() { return compressBound(kMaxBlockSize); }

// A stored block may expand to 32 times its recorded size plus 64 bytes, but
// never beyond the block limit.
uint64_t outputLimit(uint32_t unpackedSize)
{
    return std::min<uint64_t>(uint64_t { unpackedSize } * 32 + 64, kMaxBlockSize);
}

// Inflates one zlib stream. Like zlib's uncompress, the stream must end within
// the input (bytes after its end are ignored). Fails when it would produce
// more than limit bytes.
bool inflateBlock(std::span<const uint8_t> in, uint32_t unpackedSize, uint64_t limit, std::vector<uint8_t>& out)
{
    // Deflate expands at most about 1032 to 1, so the first allocation trusts
    // the recorded size only as far as the packed bytes can back it. One byte
    // over the limit lets a stream that ends exactly at the limit finish.
    const uint64_t cap = limit + 1;
    uint64_t first = std::min<uint64_t>({ uint64_t { unpackedSize } + 1, uint64_t { in.size() } * 1032 + 64, cap });
    out.assign(static_cast<size_t>(first), 0);

    z_stream z {};
    if (inflateInit(&z) != Z_OK)
        throw std::bad_alloc();
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    size_t produced = 0;
    int rc = Z_OK;
    for (;;) {
        if (produced == out.size()) {
            if (out.size() >= cap)
                break;
            out.resize(static_cast<size_t>(std::min<uint64_t>(cap, std::max<uint64_t>(out.size() * 2, 4096))));
        }
        const auto room = static_cast<uInt>(out.size() - produced);
        z.next_out = out.data() + produced;
        z.avail_out = room;
        rc = inflate(&z, Z_NO_FLUSH);
        produced += room - z.avail_out;
        // Z_BUF_ERROR with room left means the input ran out before the end.
        if (rc != Z_OK)
            break;
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END || produced > limit)
        return false;
    out.resize(produced);
    return true;
}

}

void TBlockHeader::Write(platform::ByteWriter& out) const
{
    out.u8(Mark);
    out.bytes(Reserved.data(), Reserved.size());
    out.u32(PackedSize);
    out.u32(UnpackedSize);
    out.u32(Magic);
}

TBlockHeader TBlockHeader::Read(platform::ByteCursor& in)
{
    platform::RecordScope scope(in, "TBlockHeader");
    TBlockHeader h;
    h.Mark = in.u8("Mark");
    in.bytes(h.Reserved.data(), h.Reserved.size(), "Reserved");
    h.PackedSize = in.u32("PackedSize");
    h.UnpackedSize = in.u32("UnpackedSize");
    h.Magic = in.u32("Magic");
    return h;
}

struct TBlockCompressor::Deflater {
    z_stream z {};

    Deflater()
    {
        // The default level and parameters: what zlib's compress uses.
        if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK)
            throw std::bad_alloc();
    }
    ~Deflater() { deflateEnd(&z); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
};

TBlockCompressor::TBlockCompressor()
    : m_deflater(std::make_unique<Deflater>())
{
}

TBlockCompressor::~TBlockCompressor() = default;

int32_t TBlockCompressor::Compress(platform::MemoryStream* Source, platform::Stream* Dest)
{
    if (!Source)
        return 0;
    const int64_t n = Source->Size();
    if (n > kMaxBlockSize)
        throw std::length_error("Block too large to store");
    Source->SetPosition(n);

    // A reset stream writes what a fresh one writes: the blocks do not
    // depend on one another.
    z_stream& z = m_deflater->z;
    if (deflateReset(&z) != Z_OK)
        throw std::logic_error("zlib stream lost its state");
    // The header goes in front of the packed bytes in one buffer, so that
    // the block reaches Dest in one write. The buffer only grows.
    const uLong bound = deflateBound(&z, static_cast<uLong>(n));
    if (m_block.size() < kBlockHeaderSize + bound)
        m_block.resize(kBlockHeaderSize + bound);
    z.next_in = Source->Memory();
    z.avail_in = static_cast<uInt>(n);
    z.next_out = m_block.data() + kBlockHeaderSize;
    z.avail_out = static_cast<uInt>(bound);
    // The bound always suffices, so the stream ends in this one call.
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        throw std::logic_error("zlib did not finish a block");
    const uLong packedSize = z.total_out;

    TBlockHeader header;
    header.PackedSize = static_cast<uint32_t>(packedSize);
    header.UnpackedSize = static_cast<uint32_t>(n);
    platform::ByteWriter out;
    header.Write(out);
    std::copy(out.data().begin(), out.data().end(), m_block.begin());
    Dest->WriteBuffer(m_block.data(), kBlockHeaderSize + static_cast<int64_t>(packedSize));
    return static_cast<int32_t>(packedSize);
}

int32_t CompressBlock(platform::MemoryStream* Source, platform::Stream* Dest)
{
    if (!Source)
        return 0;
    TBlockCompressor compressor;
    return compressor.Compress(Source, Dest);
}

BlockResult DecompressBlock(platform::Stream* Source, platform::Stream* Dest)
{
    if (!Source)
        return {};
    TDownloadLock lock(Source);
    if (!Dest)
        return {};

    // The source moves only by what a result consumes: an incomplete block
    // leaves it where it was, a damaged one after what was read of it.
    StreamCursor source(Source, "block");
    platform::ByteCursor in = *source;
    // The header and at least one byte of data must be there.
    if (in.remaining() <= static_cast<size_t>(kBlockHeaderSize))
        return { BlockStatus::Incomplete, 0 };

    platform::ByteCursor fields = in.slice(kBlockHeaderSize, "TBlockHeader");
    const TBlockHeader header = TBlockHeader::Read(fields);
    if (header.Magic != BlockMagic || header.UnpackedSize > kMaxBlockSize || header.PackedSize > maxPackedSize()) {
        *source = in;
        return { BlockStatus::Damaged, 0 };
    }

    // A block that ends exactly at the end of the stream is complete.
    if (header.PackedSize > in.remaining())
        return { BlockStatus::Incomplete, 0 };

    Dest->SetPosition(0);
    const std::span<const uint8_t> packed = in.view(header.PackedSize, "Packed");
    *source = in;
    std::vector<uint8_t> plain;
    if (!inflateBlock(packed, header.UnpackedSize, outputLimit(header.UnpackedSize), plain))
        return { BlockStatus::Damaged, 0 };

    Dest->WriteBuffer(plain.data(), static_cast<int64_t>(plain.size()));
    Dest->SetPosition(0);
    return { BlockStatus::Ok, static_cast<int64_t>(in.offset()) };
}

[[noreturn]] void RaiseDamagedBlock(const platform::Stream& Raw, int64_t At)
{
    platform::ByteCursor block = SceneCursor({}, "cassette block");
    block.setOrigin(static_cast<uint64_t>(At), static_cast<uint64_t>(Raw.Size()));
    block.reject("Block");
}

}

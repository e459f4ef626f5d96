#include "platform/avi/AviFileWriter.h"

#include "platform/stream/AtomicFile.h"
#include "platform/stream/BlockWriter.h"
#include "platform/stream/Endian.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace platform {

namespace {

constexpr uint32_t kKeyFrame = 0x10;       // AVIIF_KEYFRAME
constexpr uint32_t kHasIndex = 0x10;       // AVIF_HASINDEX
constexpr uint32_t kInterleaved = 0x100;   // AVIF_ISINTERLEAVED
constexpr int kSuperIndexEntries = 1024;   // segments each stream can index
constexpr int64_t kDefaultSegmentLimit = 1000LL * 1024 * 1024;

uint32_t fourcc(const char* s)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) | (static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8)
        | (static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24);
}

std::vector<uint32_t> buildPalette8()
{
    std::vector<uint32_t> palette;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                palette.push_back(static_cast<uint32_t>((r * 51) << 16 | (g * 51) << 8 | (b * 51)));
    // 40 grey steps between the cube's own greys fill the table to 256.
    for (int i = 0; palette.size() < 256; ++i) {
        int v = 3 + i * 250 / 39;
        palette.push_back(static_cast<uint32_t>(v << 16 | v << 8 | v));
    }
    return palette;
}

int nearestPaletteIndex(int r, int g, int b)
{
    // The nearest cube colour, then the nearest grey; whichever is closer.
    auto cubeStep = [](int v) { return (v + 25) / 51; };
    int ri = cubeStep(r), gi = cubeStep(g), bi = cubeStep(b);
    int best = ri * 36 + gi * 6 + bi;
    auto dist = [&](uint32_t c) {
        int dr = static_cast<int>(c >> 16 & 0xFF) - r, dg = static_cast<int>(c >> 8 & 0xFF) - g, db = static_cast<int>(c & 0xFF) - b;
        return dr * dr + dg * dg + db * db;
    };
    const auto& palette = aviPalette8();
    int bestDist = dist(palette[best]);
    int grey = (r + g + b) / 3;
    int gi2 = std::clamp((grey - 3) * 39 / 250, 0, 39);
    for (int k = std::max(0, gi2 - 1); k <= std::min(39, gi2 + 1); ++k) {
        int d = dist(palette[216 + k]);
        if (d < bestDist) {
            bestDist = d;
            best = 216 + k;
        }
    }
    return best;
}

// The sixteen colours of the standard four-bit palette (0x00RRGGBB).
constexpr uint32_t kPalette4[16] = { 0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF };

int nearestOf16(int r, int g, int b)
{
    int best = 0, bestDist = INT32_MAX;
    for (int i = 0; i < 16; ++i) {
        int dr = static_cast<int>(kPalette4[i] >> 16) - r, dg = static_cast<int>(kPalette4[i] >> 8 & 0xFF) - g, db = static_cast<int>(kPalette4[i] & 0xFF) - b;
        int d = dr * dr + dg * dg + db * db;
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

struct IndexEntry {
    int64_t dataOffset;  // absolute file offset of the chunk's data
    uint32_t size;
};

struct StreamState {
    uint32_t chunkId = 0;
    int64_t superIndexPos = 0;          // file offset of the 'indx' chunk
    std::vector<IndexEntry> segmentEntries;
    int superEntries = 0;
    int64_t totalUnits = 0;             // frames, or audio blocks
    int64_t segmentUnits = 0;
    uint32_t maxChunk = 0;
    int64_t strhPos = 0;
};

}

// The wave format block: format tag, channels (uint16), sample rate, bytes
// per second (uint32), block size (uint16), ...
uint16_t AviAudioFormat::blockAlign() const
{
    ByteCursor in(waveFormat, "WAVEFORMAT");
    if (!in.has(14))
        return 1;
    in.skip(12, "Rates");
    return in.u16("BlockAlign");
}

uint32_t AviAudioFormat::bytesPerSecond() const
{
    ByteCursor in(waveFormat, "WAVEFORMAT");
    if (!in.has(12))
        return 0;
    in.skip(8, "SampleRate");
    return in.u32("BytesPerSecond");
}

const std::vector<uint32_t>& aviPalette8()
{
    static const std::vector<uint32_t> palette = buildPalette8();
    return palette;
}

int32_t dibRowBytes(int32_t width, int bitsPerPixel)
{
    return static_cast<int32_t>(((static_cast<int64_t>(width) * bitsPerPixel + 31) & ~31LL) / 8);
}

DibFrame makeDibFrame(const QImage& source, int bitsPerPixel)
{
    QImage picture = source.convertToFormat(QImage::Format_RGB32);
    const int w = picture.width(), h = picture.height();
    const int32_t row = dibRowBytes(w, bitsPerPixel);
    DibFrame frame;
    ByteWriter info;
    info.u32(40);
    info.i32(w);
    info.i32(h);
    info.u16(1);
    info.u16(static_cast<uint16_t>(bitsPerPixel));
    info.u32(0);  // BI_RGB
    info.u32(static_cast<uint32_t>(row * h));
    info.zeros(16);
    if (bitsPerPixel == 8) {
        for (uint32_t c : aviPalette8()) {
            info.u8(static_cast<uint8_t>(c));
            info.u8(static_cast<uint8_t>(c >> 8));
            info.u8(static_cast<uint8_t>(c >> 16));
            info.u8(0);
        }
    } else if (bitsPerPixel == 4) {
        for (uint32_t c : kPalette4) {
            info.u8(static_cast<uint8_t>(c));
            info.u8(static_cast<uint8_t>(c >> 8));
            info.u8(static_cast<uint8_t>(c >> 16));
            info.u8(0);
        }
    } else if (bitsPerPixel == 1) {
        info.u32(0x00000000);
        info.u32(0x00FFFFFF);
    }
    frame.info = info.data();
    frame.bits.assign(static_cast<size_t>(row) * h, 0);
    for (int y = 0; y < h; ++y)
        dibRow(reinterpret_cast<const QRgb*>(picture.constScanLine(y)), w, bitsPerPixel, frame.bits.data() + static_cast<size_t>(row) * (h - 1 - y));
    return frame;
}

void dibRow(const QRgb* src, int32_t w, int bitsPerPixel, uint8_t* dst)
{
    if (bitsPerPixel == 24) {
        for (int32_t x = 0; x < w; ++x) {
            dst[3 * x] = static_cast<uint8_t>(qBlue(src[x]));
            dst[3 * x + 1] = static_cast<uint8_t>(qGreen(src[x]));
            dst[3 * x + 2] = static_cast<uint8_t>(qRed(src[x]));
        }
        std::fill(dst + 3 * static_cast<size_t>(w), dst + dibRowBytes(w, 24), uint8_t { 0 });
        return;
    }
    std::fill(dst, dst + dibRowBytes(w, bitsPerPixel), uint8_t { 0 });
    for (int32_t x = 0; x < w; ++x) {
        int r = qRed(src[x]), g = qGreen(src[x]), b = qBlue(src[x]);
        if (bitsPerPixel == 8) {
            dst[x] = static_cast<uint8_t>(nearestPaletteIndex(r, g, b));
        } else if (bitsPerPixel == 4) {
            dst[x / 2] |= static_cast<uint8_t>(nearestOf16(r, g, b) << (x % 2 ? 0 : 4));
        } else if ((r * 299 + g * 587 + b * 114) / 1000 >= 128) {
            dst[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
}

struct AviFileWriter::Impl {
    // Seekable: headers and indexes are patched once the frames are in.
    std::unique_ptr<AtomicFile> file;
    AviVideoFormat video;
    std::vector<uint8_t> videoFormatBlock;
    bool hasAudio = false;
    AviAudioFormat audio;
    StreamState streams[2];
    int64_t segmentLimit = kDefaultSegmentLimit;
    int64_t riffStart = 0;     // offset of the current RIFF chunk
    int64_t moviStart = 0;     // offset of the current LIST movi chunk
    int segmentIndex = 0;
    std::vector<uint8_t> legacyIndex;  // idx1 entries of the first segment
    int64_t avihPos = 0;
    int64_t dmlhPos = 0;
    int64_t firstSegmentFrames = 0;

    // Bytes after the file's end gather in the lent block, unzeroed; the
    // block writer's thread puts them in the file while the next block
    // fills. written counts the bytes handed to it.
    std::unique_ptr<BlockWriter> blocks;
    size_t pendingSize = 0;
    int64_t written = 0;
    // Small enough to stay in the processor's cache between the two threads.
    static constexpr size_t kBlockBytes = size_t { 1 } << 20;
    static constexpr int kBlocks = 4;

    uint8_t* pending() { return blocks->Data(); }
    int64_t pos() const { return written + static_cast<int64_t>(pendingSize); }
    void flush()
    {
        if (pendingSize == 0)
            return;
        blocks->Hand(pendingSize);
        written += static_cast<int64_t>(pendingSize);
        pendingSize = 0;
    }
    // Room for size more bytes at the end, in one piece: the block is handed
    // on first when they do not fit, and grows for a piece larger than it.
    uint8_t* reserve(size_t size)
    {
        if (pendingSize + size > blocks->Capacity()) {
            flush();
            blocks->Grow(size);
        }
        uint8_t* at = pending() + pendingSize;
        pendingSize += size;
        return at;
    }
    // Appends size bytes of the file open as fd, from offset on, read
    // straight into the blocks; false when it holds fewer.
    bool appendFrom(int fd, int64_t offset, size_t size)
    {
        size_t done = 0;
        while (done < size) {
            if (pendingSize == blocks->Capacity())
                flush();
            const size_t want = std::min(size - done, blocks->Capacity() - pendingSize);
            const ssize_t n = ::pread(fd, pending() + pendingSize, want, static_cast<off_t>(offset + static_cast<int64_t>(done)));
            if (n < 0 && errno == EINTR)
                continue;
            // As a stream's read, a failing one is taken as the file's end.
            if (n <= 0)
                return false;
            pendingSize += static_cast<size_t>(n);
            done += static_cast<size_t>(n);
        }
        return true;
    }
    void write(const uint8_t* data, size_t size)
    {
        if (size)
            std::copy(data, data + size, reserve(size));
    }
    void put(const ByteWriter& w) { write(w.data().data(), w.size()); }
    void putAt(int64_t at, const ByteWriter& w)
    {
        if (at >= written && at + static_cast<int64_t>(w.size()) <= pos()) {
            std::copy(w.data().begin(), w.data().end(), pending() + (at - written));
            return;
        }
        flush();
        blocks->Drain();
        FileStream& out = file->stream();
        out.SetPosition(at);
        out.WriteBuffer(w.data().data(), static_cast<int64_t>(w.size()));
        out.SetPosition(written);
    }
    void patchU32(int64_t at, uint32_t v)
    {
        ByteWriter w;
        w.u32(v);
        putAt(at, w);
    }
    // Writes a chunk header with a size to be patched; returns its offset.
    int64_t openList(const char* kind, const char* type)
    {
        int64_t at = pos();
        ByteWriter w;
        w.u32(fourcc(kind));
        w.u32(0);
        w.u32(fourcc(type));
        put(w);
        return at;
    }
    void closeList(int64_t at) { patchU32(at + 4, static_cast<uint32_t>(pos() - at - 8)); }
    void chunk(uint32_t id, const uint8_t* data, size_t size)
    {
        uint8_t* at = chunkRoom(id, size);
        if (size)
            std::copy(data, data + size, at);
    }
    // A chunk's header and room for its data, padded to an even size.
    uint8_t* chunkRoom(uint32_t id, size_t size)
    {
        uint8_t* at = reserve(8 + ((size + 1) & ~size_t(1)));
        putU32(at, id);
        putU32(at + 4, static_cast<uint32_t>(size));
        if (size & 1)
            at[8 + size] = 0;
        return at + 8;
    }

    void writeHeaders();
    void writeStreamList(int stream);
    void addChunk(int stream, const uint8_t* data, size_t size, int64_t units);
    // Room for a chunk of size bytes of the stream, its index entries made.
    uint8_t* addChunkRoom(int stream, size_t size, int64_t units);
    // The index entries of a chunk of size bytes of the stream that starts
    // at the end, after a new segment where the chunk would not fit.
    void indexChunk(int stream, size_t size, int64_t units);
    void closeSegment();
    void startSegment();
    void patchHeaders();
};

void AviFileWriter::Impl::writeStreamList(int stream)
{
    int64_t strl = openList("LIST", "strl");
    StreamState& s = streams[stream];
    s.strhPos = pos();
    ByteWriter strh;
    if (stream == 0) {
        strh.u32(fourcc("vids"));
        strh.u32(0);
        strh.u32(0);
        strh.u16(0);
        strh.u16(0);
        strh.u32(0);
        strh.u32(video.scale);
        strh.u32(video.rate);
        strh.u32(0);
        strh.u32(0);  // length, patched
        strh.u32(static_cast<uint32_t>(dibRowBytes(video.width, video.bitsPerPixel) * video.height));
        strh.u32(0xFFFFFFFF);
        strh.u32(0);
        strh.i16(0);
        strh.i16(0);
        strh.i16(static_cast<int16_t>(video.width));
        strh.i16(static_cast<int16_t>(video.height));
    } else {
        strh.u32(fourcc("auds"));
        strh.u32(0);
        strh.u32(0);
        strh.u16(0);
        strh.u16(0);
        strh.u32(0);
        strh.u32(audio.blockAlign());
        strh.u32(audio.bytesPerSecond());
        strh.u32(0);
        strh.u32(0);  // length, patched
        strh.u32(audio.bytesPerSecond());
        strh.u32(0xFFFFFFFF);
        strh.u32(audio.blockAlign());
        strh.zeros(8);
    }
    chunk(fourcc("strh"), strh.data().data(), strh.size());
    const std::vector<uint8_t>& format = stream == 0 ? videoFormatBlock : audio.waveFormat;
    chunk(fourcc("strf"), format.data(), format.size());
    if (stream == 0) {
        std::string name = video.name;
        name.push_back('\0');
        chunk(fourcc("strn"), reinterpret_cast<const uint8_t*>(name.data()), name.size());
    }
    s.superIndexPos = pos();
    ByteWriter indx;
    indx.u16(4);
    indx.u8(0);
    indx.u8(0);  // AVI_INDEX_OF_INDEXES
    indx.u32(0);
    indx.u32(s.chunkId);
    indx.zeros(12);
    indx.zeros(16 * kSuperIndexEntries);
    chunk(fourcc("indx"), indx.data().data(), indx.size());
    closeList(strl);
}

void AviFileWriter::Impl::writeHeaders()
{
    riffStart = openList("RIFF", "AVI ");
    int64_t hdrl = openList("LIST", "hdrl");
    avihPos = pos();
    ByteWriter avih;
    avih.zeros(56);
    chunk(fourcc("avih"), avih.data().data(), avih.size());
    writeStreamList(0);
    if (hasAudio)
        writeStreamList(1);
    int64_t odml = openList("LIST", "odml");
    dmlhPos = pos();
    ByteWriter dmlh;
    dmlh.zeros(248);
    chunk(fourcc("dmlh"), dmlh.data().data(), dmlh.size());
    closeList(odml);
    closeList(hdrl);
    moviStart = openList("LIST", "movi");
}

void AviFileWriter::Impl::addChunk(int stream, const uint8_t* data, size_t size, int64_t units)
{
    uint8_t* at = addChunkRoom(stream, size, units);
    if (size)
        std::copy(data, data + size, at);
}

uint8_t* AviFileWriter::Impl::addChunkRoom(int stream, size_t size, int64_t units)
{
    indexChunk(stream, size, units);
    return chunkRoom(streams[stream].chunkId, size);
}

void AviFileWriter::Impl::indexChunk(int stream, size_t size, int64_t units)
{
    int64_t chunkBytes = 8 + static_cast<int64_t>((size + 1) & ~size_t(1));
    // Room for the indexes that close a segment.
    int64_t reserve = 64 + 16LL * (streams[0].segmentEntries.size() + streams[1].segmentEntries.size() + 2);
    if (pos() - riffStart + chunkBytes + reserve > segmentLimit
        && (!streams[0].segmentEntries.empty() || !streams[1].segmentEntries.empty())) {
        closeSegment();
        startSegment();
    }
    StreamState& s = streams[stream];
    int64_t at = pos();
    s.segmentEntries.push_back({ at + 8, static_cast<uint32_t>(size) });
    s.totalUnits += units;
    s.segmentUnits += units;
    s.maxChunk = std::max(s.maxChunk, static_cast<uint32_t>(size));
    if (segmentIndex == 0) {
        ByteWriter e;
        e.u32(s.chunkId);
        e.u32(kKeyFrame);
        e.u32(static_cast<uint32_t>(at - (moviStart + 8)));
        e.u32(static_cast<uint32_t>(size));
        legacyIndex.insert(legacyIndex.end(), e.data().begin(), e.data().end());
        if (stream == 0)
            ++firstSegmentFrames;
    }
}

void AviFileWriter::Impl::closeSegment()
{
    for (int i = 0; i < (hasAudio ? 2 : 1); ++i) {
        StreamState& s = streams[i];
        if (s.segmentEntries.empty())
            continue;
        if (s.superEntries >= kSuperIndexEntries)
            throw IoError("The video is too long for its index");
        int64_t ixPos = pos();
        ByteWriter ix;
        ix.u16(2);
        ix.u8(0);
        ix.u8(1);  // AVI_INDEX_OF_CHUNKS
        ix.u32(static_cast<uint32_t>(s.segmentEntries.size()));
        ix.u32(s.chunkId);
        int64_t base = riffStart;
        ix.u32(static_cast<uint32_t>(base));
        ix.u32(static_cast<uint32_t>(static_cast<uint64_t>(base) >> 32));
        ix.u32(0);
        for (const IndexEntry& e : s.segmentEntries) {
            ix.u32(static_cast<uint32_t>(e.dataOffset - base));
            ix.u32(e.size);  // bit 31 clear: every frame is a key frame
        }
        chunk(fourcc(i == 0 ? "ix00" : "ix01"), ix.data().data(), ix.size());
        ByteWriter entry;
        entry.u32(static_cast<uint32_t>(ixPos));
        entry.u32(static_cast<uint32_t>(static_cast<uint64_t>(ixPos) >> 32));
        entry.u32(static_cast<uint32_t>(ix.size() + 8));
        entry.u32(static_cast<uint32_t>(s.segmentUnits));
        putAt(s.superIndexPos + 8 + 24 + 16LL * s.superEntries, entry);
        ++s.superEntries;
        patchU32(s.superIndexPos + 8 + 4, static_cast<uint32_t>(s.superEntries));
        s.segmentEntries.clear();
        s.segmentUnits = 0;
    }
    closeList(moviStart);
    if (segmentIndex == 0)
        chunk(fourcc("idx1"), legacyIndex.data(), legacyIndex.size());
    closeList(riffStart);
}

void AviFileWriter::Impl::startSegment()
{
    ++segmentIndex;
    riffStart = openList("RIFF", "AVIX");
    moviStart = openList("LIST", "movi");
}

void AviFileWriter::Impl::patchHeaders()
{
    const int64_t frames = streams[0].totalUnits;
    ByteWriter avih;
    avih.u32(video.rate ? static_cast<uint32_t>(static_cast<uint64_t>(video.scale) * 1000000 / video.rate) : 0);
    uint64_t frameBytes = static_cast<uint64_t>(dibRowBytes(video.width, video.bitsPerPixel)) * video.height;
    avih.u32(video.scale ? static_cast<uint32_t>(std::min<uint64_t>(0xFFFFFFFF, frameBytes * video.rate / video.scale + (hasAudio ? audio.bytesPerSecond() : 0))) : 0);
    avih.u32(0);
    avih.u32(kHasIndex | (hasAudio ? kInterleaved : 0));
    avih.u32(static_cast<uint32_t>(firstSegmentFrames));
    avih.u32(0);
    avih.u32(hasAudio ? 2 : 1);
    avih.u32(std::max(streams[0].maxChunk, streams[1].maxChunk) + 8);
    avih.u32(static_cast<uint32_t>(video.width));
    avih.u32(static_cast<uint32_t>(video.height));
    avih.zeros(16);
    putAt(avihPos + 8, avih);
    patchU32(streams[0].strhPos + 8 + 32, static_cast<uint32_t>(frames));
    if (hasAudio)
        patchU32(streams[1].strhPos + 8 + 32, static_cast<uint32_t>(streams[1].totalUnits));
    patchU32(dmlhPos + 8, static_cast<uint32_t>(frames));
}

AviFileWriter::AviFileWriter(const std::filesystem::path& target, const AviVideoFormat& video, const AviAudioFormat* audio)
    : m(std::make_unique<Impl>())
{
    if (video.width <= 0 || video.height <= 0 || video.width > 32767 || video.height > 32767)
        throw IoError("Invalid video frame size");
    if (video.bitsPerPixel != 1 && video.bitsPerPixel != 4 && video.bitsPerPixel != 8 && video.bitsPerPixel != 24)
        throw IoError("Invalid pixel format");
    m->video = video;
    // Only the format block of a frame is taken; its one pixel is set so
    // that nothing reads memory never written.
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::black);
    m->videoFormatBlock = makeDibFrame(pixel, video.bitsPerPixel).info;
    putI32(m->videoFormatBlock.data() + 4, video.width);
    putI32(m->videoFormatBlock.data() + 8, video.height);
    putU32(m->videoFormatBlock.data() + 20, static_cast<uint32_t>(dibRowBytes(video.width, video.bitsPerPixel) * video.height));
    m->streams[0].chunkId = fourcc("00db");
    m->streams[1].chunkId = fourcc("01wb");
    if (audio) {
        if (audio->waveFormat.size() < 16 || audio->blockAlign() == 0)
            throw IoError("Invalid audio format");
        m->hasAudio = true;
        m->audio = *audio;
    }
    m->file = std::make_unique<AtomicFile>(target);
    m->blocks = std::make_unique<BlockWriter>(m->file->stream(), Impl::kBlockBytes, Impl::kBlocks);
    m->writeHeaders();
}

AviFileWriter::~AviFileWriter() = default;

void AviFileWriter::writeFrame(const std::vector<uint8_t>& bits)
{
    size_t expected = static_cast<size_t>(dibRowBytes(m->video.width, m->video.bitsPerPixel)) * m->video.height;
    if (bits.size() != expected)
        throw IoError("Frame size does not match the video");
    m->addChunk(0, bits.data(), bits.size(), 1);
}

void AviFileWriter::writeFrameWith(const std::function<void(uint8_t* bits, size_t size)>& fill)
{
    const size_t size = static_cast<size_t>(dibRowBytes(m->video.width, m->video.bitsPerPixel)) * m->video.height;
    fill(m->addChunkRoom(0, size, 1), size);
}

bool AviFileWriter::writeFrameFrom(const FileStream& source, int64_t offset)
{
    const size_t size = static_cast<size_t>(dibRowBytes(m->video.width, m->video.bitsPerPixel)) * m->video.height;
    m->indexChunk(0, size, 1);
    uint8_t* head = m->reserve(8);
    putU32(head, m->streams[0].chunkId);
    putU32(head + 4, static_cast<uint32_t>(size));
    if (!m->appendFrom(source.descriptor(), offset, size))
        return false;
    if (size & 1)
        m->reserve(1)[0] = 0;
    return true;
}

void AviFileWriter::writeAudio(const uint8_t* data, size_t size)
{
    if (!m->hasAudio || size == 0)
        return;
    m->addChunk(1, data, size, static_cast<int64_t>(size / m->audio.blockAlign()));
}

void AviFileWriter::finish()
{
    m->closeSegment();
    m->patchHeaders();
    m->flush();
    m->blocks->Drain();
    m->file->Commit();
}

int64_t AviFileWriter::framesWritten() const { return m->streams[0].totalUnits; }

void AviFileWriter::setSegmentLimit(int64_t bytes) { m->segmentLimit = bytes; }

}

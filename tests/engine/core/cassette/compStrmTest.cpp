#include "engine/core/cassette/compStrm.h"
#include "engine/core/cassette/mymemorystream.h"
#include "tests/support/Ffmpeg.h"
#include "tests/support/TempDir.h"

#include <QStandardPaths>
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace engine;
using platform::MemoryStream;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes textBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes noise(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    Bytes b(n);
    for (auto& x : b)
        x = static_cast<uint8_t>(gen());
    return b;
}

// A stream holding prefix, then one block of payload.
Bytes blockAfter(const Bytes& prefix, const Bytes& payload)
{
    MemoryStream source(payload);
    MemoryStream dest(prefix);
    dest.SetPosition(dest.Size());
    CompressBlock(&source, &dest);
    return dest.bytes();
}

}

TEST(CompressedBlock, RoundTripKeepsEveryByteAndEndsWhereTheNextBlockBegins)
{
    const Bytes prefix = textBytes("junk!");
    struct Case {
        const char* name;
        Bytes payload;
    };
    const Case cases[] = {
        { "empty", {} },
        { "one byte", { 0x9A } },
        { "text", textBytes("P\xF8\xED\x6Ci\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2 \xFAp\xECl \xEF\xE1\x62\x65lsk\xE9 \xF3\x64y") },
        { "incompressible", noise(200000, 7) },
        { "one megabyte of zeros", Bytes(1 << 20, 0) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStream source(c.payload);
        source.SetPosition(static_cast<int64_t>(c.payload.size() / 2));
        MemoryStream file(prefix);
        file.SetPosition(file.Size());
        const int32_t packed = CompressBlock(&source, &file);
        EXPECT_EQ(source.Position(), source.Size());

        const Bytes& b = file.bytes();
        ASSERT_EQ(b.size(), prefix.size() + 28 + static_cast<size_t>(packed));
        const uint8_t* h = b.data() + prefix.size();
        EXPECT_EQ(h[0], 0x37);
        EXPECT_EQ(Bytes(h + 1, h + 16), Bytes(15, 0));
        EXPECT_EQ(platform::getU32(h + 16), static_cast<uint32_t>(packed));
        EXPECT_EQ(platform::getU32(h + 20), c.payload.size());
        EXPECT_EQ(Bytes(h + 24, h + 28), (Bytes { 0x33, 0xDA, 0xBE, 0x12 }));

        MemoryStream out;
        file.SetPosition(static_cast<int64_t>(prefix.size()));
        const BlockResult r = DecompressBlock(&file, &out);
        EXPECT_EQ(r.status, BlockStatus::Ok);
        EXPECT_EQ(r.position, static_cast<int64_t>(b.size()));
        EXPECT_EQ(file.Position(), r.position);
        EXPECT_EQ(out.bytes(), c.payload);
        EXPECT_EQ(out.Position(), 0);
    }

    // The zlib stream of no bytes is 8 bytes long: an empty block is 36.
    MemoryStream empty;
    MemoryStream file;
    EXPECT_EQ(CompressBlock(&empty, &file), 8);
    EXPECT_EQ(file.Size(), 36);
}

// A compile sends all its blocks through one compressor. Whatever went
// before, each block must be what a fresh zlib compress() makes of its bytes:
// a long incompressible block first fills every part of zlib's state, and a
// block that repeats an earlier one would match into that one's bytes if the
// state were carried over.
TEST(CompressedBlock, OneCompressorWritesEveryBlockAsAFreshCompressWould)
{
    const Bytes text = textBytes("Honza jde na proch\xE1zku, pes b\xEC\x9E\xED za n\xEDm. ");
    Bytes story;
    for (int i = 0; i < 40; ++i)
        story.insert(story.end(), text.begin(), text.end());
    const Bytes cases[] = { noise(300000, 11), story, {}, Bytes(1 << 20, 0), story, { 0x42 }, noise(5000, 11) };

    TBlockCompressor compressor;
    MemoryStream file;
    platform::ByteWriter expected;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Bytes& payload = cases[i];
        Bytes fresh(compressBound(static_cast<uLong>(payload.size())));
        uLongf size = fresh.size();
        ASSERT_EQ(compress(fresh.data(), &size, payload.data(), static_cast<uLong>(payload.size())), Z_OK);
        expected.u8(0x37);
        expected.zeros(15);
        expected.u32(static_cast<uint32_t>(size));
        expected.u32(static_cast<uint32_t>(payload.size()));
        expected.u32(0x12BEDA33);
        expected.bytes(fresh.data(), size);

        MemoryStream source(payload);
        EXPECT_EQ(compressor.Compress(&source, &file), static_cast<int32_t>(size));
        EXPECT_EQ(source.Position(), source.Size());
        ASSERT_EQ(file.bytes(), expected.data());
    }
}

TEST(CompressedBlock, BlocksBackToBackReadInTurnWhateverTheirMarkAndReservedBytes)
{
    const Bytes first = textBytes("first block, first block, first block");
    const Bytes second = noise(3000, 1);
    Bytes file = blockAfter({}, first);
    const size_t firstEnd = file.size();
    file = blockAfter(file, second);
    file[0] = 0xFF;
    for (size_t i = 1; i < 16; ++i)
        file[firstEnd + i] = static_cast<uint8_t>(i);

    MemoryStream source(file);
    MemoryStream out;
    BlockResult r = DecompressBlock(&source, &out);
    ASSERT_EQ(r.status, BlockStatus::Ok);
    EXPECT_EQ(r.position, static_cast<int64_t>(firstEnd));
    EXPECT_EQ(out.bytes(), first);

    out.Clear();
    r = DecompressBlock(&source, &out);
    ASSERT_EQ(r.status, BlockStatus::Ok);
    EXPECT_EQ(r.position, static_cast<int64_t>(file.size()));
    EXPECT_EQ(out.bytes(), second);

    // Nothing behind the last block: no block, nothing moves.
    r = DecompressBlock(&source, &out);
    EXPECT_EQ(r.status, BlockStatus::Incomplete);
    EXPECT_EQ(source.Position(), static_cast<int64_t>(file.size()));
}

TEST(CompressedBlock, DamagedAndIncompleteBlocksAreToldApartAndLeaveTheStreamWhereExpected)
{
    const Bytes prefix { 1, 2, 3 };
    const Bytes payload = textBytes(std::string(150, 'z') + "end");
    const Bytes good = blockAfter(prefix, payload);
    const int64_t start = 3, behindHeader = start + 28, behindBlock = static_cast<int64_t>(good.size());
    auto setU32 = [](Bytes& b, size_t at, uint32_t v) { platform::putU32(b.data() + at, v); };

    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        BlockStatus status;
        int64_t left;  // Source position afterwards
    };
    const Case cases[] = {
        { "truncated header", [](Bytes& b) { b.resize(3 + 20); }, BlockStatus::Incomplete, start },
        { "header without data", [](Bytes& b) { b.resize(3 + 28); }, BlockStatus::Incomplete, start },
        { "last byte missing", [](Bytes& b) { b.pop_back(); }, BlockStatus::Incomplete, start },
        { "packed size past the end", [&](Bytes& b) { setU32(b, 3 + 16, platform::getU32(b.data() + 19) + 1); },
            BlockStatus::Incomplete, start },
        { "wrong magic", [](Bytes& b) { b[3 + 24] ^= 1; }, BlockStatus::Damaged, behindHeader },
        { "unpacked size over the limit", [&](Bytes& b) { setU32(b, 3 + 20, kMaxBlockSize + 1); }, BlockStatus::Damaged,
            behindHeader },
        { "unpacked size 4 GiB", [&](Bytes& b) { setU32(b, 3 + 20, 0xFFFFFFFF); }, BlockStatus::Damaged, behindHeader },
        // Such a block could never complete, so waiting for it would hang a player.
        { "packed size 4 GiB", [&](Bytes& b) { setU32(b, 3 + 16, 0xFFFFFFFF); }, BlockStatus::Damaged, behindHeader },
        { "corrupt zlib header", [](Bytes& b) { b[3 + 28] = 0; }, BlockStatus::Damaged, behindBlock },
        { "wrong checksum", [](Bytes& b) { b.back() ^= 0x40; }, BlockStatus::Damaged, behindBlock },
        { "zlib stream ends early", [&](Bytes& b) {
             b.resize(b.size() - 6);
             setU32(b, 3 + 16, platform::getU32(b.data() + 19) - 6);
         },
            BlockStatus::Damaged, behindBlock - 6 },
        // 153 bytes do not fit 32 x 1 + 64.
        { "data larger than its size allows", [&](Bytes& b) { setU32(b, 3 + 20, 1); }, BlockStatus::Damaged, behindBlock },
        // A size claimed up to the limit sizes nothing by itself: the data decides.
        { "unpacked size overstated within the limit", [&](Bytes& b) { setU32(b, 3 + 20, kMaxBlockSize); }, BlockStatus::Ok,
            behindBlock },
    };
    const Bytes kept = textBytes("kept");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = good;
        c.damage(bytes);
        MemoryStream source(bytes);
        source.SetPosition(start);
        MemoryStream out(kept);
        const BlockResult r = DecompressBlock(&source, &out);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(source.Position(), c.left);
        if (c.status == BlockStatus::Ok) {
            EXPECT_EQ(r.position, c.left);
            EXPECT_EQ(Bytes(out.bytes().begin(), out.bytes().begin() + static_cast<long>(payload.size())), payload);
        } else {
            EXPECT_EQ(r.position, 0);
            EXPECT_EQ(out.bytes(), kept);
        }
    }
}

TEST(CompressedBlock, StreamCutAnywhereWaitsAndSucceedsOnceTheRestArrives)
{
    const Bytes prefix { 9, 9 };
    const Bytes payload = noise(120, 3);
    const Bytes whole = blockAfter(prefix, payload);
    for (size_t cut = prefix.size(); cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        MemoryStream source(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
        source.SetPosition(2);
        MemoryStream out;
        BlockResult r = DecompressBlock(&source, &out);
        ASSERT_EQ(r.status, BlockStatus::Incomplete);
        EXPECT_EQ(r.position, 0);
        EXPECT_EQ(source.Position(), 2);

        source.SetPosition(source.Size());
        source.WriteBuffer(whole.data() + cut, static_cast<int64_t>(whole.size() - cut));
        source.SetPosition(2);
        r = DecompressBlock(&source, &out);
        ASSERT_EQ(r.status, BlockStatus::Ok);
        EXPECT_EQ(r.position, static_cast<int64_t>(whole.size()));
        EXPECT_EQ(out.bytes(), payload);
    }
}

TEST(CompressedBlock, MissingStreamsTakeOrWriteNothing)
{
    MemoryStream dest;
    EXPECT_EQ(CompressBlock(nullptr, &dest), 0);
    EXPECT_EQ(dest.Size(), 0);

    MemoryStream source(blockAfter({}, textBytes("abc")));
    source.SetPosition(0);
    EXPECT_EQ(DecompressBlock(nullptr, &dest).status, BlockStatus::Damaged);
    const BlockResult r = DecompressBlock(&source, nullptr);
    EXPECT_EQ(r.status, BlockStatus::Damaged);
    EXPECT_EQ(r.position, 0);
    EXPECT_EQ(source.Position(), 0);
}

// Blocks must stay readable by any zlib: ours are read by Python's, and blocks
// Python writes at other compression levels are read here.
TEST(CompressedBlock, InterchangesWithPythonZlib)
{
    if (QStandardPaths::findExecutable("python3").isEmpty())
        GTEST_SKIP() << "python3 not found";
    testsupport::TempDir dir;
    const Bytes payload = noise(3000, 5);
    platform::writeFileAtomically(dir.file("payload.bin"), payload);
    {
        platform::FileStream ours(dir.file("ours.bin"), platform::FileMode::Create);
        MemoryStream a(payload), empty;
        CompressBlock(&a, &ours);
        CompressBlock(&empty, &ours);
    }
    const char* script = R"(
import struct, sys, zlib
ours, payload, theirs = sys.argv[1:4]
data = open(ours, 'rb').read()
want = open(payload, 'rb').read()
pos, got = 0, []
while pos < len(data):
    mark, reserved, packed, unpacked, magic = struct.unpack_from('<B15sIII', data, pos)
    assert (mark, reserved, magic) == (0x37, bytes(15), 0x12BEDA33), 'header'
    body = zlib.decompress(data[pos + 28:pos + 28 + packed])
    assert len(body) == unpacked, 'size'
    got.append(body)
    pos += 28 + packed
assert got == [want, b''], 'content'
with open(theirs, 'wb') as f:
    for level in (9, 1, 0):
        z = zlib.compress(want, level)
        f.write(struct.pack('<B15sIII', 0x37, bytes(15), len(z), len(want), 0x12BEDA33) + z)
print('ok')
)";
    std::string errors;
    auto out = testsupport::runProgram("python3",
        { "-c", script, QString::fromStdString(dir.file("ours.bin").string()), QString::fromStdString(dir.file("payload.bin").string()),
            QString::fromStdString(dir.file("theirs.bin").string()) },
        &errors);
    ASSERT_TRUE(out.has_value()) << errors;
    EXPECT_EQ(*out, "ok\n");

    platform::FileStream theirs(dir.file("theirs.bin"), platform::FileMode::OpenRead);
    for (int level : { 9, 1, 0 }) {
        SCOPED_TRACE(level);
        MemoryStream block;
        const BlockResult r = DecompressBlock(&theirs, &block);
        ASSERT_EQ(r.status, BlockStatus::Ok);
        EXPECT_EQ(block.bytes(), payload);
    }
    EXPECT_EQ(theirs.Position(), theirs.Size());
}

// The read error of the scene readers: the user's text as it always was, and
// the record and field that failed for logs and tests.

#include "engine/core/files/ReadFailure.h"

#include "engine/core/actors/USlide.h"
#include "engine/core/media/ZotaCMDS.h"
#include "engine/core/shapes/VObjects.h"
#include "engine/core/skeleton/vectors.h"
#include "platform/stream/Endian.h"

#include <gtest/gtest.h>

#include <functional>

using namespace engine;
using platform::MemoryStream;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes cut(Bytes bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}

Bytes slideWithPose()
{
    tSlide s({ 10, 20, 30 });
    s.Pose = std::make_shared<MemoryStream>(Bytes { 1, 2, 3, 4, 5, 6 });
    MemoryStream out;
    s.SaveToStream(&out);
    return out.bytes();
}

Bytes boneCutInLength()
{
    platform::ByteWriter w;
    w.i16(kBoneKind);
    w.i16(1);
    w.i16(0);
    w.u8(0);
    w.u8(0);
    return w.data();
}

Bytes lineCutInItsVertex()
{
    platform::ByteWriter w;
    w.i16(kTagLine);
    w.u16(0);   // mix mode and flags
    w.u8(0);    // Flags2
    w.u32(0);   // line colour
    w.u32(0);   // fill colour
    w.u8(1);    // width
    w.u16(1);   // one vertex
    w.i32(40);  // its Y, then half its X
    w.u8(0);
    w.u8(0);
    return w.data();
}

Bytes objectLongerThanItsBytes()
{
    platform::ByteWriter w;
    w.u8('W');
    w.u32(100);
    w.u8(1);
    w.u8(2);
    return w.data();
}

Bytes textEventCutShort()
{
    platform::ByteWriter w;
    w.u8('!');
    w.u32(10);
    w.bytes("abc", 3);
    return w.data();
}

std::string damaged(int64_t at, int64_t size)
{
    return std::string(kReadFailedText) + "\n\rSoubor je poškozen nebo má neplatný formát\r[P:" + std::to_string(at)
        + " S:" + std::to_string(size) + "]";
}

}

// A stream read through the scene cursor: a cut read fills what it reaches
// and raises the read error with the stream's position and size.
TEST(CheckedRead, ShortReadRaisesWithPositionAndSize)
{
    const auto read = [](platform::Stream* s, uint8_t* buf, size_t n) {
        StreamCursor in(s, "stream");
        ReadFilling(*in, buf, n, "bytes");
    };
    MemoryStream s(std::vector<uint8_t> { 1, 2, 3 });
    uint8_t buf[8] = { 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA };
    try {
        read(&s, buf, 8);
        FAIL() << "no error";
    } catch (const ReadFailure& e) {
        EXPECT_STREQ(e.what(), "Chyba při načítání souboru.\n\rSoubor je poškozen nebo má neplatný formát\r[P:3 S:3]");
        EXPECT_EQ(e.record(), "stream");
        EXPECT_EQ(e.field(), "bytes");
        EXPECT_EQ(e.ReadError(), -2);
    }
    EXPECT_EQ(s.Position(), 3);
    EXPECT_EQ(buf[2], 3);
    EXPECT_EQ(buf[3], 0xAA);  // bytes the read did not reach keep their content

    s.SetPosition(0);
    read(&s, buf, 1);
    read(&s, buf, 1);
    EXPECT_EQ(s.Position(), 2);

    try {
        read(nullptr, buf, 1);
        FAIL() << "no error";
    } catch (const ReadFailure& e) {
        EXPECT_STREQ(e.what(), "Chyba při načítání souboru.");
        EXPECT_EQ(e.ReadError(), -1);
    }
}

TEST(ReadFailure, CarriesTheRecordAndFieldThatFailed)
{
    struct Case {
        const char* name;
        Bytes bytes;
        std::function<void(MemoryStream&)> read;
        const char* record;
        const char* field;
        int64_t at;  // the position the user's text gives
    };
    const Case cases[] = {
        { "slide cut in its pose bytes", cut(slideWithPose(), 30), [](MemoryStream& s) { tSlide::CreateFromStream(&s); },
          "tSlide", "Pose", 30 },
        { "bone cut in its length", boneCutInLength(),
          [](MemoryStream& s) { tvect::CreateFromStream(nullptr, &s, nullptr); }, "tvect", "Length", 8 },
        { "vertex of a line cut in its X", lineCutInItsVertex(), [](MemoryStream& s) { LoadShape(&s, nullptr); },
          "tvPoint", "X", 22 },
        // A value that cannot be right gives the position where it was found.
        { "shape of an unknown kind", { 0x7F, 0, 0xAA }, [](MemoryStream& s) { LoadShape(&s, nullptr); }, "tvobject",
          "Kind", 2 },
        { "media object longer than its bytes", objectLongerThanItsBytes(), [](MemoryStream& s) { TZoObj(&s, 0); },
          "TZoObj", "Size", 5 },
        { "text event cut short", textEventCutShort(),
          [](MemoryStream& s) {
              std::string text;
              ReadFrameEvent(&s, {}, false, false, text);
          },
          "frame event", "Text", 8 },
    };
    for (const Case& c : cases) {
        MemoryStream s(c.bytes);
        try {
            c.read(s);
            ADD_FAILURE() << c.name << ": read without an error";
        } catch (const ReadFailure& e) {
            EXPECT_EQ(e.what(), damaged(c.at, static_cast<int64_t>(c.bytes.size()))) << c.name;
            EXPECT_EQ(e.record(), c.record) << c.name;
            EXPECT_EQ(e.field(), c.field) << c.name;
            EXPECT_NE(e.detail().find(std::string(c.record) + "." + c.field), std::string::npos) << c.name << ": " << e.detail();
            EXPECT_EQ(e.ReadError(), -2) << c.name;
        }
    }

    // No stream at all: the plain text, the record that wanted one.
    tSlideList list;
    try {
        list.LoadFromStream(nullptr);
        ADD_FAILURE() << "read without a stream";
    } catch (const ReadFailure& e) {
        EXPECT_STREQ(e.what(), kReadFailedText);
        EXPECT_EQ(e.record(), "tSlideList");
        EXPECT_EQ(e.field(), "");
        EXPECT_EQ(e.ReadError(), -1);
    }
}

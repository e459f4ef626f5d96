// Stored shape records: the factory, byte-exact round trips of every class,
// and what the readers do with records that are cut short or cannot be right.

#include "engine/core/files/ReadFailure.h"
#include "engine/core/shapes/VObjects.h"
#include "platform/emf/EmfRecords.h"
#include "tests/support/EmfWriter.h"
#include "tests/support/ReadErrorOf.h"
#include "tests/support/ShapeFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;
using testsupport::ShapeWriter;
using testsupport::Vtx;

namespace {

std::vector<uint8_t> fixture(const char* name)
{
    return platform::readWholeFile(std::string(ZOTA_TEST_DATA) + "/shapes/" + name);
}

std::vector<uint8_t> boxRecord(int16_t tag, uint16_t mixFlags = 0x0300, uint8_t flags2 = 0)
{
    return ShapeWriter().base(tag, mixFlags, flags2).box({ 100, 100 }, { 130, 100 }, { 100, 80 }).data();
}

std::vector<uint8_t> starRecord(int16_t tag)
{
    return ShapeWriter().base(tag, 0x0001, 0, 0x10203040, 0x01FFEEDD, 3).box({ 0, 0 }, { 0, 50 }, { 40, 0 }).u8(30).u8(60).u8(7).u8(25).data();
}

std::vector<uint8_t> metafile()
{
    testsupport::EmfWriter emf(QRect(0, 0, 40, 30));
    emf.createBrush(1, 0, 0x0000FF);
    emf.select(1);
    emf.box(platform::emf::EMR_RECTANGLE, 5, 5, 35, 25);
    return emf.finish();
}

struct RoundTrip {
    const char* name;
    std::vector<uint8_t> bytes;
    int16_t kind;
};

std::vector<RoundTrip> everyTag()
{
    const std::string longText(300, 'x');
    const auto innerGroup = ShapeWriter().u16(kTagGroup).vertex({ 1, 2 }).u16(1).bytes(boxRecord(kTagEllipse, 0x0402, 0x80)).data();
    return {
        { "straight line", ShapeWriter().base(kTagLine, 0x2005).u16(3).vertex({ 0, 0 }).vertex({ 10, 5 }, 0, 2).vertex({ -4, 7 }).data(), kTagLine },
        { "curved line", ShapeWriter().base(kTagLine).u16(2).vertex({ 0, 0 }, 8, 0, { { -5, 0 }, { 5, 0 } }).vertex({ 20, 0 }, 256, 1, { { 15, 5 }, { 25, 5 }, { 20, 9 } }).data(), kTagLine },
        { "box", boxRecord(kTagBox), kTagBox },
        { "ellipse", boxRecord(kTagEllipse, 0x0000, 0x80), kTagEllipse },
        { "half ellipse", boxRecord(kTagHalfEllipse, 0x0B0A, 0x7F), kTagHalfEllipse },
        { "triangle", boxRecord(kTagTriangle), kTagTriangle },
        { "custom star", starRecord(kTagCustomStar), kTagCustomStar },
        { "round star", starRecord(kTagRoundStar), kTagRoundStar },
        { "screw", starRecord(kTagScrew), kTagScrew },
        { "text of 300 bytes", ShapeWriter().base(kTagText, 0, 3).box({ 0, 0 }, { 40, 0 }, { 0, -20 }).text(longText).text("Arial").data(), kTagText },
        { "empty text", ShapeWriter().base(kTagText).box({ 0, 0 }, { 40, 0 }, { 0, -20 }).text("").text("").data(), kTagText },
        { "metafile", ShapeWriter().base(kTagMetaPict).box({ 0, 0 }, { 20, 0 }, { 0, 15 }).bytes(metafile()).data(), kTagMetaPict },
        { "PNG", ShapeWriter().base(kTagBitmap, 0, kPictureTransparent).box({ 0, 0 }, { 6, 0 }, { 0, 5 }).bytes(fixture("interlaced.png")).data(), kTagBitmap },
        { "PNG that does not decode", ShapeWriter().base(kTagBitmap).box({ 0, 0 }, { 6, 0 }, { 0, 5 }).bytes(fixture("broken.png")).data(), kTagBitmap },
        { "JPEG", ShapeWriter().base(kTagBitmap, 0, kPictureJpeg).box({ 0, 0 }, { 8, 0 }, { 0, 6 }).bytes(testsupport::jpegWithHeader(fixture("progressive.jpg"), 60, 586)).data(), kTagBitmap },
        { "JPEG of no bytes", ShapeWriter().base(kTagBitmap, 0, kPictureJpeg).box({ 0, 0 }, { 8, 0 }, { 0, 6 }).bytes(testsupport::jpegWithHeader({}, 75, 0)).data(), kTagBitmap },
        { "group in a group", ShapeWriter().u16(kTagGroup).vertex({ 5, 5 }, 8, 0, { { 5, 9 }, { 9, 5 } }).u16(2).bytes(boxRecord(kTagBox)).bytes(innerGroup).data(), kTagGroup },
        { "empty group", ShapeWriter().u16(kTagGroup).vertex({ 0, 0 }).u16(0).data(), kTagGroup },
    };
}

std::unique_ptr<tvobject> load(const std::vector<uint8_t>& bytes, platform::MemoryStream& stream)
{
    stream = platform::MemoryStream(bytes);
    return LoadShape(&stream, nullptr);
}

}

TEST(ShapeStream, EveryTagWritesBackTheBytesItWasReadFrom)
{
    for (const auto& c : everyTag()) {
        SCOPED_TRACE(c.name);
        platform::MemoryStream in;
        auto shape = load(c.bytes, in);
        ASSERT_TRUE(shape);
        EXPECT_EQ(in.Position(), in.Size());
        EXPECT_EQ(shape->Kind, c.kind);
        platform::MemoryStream out;
        shape->SaveToStream(&out);
        EXPECT_EQ(out.bytes(), c.bytes);
    }
}

TEST(ShapeStream, FactoryPicksTheClassByTheTagsLowByte)
{
    struct Case { int16_t tag; const std::type_info& type; };
    const Case cases[] = {
        { 3, typeid(TVLine) }, { 7, typeid(TVBox) }, { 8, typeid(TVEllipse) }, { 9, typeid(TVhalfEllipse) },
        { 10, typeid(TVTriangle) }, { 13, typeid(TVMetaPict) }, { 15, typeid(TVText) }, { 16, typeid(TVBitmap) },
        { 18, typeid(TvGroup) }, { 28, typeid(TVCustomStar) }, { 31, typeid(TVRoundStar) }, { 32, typeid(TVScrew) },
    };
    for (const auto& c : cases) {
        for (const auto& rt : everyTag()) {
            if (rt.kind != c.tag)
                continue;
            // The same record under a tag with a high byte.
            std::vector<uint8_t> bytes = rt.bytes;
            bytes[1] = 0x7E;
            platform::MemoryStream in;
            auto shape = load(bytes, in);
            ASSERT_TRUE(shape);
            const tvobject& read = *shape;
            EXPECT_EQ(typeid(read), c.type) << c.tag;
            EXPECT_EQ(shape->Kind, c.tag);
            platform::MemoryStream out;
            shape->SaveToStream(&out);
            EXPECT_EQ(out.bytes()[1], 0) << "written back with a zero high byte";
            break;
        }
    }
}

TEST(ShapeStream, UnknownTagEndsTheListWithTheReadError)
{
    for (int16_t tag : { 0, 1, 11, 17, 33, 0x7F05 }) {
        ShapeWriter w;
        w.u16(static_cast<uint16_t>(tag)).bytes(boxRecord(kTagBox));
        platform::MemoryStream in(w.data());
        EXPECT_EQ(testsupport::readErrorOf([&] { LoadShape(&in, nullptr); }), -2) << tag;
    }
    // Inside a group as well: the group does not read on out of step.
    const auto group = ShapeWriter().u16(kTagGroup).vertex({ 0, 0 }).u16(2).bytes(boxRecord(kTagBox)).u16(99).bytes(boxRecord(kTagBox)).data();
    platform::MemoryStream in(group);
    EXPECT_THROW(LoadShape(&in, nullptr), ReadFailure);
}

TEST(ShapeStream, BaseFieldsSplitAndClampTheMixWord)
{
    platform::MemoryStream in(ShapeWriter().base(kTagBox, 0x2A0F, 0x11, 0xAABBCCDD, 0x00112233, 200).box({ 1, 2 }, { 3, 4 }, { 5, 6 }).data());
    auto shape = LoadShape(&in, nullptr);
    EXPECT_EQ(shape->MixMode, 11);
    EXPECT_EQ(shape->ShapeFlags, 0x2A);
    EXPECT_EQ(shape->Flags2, 0x11);
    EXPECT_EQ(shape->LineColor, 0xAABBCCDDu);
    EXPECT_EQ(shape->FillColor, 0x00112233u);
    EXPECT_EQ(shape->Width, 200);
    EXPECT_EQ(shape->DrawFlags, 0x2A);

    // Only the low bytes of the flags and the width are stored.
    shape->ShapeFlags = 0x0135;
    shape->Width = 0x0102;
    platform::MemoryStream out;
    shape->SaveToStream(&out);
    EXPECT_EQ(out.bytes()[2], 0x0B);
    EXPECT_EQ(out.bytes()[3], 0x35);
    EXPECT_EQ(out.bytes()[13], 0x02);
    EXPECT_EQ(shape->ShapeFlags, 0x35);
}

TEST(ShapeStream, CutAnywhereTheStreamOfAllTagsRaisesTheReadError)
{
    std::vector<uint8_t> all;
    std::vector<size_t> ends;
    for (const auto& c : everyTag()) {
        all.insert(all.end(), c.bytes.begin(), c.bytes.end());
        ends.push_back(all.size());
    }
    for (size_t cut = 0; cut < all.size(); ++cut) {
        platform::MemoryStream in(std::vector<uint8_t>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(cut)));
        size_t whole = 0;
        try {
            while (in.Position() < in.Size()) {
                LoadShape(&in, nullptr);
                ++whole;
            }
        } catch (const ReadFailure&) {
            EXPECT_TRUE(std::find(ends.begin(), ends.end(), cut) == ends.end()) << "cut at a record's end " << cut;
            continue;
        }
        EXPECT_TRUE(cut == 0 || ends[whole - 1] == cut) << "read whole up to " << cut;
    }
}

TEST(ShapeStream, RecordsThatCannotBeRightAreRefused)
{
    const std::vector<uint8_t> jpeg = fixture("progressive.jpg");
    auto nested = [](int depth) {
        ShapeWriter w;
        for (int i = 0; i < depth; ++i)
            w.u16(kTagGroup).vertex({ 0, 0 }).u16(1);
        w.bytes(boxRecord(kTagBox));
        return w.data();
    };
    struct Case { const char* name; std::vector<uint8_t> bytes; bool refused; };
    const Case cases[] = {
        { "box whose vertex has no controls", ShapeWriter().base(kTagBox).vertex({ 1, 1 }).data(), true },
        { "star whose vertex has no controls", ShapeWriter().base(kTagCustomStar).vertex({ 1, 1 }).u32(0).data(), true },
        { "JPEG larger than what remains", ShapeWriter().base(kTagBitmap, 0, kPictureJpeg).box({ 0, 0 }, { 8, 0 }, { 0, 6 }).bytes(testsupport::jpegWithHeader(jpeg, 60, 587)).data(), true },
        { "JPEG of a negative size", ShapeWriter().base(kTagBitmap, 0, kPictureJpeg).box({ 0, 0 }, { 8, 0 }, { 0, 6 }).bytes(testsupport::jpegWithHeader(jpeg, 60, 0xFFFFFFF0)).data(), true },
        { "PNG without its signature", ShapeWriter().base(kTagBitmap).box({ 0, 0 }, { 8, 0 }, { 0, 6 }).bytes(jpeg).data(), true },
        { "PNG chunk longer than the file", ShapeWriter().base(kTagBitmap).box({ 0, 0 }, { 8, 0 }, { 0, 6 }).bytes({ 0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0x7F, 0xFF, 0xFF, 0xF0, 'I', 'D', 'A', 'T' }).data(), true },
        { "metafile that is not an enhanced one", ShapeWriter().base(kTagMetaPict).box({ 0, 0 }, { 8, 0 }, { 0, 6 }).bytes(std::vector<uint8_t>(100, 0xD7)).data(), true },
        { "text longer than what remains", ShapeWriter().base(kTagText).box({ 0, 0 }, { 8, 0 }, { 0, 6 }).u16(400).bytes(std::vector<uint8_t>(100, 'a')).data(), true },
        { "bitmap shorter than its header", ShapeWriter().base(kTagBitmap).box({ 0, 0 }, { 8, 0 }, { 0, 6 }).data(), true },
        { "groups nested 32 deep", nested(kMaxGroupNesting), false },
        { "groups nested 33 deep", nested(kMaxGroupNesting + 1), true },
        { "groups nested 5000 deep", nested(5000), true },
    };
    for (const auto& c : cases) {
        platform::MemoryStream in(c.bytes);
        if (c.refused)
            EXPECT_THROW(LoadShape(&in, nullptr), ReadFailure) << c.name;
        else
            EXPECT_NO_THROW(LoadShape(&in, nullptr)) << c.name;
    }
}

TEST(ShapeStream, JpegHeaderKeepsItsReservedBytesAndQuality)
{
    const std::vector<uint8_t> stored = testsupport::jpegWithHeader(fixture("progressive.jpg"), 37, 586);
    platform::MemoryStream in(stored);
    TJpeg jpeg;
    jpeg.ReadWithHeader(&in);
    EXPECT_EQ(jpeg.CompressionQuality, 37u);
    EXPECT_EQ(jpeg.StoredSize(), 586 + 64);
    EXPECT_EQ(jpeg.Data(), fixture("progressive.jpg"));
    platform::MemoryStream out;
    jpeg.WriteWithHeader(&out);
    EXPECT_EQ(out.bytes(), stored);
}

TEST(ShapeStream, GroupReadsItsChildrenInOrder)
{
    platform::MemoryStream in(everyTag()[16].bytes);
    auto shape = LoadShape(&in, nullptr);
    auto* group = dynamic_cast<TvGroup*>(shape.get());
    ASSERT_TRUE(group);
    ASSERT_EQ(group->Children.size(), 2u);
    EXPECT_EQ(group->GetChild(0)->Kind, kTagBox);
    EXPECT_EQ(group->GetChild(1)->Kind, kTagGroup);
    EXPECT_EQ(group->GetChild(1)->GetChild(0)->Kind, kTagEllipse);
    EXPECT_EQ(group->GetChild(2), nullptr);
    EXPECT_EQ(group->GetChild(-1), nullptr);
    // A group stores no base fields.
    EXPECT_EQ(group->MixMode, 0);
    EXPECT_EQ(group->LineColor, 0u);
}

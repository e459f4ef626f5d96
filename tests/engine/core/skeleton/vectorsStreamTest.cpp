// Stored forms of vertices, bones, skeletons, motors and robots: byte-exact
// round trips of small fixtures, cut records and crafted trees.

#include "engine/core/skeleton/vectors.h"

#include "engine/core/files/ReadFailure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace engine;
using platform::ByteWriter;
using platform::MemoryStream;

namespace {

struct BoneData {
    int16_t id = 0;
    int16_t flags = kBoneRelativeAngle;
    float length = 0;
    float angle = 0;
    std::vector<uint16_t> keys;
    std::vector<BoneData> children;
};

void putBone(ByteWriter& w, const BoneData& b)
{
    w.i16(kBoneKind);
    w.i16(b.id);
    w.i16(b.flags);
    w.f32(b.length);
    w.f32(b.angle);
    for (uint16_t k : b.keys)
        w.u16(k);
    w.i16(static_cast<int16_t>(b.children.size()));
    for (const auto& c : b.children)
        putBone(w, c);
}

void putChildren(ByteWriter& w, const std::vector<BoneData>& children)
{
    w.i16(static_cast<int16_t>(children.size()));
    for (const auto& c : children)
        putBone(w, c);
}

std::vector<uint8_t> skeletonRecord(const std::string& name, uint8_t phases, const std::vector<BoneData>& children, int16_t kind = kSkeletonKind)
{
    ByteWriter w;
    w.i16(kind);
    const uint8_t reserved[4] = { 0xDE, 0xAD, 0xBE, 0xEF };
    w.bytes(reserved, 4);
    w.shortString(name, 7);
    w.i16(7);        // id
    w.i16(0x0022);  // flags: flipped, relative angle
    w.u8(phases);
    putChildren(w, children);
    return w.data();
}

// Two phases: an arm of two bones and a leg.
const std::vector<BoneData> kLimbs {
    { 1, 2, 140, 12.5f, { 0x1E07, 0x2005 }, { { 2, 3, 60, -30, { 0x0003, 0x7803 }, {} } } },
    { 3, 6, 100, 180, { 0x3C05, 0x3C05 }, {} },
};

std::vector<uint8_t> vertexRecord(int16_t flags, int controls)
{
    ByteWriter w;
    w.i32(-1234567);
    w.i32(89);
    w.i16(flags);
    w.i16(3);
    for (int k = 0; k < controls; ++k) {
        w.i32(1000 * (k + 1));
        w.i32(-7 * (k + 1));
    }
    return w.data();
}

std::vector<uint8_t> save(const std::function<void(Stream*)>& writer)
{
    MemoryStream s;
    writer(&s);
    return s.bytes();
}

enum class Record { Vertex, Bone, Skeleton, Motor, Robot };

struct Fixture {
    const char* name;
    Record kind;
    std::vector<uint8_t> bytes;
};

std::vector<Fixture> fixtures()
{
    ByteWriter bone;
    putBone(bone, kLimbs[0]);
    return {
        { "vertex without controls", Record::Vertex, vertexRecord(0, 0) },
        { "vertex with two controls", Record::Vertex, vertexRecord(kVertexTwoControls, 2) },
        { "vertex with three controls", Record::Vertex, vertexRecord(kVertexThreeControls, 3) },
        { "vertex with four controls", Record::Vertex, vertexRecord(kVertexFourControls, 4) },
        { "vertex, largest count wins, other bits kept", Record::Vertex, vertexRecord(static_cast<int16_t>(0xC000 | kVertexTwoControls | kVertexFourControls | kVertexRightAngles), 4) },
        { "bone with a child", Record::Bone, bone.data() },
        { "skeleton", Record::Skeleton, skeletonRecord("walkers", 2, kLimbs) },
        { "actor's skeleton", Record::Skeleton, skeletonRecord("pes", 2, kLimbs, 5) },
        { "skeleton without bones", Record::Skeleton, skeletonRecord("", 0, {}) },
        { "idle motor", Record::Motor, { 0, 0, 0 } },
        { "motor swinging", Record::Motor, { 45, 100, 7, 0xF6, 3, 0, 10 } },
        { "motor stretching", Record::Motor, { 0, 12, 64, 3, 50, 8, 0xFF } },
        { "motor doing both", Record::Motor, { 45, 100, 7, 0xF6, 3, 12, 64, 3, 50, 8, 0xFF } },
        { "robot of three bones", Record::Robot, { 'o', 0xAB, 0xCD, 0, 0, 3, 45, 100, 7, 0xF6, 3, 0, 0, 0, 12, 64, 3, 50, 8, 0xFE, 0, 0, 1 } },
    };
}

// Reads a record with its reader and writes it back with its writer.
std::vector<uint8_t> roundTrip(Record kind, Stream* in, BoneList& bones)
{
    tgobject shape;
    shape.Owner = &bones;
    switch (kind) {
    case Record::Vertex: {
        auto v = tvPoint::CreateFromStream(&shape, in);
        return save([&](Stream* out) { v->SaveToStream(out); });
    }
    case Record::Bone: {
        tskelet parent("p", &bones);
        parent.PhaseCountField = 2;
        auto b = tvect::CreateFromStream(&parent, in, &bones);
        return save([&](Stream* out) { b->SaveToStream(out); });
    }
    case Record::Skeleton: {
        auto s = tskelet::CreateFromStream(in, &bones);
        return save([&](Stream* out) { s->SaveToStream(out); });
    }
    case Record::Motor: {
        TMotor m;
        m.LoadFromStream(in);
        return save([&](Stream* out) { m.SaveToStream(out); });
    }
    case Record::Robot: {
        MemoryStream figure(skeletonRecord("r", 2, kLimbs));
        BoneList own;
        auto s = tskelet::CreateFromStream(&figure, &own);
        s->GetRobot()->LoadFromStream(in);
        return save([&](Stream* out) { s->GetRobot()->SaveToStream(out); });
    }
    }
    return {};
}

}

TEST(StoredForms, RoundTripByteForByte)
{
    for (const auto& f : fixtures()) {
        MemoryStream in(f.bytes);
        BoneList bones;
        EXPECT_EQ(roundTrip(f.kind, &in, bones), f.bytes) << f.name;
        EXPECT_EQ(in.Position(), static_cast<int64_t>(f.bytes.size())) << f.name;
    }
}

TEST(StoredForms, EveryCutGivesTheReadError)
{
    for (const auto& f : fixtures()) {
        for (size_t cut = 0; cut < f.bytes.size(); ++cut) {
            MemoryStream in(std::vector<uint8_t>(f.bytes.begin(), f.bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
            BoneList bones;
            try {
                roundTrip(f.kind, &in, bones);
                ADD_FAILURE() << f.name << " cut at " << cut << " read without an error";
            } catch (const ReadFailure& e) {
                EXPECT_NE(std::string(e.what()).find("Soubor je poškozen"), std::string::npos) << e.what();
                EXPECT_EQ(e.ReadError(), -2);
            }
            if (f.kind == Record::Skeleton) {
                EXPECT_TRUE(bones.empty()) << f.name << " cut at " << cut;
            }
        }
    }
}

TEST(StoredForms, VertexRecordLengthsAndControls)
{
    struct Case { int16_t flags; size_t size; int controls; };
    const Case cases[] = { { 0, 12, 0 }, { 8, 28, 2 }, { 256, 36, 3 }, { 512, 44, 4 }, { 8 | 256, 36, 3 }, { 32, 12, 0 } };
    for (const auto& c : cases) {
        auto bytes = vertexRecord(c.flags, c.controls);
        ASSERT_EQ(bytes.size(), c.size);
        MemoryStream in(bytes);
        auto v = tvPoint::CreateFromStream(nullptr, &in);
        EXPECT_EQ(v->ControlCount(), c.controls) << c.flags;
        for (int k = 0; k < 4; ++k) {
            const tvPoint* control = v->Controls[static_cast<size_t>(k)].get();
            ASSERT_EQ(control != nullptr, k < c.controls) << c.flags << " control " << k;
            if (control) {
                EXPECT_EQ(control->Y, 1000 * (k + 1));
                EXPECT_EQ(control->X, -7 * (k + 1));
                EXPECT_EQ(control->Bone, 3);  // the vertex's bone
                EXPECT_EQ(control->Flags, 0);
            }
        }
    }
    // Flags that ask for controls a vertex lacks still give a record that reads back.
    tvPoint bare(nullptr, nullptr, 1, 2);
    bare.Flags = kVertexTwoControls;
    auto bytes = save([&](Stream* out) { bare.SaveToStream(out); });
    EXPECT_EQ(bytes.size(), 28u);
    MemoryStream in(bytes);
    EXPECT_EQ(tvPoint::CreateFromStream(nullptr, &in)->ControlCount(), 2);
}

TEST(StoredForms, CompactFormsNarrowTheirCounts)
{
    MemoryStream in(vertexRecord(static_cast<int16_t>(0x0108), 3));
    auto v = tvPoint::CreateFromStream(nullptr, &in);
    auto compact = save([&](Stream* out) { v->SaveCompact(out); });
    ASSERT_EQ(compact.size(), 34u);
    EXPECT_EQ(compact[8], 0x08);  // the low byte of the flags
    EXPECT_EQ(compact[9], 3);

    MemoryStream figure(skeletonRecord("c", 2, kLimbs));
    BoneList bones;
    auto s = tskelet::CreateFromStream(&figure, &bones);
    compact = save([&](Stream* out) { s->SaveCompact(out); });
    // flags 2, phases 1, count 2, then each bone: flags 1, two floats, two
    // keys, count 1.
    EXPECT_EQ(compact.size(), 5u + 3 * 14);
    EXPECT_EQ(compact[3], 2);
    EXPECT_EQ(compact[4], 0);
    EXPECT_EQ(compact[5], 2);      // the arm's flags
    EXPECT_EQ(compact[18], 1);     // the arm's one child
}

TEST(StoredForms, SkeletonReaderFillsTheBoneListInPreOrder)
{
    MemoryStream in(skeletonRecord("walkers", 2, kLimbs));
    BoneList bones;
    auto s = tskelet::CreateFromStream(&in, &bones);
    ASSERT_EQ(bones.size(), 4u);
    EXPECT_EQ(bones[0], s.get());
    for (int16_t i = 1; i < 4; ++i)
        EXPECT_EQ(bones[static_cast<size_t>(i)]->Id, i);
    EXPECT_EQ(s->Name, "walkers");
    EXPECT_EQ(s->Id, 7);
    EXPECT_EQ(s->Signature(), "0121");
    auto* arm = static_cast<tvect*>(bones[1]);
    EXPECT_EQ(arm->Keys[1], 0x2005);
    EXPECT_EQ(arm->Root, s.get());
    EXPECT_EQ(arm->Owner, &bones);
    // The ends are computed as the bones come in; the root stays at the origin.
    EXPECT_EQ(s->Start, (TPoint3D {}));
    TPoint3D end = arm->EndPoint;
    arm->CalcEnd(end);
    EXPECT_EQ(arm->EndPoint, end);
}

TEST(StoredForms, NamesKeepSevenCharactersOnDisk)
{
    tskelet nine("ninechars", nullptr);
    EXPECT_EQ(nine.Name, "ninechar");
    auto bytes = save([&](Stream* out) { nine.SaveToStream(out); });
    EXPECT_EQ(bytes[6], 7);  // the length byte
    MemoryStream in(bytes);
    EXPECT_EQ(tskelet::CreateFromStream(&in, nullptr)->Name, "ninecha");

    // A length byte beyond the stored characters reads only those.
    for (uint8_t length : { 8, 255 }) {
        auto record = skeletonRecord("abcdefg", 0, {});
        record[6] = length;
        MemoryStream again(record);
        EXPECT_EQ(tskelet::CreateFromStream(&again, nullptr)->Name, "abcdefg") << int(length);
    }
}

TEST(StoredForms, PhaseCountDecidesTheKeysPerBone)
{
    struct Case { uint8_t stored; int keys; uint8_t written; };
    const Case cases[] = { { 0, 0, 0 }, { 9, 7, 7 }, { 200, 0, 0 } };
    for (const auto& c : cases) {
        BoneData b { 1, 2, 100, 90, std::vector<uint16_t>(static_cast<size_t>(c.keys), 0x1E05), {} };
        auto record = skeletonRecord("k", c.stored, { b });
        MemoryStream in(record);
        auto s = tskelet::CreateFromStream(&in, nullptr);
        EXPECT_EQ(in.Position(), static_cast<int64_t>(record.size())) << int(c.stored);
        EXPECT_EQ(s->PhaseCount(), c.keys) << int(c.stored);
        record[18] = c.written;
        EXPECT_EQ(save([&](Stream* out) { s->SaveToStream(out); }), record) << int(c.stored);
    }
}

TEST(StoredForms, CraftedTreesAreRejected)
{
    // A child count far beyond what the stream holds.
    {
        ByteWriter w;
        putBone(w, { 1, 2, 10, 0, {}, {} });
        auto record = skeletonRecord("x", 0, {});
        record.pop_back();
        record.pop_back();
        ByteWriter tail;
        tail.i16(32767);
        tail.bytes(w.data().data(), w.size());
        record.insert(record.end(), tail.data().begin(), tail.data().end());
        MemoryStream in(record);
        BoneList bones;
        EXPECT_THROW(tskelet::CreateFromStream(&in, &bones), ReadFailure);
        EXPECT_TRUE(bones.empty());
    }
    // Chains: as deep as the limit loads, one more does not.
    for (int32_t depth : { kMaxBoneDepth, kMaxBoneDepth + 1 }) {
        ByteWriter w;
        for (int32_t i = 0; i < depth; ++i) {
            w.i16(kBoneKind);
            w.i16(static_cast<int16_t>(i + 1));
            w.i16(2);
            w.f32(10);
            w.f32(5);
            w.i16(i + 1 < depth ? 1 : 0);
        }
        auto record = skeletonRecord("deep", 0, {});
        record.pop_back();
        record.pop_back();
        ByteWriter head;
        head.i16(1);
        record.insert(record.end(), head.data().begin(), head.data().end());
        record.insert(record.end(), w.data().begin(), w.data().end());
        MemoryStream in(record);
        BoneList bones;
        if (depth <= kMaxBoneDepth) {
            auto s = tskelet::CreateFromStream(&in, &bones);
            EXPECT_EQ(bones.size(), static_cast<size_t>(depth) + 1);
        } else {
            EXPECT_THROW(tskelet::CreateFromStream(&in, &bones), ReadFailure);
            EXPECT_TRUE(bones.empty());
        }
    }
    // Bone counts: as many as the list may hold load, one more does not.
    for (int32_t count : { kMaxBones, kMaxBones + 1 }) {
        std::vector<BoneData> flat(static_cast<size_t>(count), BoneData { 1, 2, 10, 0, {}, {} });
        MemoryStream in(skeletonRecord("many", 0, flat));
        BoneList bones;
        if (count <= kMaxBones) {
            EXPECT_EQ(tskelet::CreateFromStream(&in, &bones)->CountChildren(), count);
        } else {
            EXPECT_THROW(tskelet::CreateFromStream(&in, &bones), ReadFailure);
        }
    }
}

TEST(StoredForms, BoneLengthsBeyondTheCoordinatesAreRefused)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Where a bone of the length read ends along the x axis, pointing left
    // (the skeleton is stored flipped): wrapped in 32 bits as the stored
    // positions are.
    auto wrapped = [](double reach) { return static_cast<int32_t>(static_cast<uint32_t>(std::llround(-reach))); };
    struct Case {
        float length;
        bool read;
    };
    const Case cases[] = {
        { 0, true },
        { 5100, true },
        { -2540, true },
        { kMaxBoneLength, true },
        { -kMaxBoneLength, true },
        { std::nextafter(kMaxBoneLength, inf), false },
        { -1.7e38f, false },
        { inf, false },
        { -inf, false },
        { std::numeric_limits<float>::quiet_NaN(), false },
    };
    for (const Case& c : cases) {
        // A bone at right angles to the end of a first one.
        MemoryStream in(skeletonRecord("long", 0, { { 1, 2, 100, 0, {}, { { 2, 2, c.length, 90, {}, {} } } } }));
        BoneList bones;
        if (c.read) {
            auto s = tskelet::CreateFromStream(&in, &bones);
            ASSERT_EQ(bones.size(), 3u);
            auto* bone = static_cast<tvect*>(bones[2]);
            EXPECT_EQ(bone->EndPoint.X, wrapped(c.length)) << c.length;
            EXPECT_EQ(bone->EndPoint.Y, -100) << c.length;
            // The largest size stretches it furthest.
            s->Size = 255;
            s->RunMotors(0);
            EXPECT_EQ(bone->EndPoint.X, wrapped(static_cast<double>(c.length) * 255 / 50)) << c.length;
        } else {
            try {
                tskelet::CreateFromStream(&in, &bones);
                ADD_FAILURE() << c.length << " read without an error";
            } catch (const ReadFailure& e) {
                EXPECT_EQ(e.record(), "tvect");
                EXPECT_EQ(e.field(), "Length");
                EXPECT_EQ(e.ReadError(), -2);
            }
            EXPECT_TRUE(bones.empty());
        }
    }
}

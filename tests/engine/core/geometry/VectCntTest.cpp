#include "engine/core/geometry/VectCnst.h"

#include <gtest/gtest.h>

using namespace engine;
using platform::MemoryStream;

TEST(PackedPoint, RoundTripKeepsTenthsAndLow16BitsOfDepth)
{
    MemoryStream s;
    WritePoint3D(&s, { 1234, -1239, 70000 });
    EXPECT_EQ(s.bytes(), (std::vector<uint8_t> { 123, 0, 0x85, 0xFF, 0x70, 0x11 }));
    s.SetPosition(0);
    TPoint3D p;
    EXPECT_TRUE(ReadPoint3D(&s, p));
    EXPECT_EQ(p, (TPoint3D { 1230, -1230, 4464 }));

    MemoryStream shortStream(std::vector<uint8_t> { 5, 0, 6, 0, 7 });
    TPoint3D q { 1, 2, 3 };
    EXPECT_FALSE(ReadPoint3D(&shortStream, q));
    EXPECT_EQ(q, (TPoint3D { 50, 60, 3 }));
}

TEST(CameraRecords, ByteExactRoundTripAndComparison)
{
    TCameraPart c { -5, -1000, 500, 200, 7, -8 };
    TAtmospherePart a;
    a.AtmColor = 0x12345678;
    a.Reserved1[1] = 9;
    a.AtmMode = 128;
    a.AtmAmount = 40;
    a.Reserved2[0] = 3;
    platform::ByteWriter w;
    WriteCameraPart(w, c);
    WriteAtmospherePart(w, a);
    ASSERT_EQ(w.size(), 24u);
    EXPECT_EQ(w.data()[0], 0xFB);
    EXPECT_EQ(w.data()[12], 0x78);
    platform::ByteCursor r(w.data(), "camera");
    EXPECT_EQ(ReadCameraPart(r), c);
    TAtmospherePart back = ReadAtmospherePart(r);
    EXPECT_EQ(back.Reserved1[1], 9);
    EXPECT_EQ(back.Reserved2[0], 3);
    EXPECT_TRUE(SameAtmosphere(back, a));

    TAtmospherePart other = a;
    other.Reserved1[0] = 1;
    other.Reserved2[1] = 1;
    EXPECT_TRUE(SameAtmosphere(other, a));
    other.AtmAmount = 41;
    EXPECT_FALSE(SameAtmosphere(other, a));
}

TEST(Interpolation, AnglesColoursAndIntegers)
{
    struct AngleCase { int32_t step, steps; double from, to, expected; };
    const AngleCase angles[] = {
        { 10, 20, 350, 10, 0 }, { 10, 20, 10, 350, 0 }, { 1, 2, 358, 361, -0.5 }, { 1, 2, 0, 90, 45 }, { 5, 10, 30, 30, 30 },
    };
    for (const auto& c : angles)
        EXPECT_DOUBLE_EQ(LerpAngle(c.step, c.steps, c.from, c.to), c.expected) << c.from << "->" << c.to;
    EXPECT_EQ(LerpColor(0x01000000, 0x02FFFFFF, 1, 2), 0x027F7F7Fu);
    EXPECT_EQ(LerpInt(-10, 10, 1, 4), -5);
    EXPECT_EQ(LerpInt(0, -7, 1, 2), -3);
    EXPECT_EQ(LerpByte(250, 10, 1, 2), 130);
    EXPECT_DOUBLE_EQ(LerpFloat(1, 4, 0, 2), 0.5);
}

TEST(NearSegment, ZeroLengthSegmentAcceptsAsymmetricBox)
{
    TPoint a { 100, 100 };
    for (int dx = -8; dx <= 8; ++dx)
        for (int dy = -8; dy <= 8; ++dy) {
            bool expected = std::abs(dx) <= 5 && dy >= -6 && dy <= 5;
            EXPECT_EQ(NearSegment({ 100 + dx, 100 + dy }, a, a), expected) << dx << "," << dy;
        }
    EXPECT_FALSE(NearSegment({ 50, 56 }, { 0, 0 }, { 100, 100 }));
    EXPECT_TRUE(NearSegment({ 50, 55 }, { 0, 0 }, { 100, 100 }));
    EXPECT_TRUE(NearSegment({ 50, 3 }, { 0, 0 }, { 100, 0 }));
}

TEST(Flags, LockGuardsEverythingButItself)
{
    int16_t flags = static_cast<int16_t>(0x8000 | 0x4);
    EXPECT_TRUE(SetFlag(flags, 0x4, false));  // locked: unchanged, reports the bit
    EXPECT_EQ(flags & 0x4, 0x4);
    EXPECT_FALSE(SetFlag(flags, 0x8, true));
    EXPECT_EQ(flags & 0x8, 0);
    EXPECT_FALSE(SetFlag(flags, 0x8000, false));  // unlocking works
    EXPECT_TRUE(SetFlag(flags, 0x8, true));
    EXPECT_EQ(flags, 0xC);
}

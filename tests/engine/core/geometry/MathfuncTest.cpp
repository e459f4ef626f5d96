#include "engine/core/geometry/Mathfunc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace engine;

TEST(Mathfunc, MulDive64TruncatesAndIsDefinedEverywhere)
{
    struct Case { int32_t a, b, c, expected; };
    const Case cases[] = {
        { 7, 2, 7, 2 }, { -7, 1, 2, -3 }, { 7, -1, 2, -3 }, { 100000, 100000, 100000, 100000 },
        { 5, 5, 0, 0 },                                                  // zero divisor
        { 0x7FFFFFFF, 4, 1, std::numeric_limits<int32_t>::max() },      // saturated
        { std::numeric_limits<int32_t>::min(), -1, 1, std::numeric_limits<int32_t>::max() },
        { std::numeric_limits<int32_t>::min(), 4, 1, std::numeric_limits<int32_t>::min() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv64(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Mathfunc, VectorAngleFollowsBoneConvention)
{
    struct Case { double dx, dy, angle; };
    const Case cases[] = { { 0, 1, 0 }, { -1, 0, 90 }, { 0, -1, 180 }, { 1, 0, 270 }, { 0, 0, 0 }, { -1, 1, 45 }, { 1, 1, 315 } };
    for (const auto& c : cases)
        EXPECT_NEAR(VectorAngle(c.dx, c.dy), c.angle, 1e-9) << c.dx << "," << c.dy;
}

TEST(Mathfunc, SineTableTiesAndWrapping)
{
    EXPECT_EQ(SinTable.size(), 3601u);
    EXPECT_EQ(SinTable[900], 32767);
    EXPECT_EQ(SinTable[2700], -32767);
    // Exact halves go to the even neighbour.
    for (int i : { 300, 1500 })
        EXPECT_EQ(SinTable[i], 16384) << i;
    for (int i : { 2100, 3300 })
        EXPECT_EQ(SinTable[i], -16384) << i;
    EXPECT_EQ(SinTable[450], 23170);  // 32767 / sqrt 2 = 23169.77
    struct Case { int32_t tenths, sin; };
    const Case cases[] = { { 3600, 0 }, { -10, SinTable[3590] }, { 3610, SinTable[10] }, { -7200, 0 }, { 900, 32767 } };
    for (const auto& c : cases)
        EXPECT_EQ(SinTenths(c.tenths), c.sin) << c.tenths;
    EXPECT_EQ(CosTenths(0), 32767);
    EXPECT_EQ(CosTenths(-900), SinTable[1800]);
    EXPECT_EQ(CosTenths(1800), -32767);
}

TEST(Mathfunc, DistancesAndRectangles)
{
    EXPECT_DOUBLE_EQ(PointDistance(0, 0, 3, 4), 5);
    EXPECT_EQ(PointDistance(7, 7, 7, 7), 0);
    // Left of the directed line in a y-up frame is positive.
    EXPECT_DOUBLE_EQ(LineDistance(0, 5, 0, 0, 10, 0), 5);
    EXPECT_DOUBLE_EQ(LineDistance(0, -5, 0, 0, 10, 0), -5);
    EXPECT_DOUBLE_EQ(LineDistance(3, 4, 0, 0, 0, 0), 5);

    TRect r = OrderRect({ 10, 20, 0, 5 });
    EXPECT_EQ(r, (TRect { 0, 5, 10, 20 }));
    ExtendBounds(r, { -3, 30 });
    EXPECT_EQ(r, (TRect { -3, 5, 10, 30 }));

    auto k = BoxCorners({ 10, 10 }, { 12, 10 }, { 10, 15 });
    EXPECT_EQ(k[0], (TPoint { 12, 15 }));
    EXPECT_EQ(k[1], (TPoint { 8, 15 }));
    EXPECT_EQ(k[2], (TPoint { 8, 5 }));
    EXPECT_EQ(k[3], (TPoint { 12, 5 }));

    EXPECT_EQ(LerpPoint({ 0, 0 }, { 3, -3 }, 0.5), (TPoint { 2, -2 }));  // 1.5 and -1.5 to even

    double x = 2, y = 1;
    RotatePoint(x, y, DegToRad(90), 1, 1, 2);
    EXPECT_NEAR(x, 1, 1e-12);
    EXPECT_NEAR(y, -1, 1e-12);
}

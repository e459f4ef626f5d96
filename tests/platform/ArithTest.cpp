#include "platform/arith/Arith.h"
#include "platform/random/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

using namespace platform;

TEST(Arith, RoundHalvesToEven)
{
    struct Case { double x; int32_t expected; };
    const Case cases[] = { { 0.5, 0 }, { 1.5, 2 }, { 2.5, 2 }, { -0.5, 0 }, { -1.5, -2 }, { -2.5, -2 }, { 2.4999, 2 },
        { 1e20, std::numeric_limits<int32_t>::max() }, { -1e20, std::numeric_limits<int32_t>::min() }, { NAN, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(Round(c.x), c.expected) << c.x;
}

// Near 2^52 a double has no fraction left; past it every double is whole.
TEST(Arith, Round64HalvesToEvenUpToTheWidestValues)
{
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
    struct Case { double x; int64_t expected; };
    const Case cases[] = {
        { 4503599627370495.5, 4503599627370496 }, { -4503599627370495.5, -4503599627370496 },
        { 4503599627370494.5, 4503599627370494 }, { 4503599627370497.0, 4503599627370497 },
        { 9007199254740993.0, 9007199254740992 }, { -0.4, 0 }, { 3e9 + 0.5, 3000000000 },
        { 1e300, kMax }, { -1e300, kMin }, { INFINITY, kMax }, { -INFINITY, kMin }, { NAN, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Round64(c.x), c.expected) << c.x;
}

TEST(Arith, WinMulDivRoundsHalfAwayFromZero)
{
    struct Case { int32_t a, b, c, expected; };
    const Case cases[] = {
        { -7, 1, 2, -4 }, { 7, 1, 2, 4 }, { 7, 2, 7, 2 }, { 5, 1, -2, -3 }, { -5, -1, 2, 3 },
        { 1, 1, 3, 0 }, { 2, 1, 3, 1 },
        { 5, 5, 0, -1 },                                 // zero divisor
        { 0x7FFFFFFF, 4, 2, -1 },                        // result past 32 bits
        { std::numeric_limits<int32_t>::min(), 1, 1, std::numeric_limits<int32_t>::min() },
        { 100000, 100000, 100000, 100000 },              // 64-bit intermediate
    };
    for (const auto& c : cases)
        EXPECT_EQ(WinMulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Random, SameSequenceEveryRun)
{
    SetRandSeed(0);
    // x1 = 1, x2 = 134775814, x3 = 134775814 * 134775813 + 1 mod 2^32.
    EXPECT_EQ(Random(100), 0);
    EXPECT_EQ(RandSeed(), 1u);
    int32_t second = Random(1000);
    EXPECT_EQ(second, static_cast<int32_t>((uint64_t(134775814u) * 1000u) >> 32));
    uint32_t expectedThird = 134775814u * 134775813u + 1u;
    Random(1);
    EXPECT_EQ(RandSeed(), expectedThird);
    EXPECT_EQ(Random(0), 0);
    SetRandSeed(0);
    EXPECT_DOUBLE_EQ(RandomFloat(), 1.0 / 4294967296.0);
}

TEST(Random, EachThreadDrawsItsOwnSequenceFromTheStart)
{
    const auto draws = [] {
        std::vector<int32_t> out;
        for (int i = 0; i < 50; ++i)
            out.push_back(Random(1000));
        return out;
    };
    SetRandSeed(0);
    const std::vector<int32_t> alone = draws();
    SetRandSeed(12345);
    std::vector<int32_t> first, second;
    std::thread a([&] { first = draws(); });
    std::thread b([&] { second = draws(); });
    a.join();
    b.join();
    EXPECT_EQ(first, alone);
    EXPECT_EQ(second, alone);
    EXPECT_EQ(RandSeed(), 12345u) << "the workers leave this thread's generator be";
}

#include "engine/core/cassette/ZOTACounter.h"
#include "platform/clock/Clock.h"

#include <gtest/gtest.h>

using engine::TZOTACounter;

namespace {

class CounterTest : public ::testing::Test {
protected:
    void SetUp() override { platform::setClock(&clock); }
    void TearDown() override { platform::setClock(nullptr); }
    platform::ManualClock clock;
};

}

TEST_F(CounterTest, CountsTenMillisecondUnitsOnlyWhileRunning)
{
    TZOTACounter c;
    clock.advanceMs(500);
    EXPECT_EQ(c.Position(), 0u) << "a new clock stands still";

    c.Start(10);
    clock.advanceUs(1'009'999);
    EXPECT_EQ(c.Position(), 100u) << "whole units only";
    c.Stop();
    clock.advanceMs(60'000);
    EXPECT_EQ(c.Position(), 100u) << "stopped, the position holds";

    c.Start(10);
    clock.advanceMs(200);
    EXPECT_EQ(c.Position(), 120u) << "a restart goes on from the held position";
}

TEST_F(CounterTest, PositionAndDivisorChangesKeepItContinuous)
{
    TZOTACounter c;
    c.Start(10);
    clock.advanceMs(1000);
    c.SetPosition(7);
    clock.advanceMs(30);
    EXPECT_EQ(c.Position(), 10u) << "written while running, it counts on from the written value";

    c.SetDivisor(20);
    EXPECT_EQ(c.Position(), 10u);
    clock.advanceMs(400);
    EXPECT_EQ(c.Position(), 30u) << "a new divisor changes only the rate";
    EXPECT_EQ(c.Divisor(), 20u);

    c.Reset();
    clock.advanceMs(100);
    EXPECT_EQ(c.Position(), 5u) << "a reset clock keeps running";

    c.Stop();
    c.SetPosition(42);
    c.SetDivisor(10);
    clock.advanceMs(100);
    EXPECT_EQ(c.Position(), 42u) << "stopped, neither write starts it";
    c.Start(10);
    clock.advanceMs(100);
    EXPECT_EQ(c.Position(), 52u);
}

TEST_F(CounterTest, DivisorZeroNeverRuns)
{
    TZOTACounter c;
    c.SetPosition(3);
    c.Start(0);
    clock.advanceMs(1000);
    EXPECT_EQ(c.Position(), 3u);

    c.Start(10);
    clock.advanceMs(100);
    c.SetDivisor(0);
    clock.advanceMs(1000);
    EXPECT_EQ(c.Position(), 13u) << "switching to divisor 0 stops it where it was";
}

TEST_F(CounterTest, LongRunsDoNotWrap)
{
    TZOTACounter c;
    c.Start(10);
    clock.advanceMs(2LL * 3600 * 1000); // 7.2e9 counter ticks: past 32 bits
    EXPECT_EQ(c.Position(), 720'000u);
    clock.advanceMs(60LL * 24 * 3600 * 1000); // past 2^32 ms
    EXPECT_EQ(c.Position(), 720'000u + 518'400'000u) << "the clock never goes back while it runs";
}

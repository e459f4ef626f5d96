#include "engine/core/timing/ZoNewTimer.h"

#include "platform/clock/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace engine;

namespace {

TEST(ZoNewPacer, CorrectsTheNextSleepByAnEighthOfTheError)
{
    struct Case {
        const char* name;
        int64_t tickAt;  // 10-us units after the start; the tick is due at 1000
        int64_t sleep;
        bool sleeps;
    };
    const Case cases[] = {
        { "on time", 1000, 1000, true },
        { "3 ms late", 1300, 1000 - 300 / 8, true },
        { "2 ms early", 800, 1000 + 200 / 8, true },
        { "72 ms late: just 1 ms", 1000 + 7200, 100, true },
        { "80 ms late: below the floor, no sleep", 1000 + 8000, TZoNewPacer::kFloor, false },
        { "a second late", 101000, TZoNewPacer::kFloor, false },
    };
    for (const Case& c : cases) {
        TZoNewPacer pacer(1000, 0);
        pacer.Tick(c.tickAt);
        EXPECT_EQ(pacer.SleepTime(), c.sleep) << c.name;
        EXPECT_EQ(pacer.Sleeps(), c.sleeps) << c.name;
    }
}

TEST(ZoNewPacer, ExpectsTheNextTickOneIntervalAfterTheLastOne)
{
    TZoNewPacer pacer(1000, 0);
    pacer.Tick(1400);  // late by 400: the next sleep is 950
    EXPECT_EQ(pacer.SleepTime(), 950);
    pacer.Tick(1400 + 950);  // due at 2400, came 50 early: 950 + 6
    EXPECT_EQ(pacer.SleepTime(), 956);
    // The floor does not stick: an on-time tick after it sleeps again.
    pacer.Tick(100000);
    EXPECT_FALSE(pacer.Sleeps());
    pacer.Tick(100000 + 1000);
    EXPECT_TRUE(pacer.Sleeps());
}

// The counter's thread on a clock that moves by what it sleeps (plus an
// extra delay once), and that holds once it reaches EndMs.
class NewTimerOnClock : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setClock(&clock);
        timer.Sleep = [this](int64_t units, const std::atomic<bool>& stop) {
            sleeps.push_back(units);
            if (clock.counter() + units * 10 > endUs) {
                holding = true;
                while (!stop)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return;
            }
            clock.advanceUs(units * 10 + std::exchange(lateUs, 0));
        };
    }
    void TearDown() override
    {
        timer.Stop();
        platform::setClock(nullptr);
    }
    // Runs the counter until the clock stands still at endUs.
    void runTo(int64_t us)
    {
        endUs = us;
        holding = false;
        timer.Start(10);
        for (int i = 0; i < 60000 && !holding; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        timer.Stop();
    }

    platform::ManualClock clock;
    TZoNewTimer timer;
    std::vector<int64_t> sleeps;
    int64_t endUs = 0;
    int64_t lateUs = 0;
    // The counter's thread has reached endUs and waits for Stop.
    std::atomic<bool> holding { false };
};

TEST_F(NewTimerOnClock, TicksAHundredTimesASecondAtTenMilliseconds)
{
    runTo(1000000);
    EXPECT_EQ(timer.GetCount(), 100);
    EXPECT_EQ(clock.counter(), 1000000);
    // The count holds after Stop; Reset and SetCount set it.
    timer.Reset();
    EXPECT_EQ(timer.GetCount(), 0);
    timer.SetCount(7);
    EXPECT_EQ(timer.GetCount(), 7);
}

TEST_F(NewTimerOnClock, ALateTickShortensTheNextSleep)
{
    lateUs = 4000;  // the first sleep comes 4 ms late
    runTo(100000);
    ASSERT_GE(sleeps.size(), 3u);
    EXPECT_EQ(sleeps[0], 1000);
    EXPECT_EQ(sleeps[1], 1000 - 400 / 8);
    // The late tick moved the expected time on: the next came 0.5 ms early.
    EXPECT_EQ(sleeps[2], 950 + 50 / 8);
}

TEST_F(NewTimerOnClock, StartCountsFromZeroAndStopJoins)
{
    runTo(50000);
    EXPECT_EQ(timer.GetCount(), 5);
    EXPECT_FALSE(timer.Running());
    runTo(100000);  // a fresh start counts the next 50 ms from 0
    EXPECT_EQ(timer.GetCount(), 5);
}

TEST(NewTimer, RealClockTicksAndStopsPromptly)
{
    TZoNewTimer timer;
    timer.Start(1);
    while (timer.GetCount() < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    timer.Stop();
    const int32_t count = timer.GetCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(timer.GetCount(), count);
}

}

#include "engine/core/timing/zotatimer.h"
#include "platform/app/Activation.h"
#include "platform/app/IdleSlot.h"
#include "platform/clock/Clock.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace engine;

namespace {

// Idle passes are run by hand on a clock that moves only when told; the
// application starts active.
class TimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setClock(&clock);
        platform::setApplicationActive(true);
    }
    void TearDown() override
    {
        platform::clearIdleHandler();
        platform::setApplicationActive(true);
        platform::setClock(nullptr);
    }

    // Advances the clock and runs one idle pass.
    void passAfter(int64_t ms)
    {
        clock.advanceMs(ms);
        platform::runIdlePass();
    }

    platform::ManualClock clock;
};

// Records who fired and with what lag.
struct FireLog {
    std::vector<std::string> entries;
    void attach(TZOTATimer& t, const std::string& name)
    {
        t.OnTimer = [this, name](TZOTATimer*, int32_t lag) { entries.push_back(name + std::to_string(lag)); };
    }
    std::vector<std::string> take() { return std::exchange(entries, {}); }
};

using Log = std::vector<std::string>;

}

TEST_F(TimerTest, ReportsTheIntervalsThatPassedAndArmsTheNextPass)
{
    struct Pass {
        int64_t after;   // ms since the previous pass
        int32_t lag;     // 0: no call
        int delay;       // the next pass is armed for
    };
    struct Case {
        const char* name;
        uint32_t interval;
        int64_t clockStart; // 0: wherever the clock stands
        std::vector<Pass> passes;
    };
    const Case cases[] = {
        { "fires at the first pass 10 ms on", 10, 0, { { 4, 0, 6 }, { 5, 0, 1 }, { 3, 1, 10 } } },
        { "a stall is reported as lag", 10, 0, { { 35, 3, 10 } } },
        { "no remainder is carried over", 10, 0, { { 25, 2, 10 }, { 5, 0, 5 }, { 5, 1, 10 } } },
        { "999 ms of 1000 is not yet", 1000, 0, { { 999, 0, 1 }, { 1, 1, 1000 } } },
        { "interval 0 fires on every pass", 0, 0, { { 0, 1, 1 }, { 0, 1, 1 }, { 7, 7, 1 }, { 1, 1, 1 } } },
        { "the clock wraps between passes", 10, 0xFFFFFFFFLL - 4, { { 4, 0, 6 }, { 8, 1, 10 }, { 30, 3, 10 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.clockStart)
            clock.advanceMs(c.clockStart - clock.milliseconds());
        TZoTimer t;
        FireLog log;
        log.attach(t, "");
        t.SetInterval(c.interval);
        t.Loaded();
        for (const Pass& p : c.passes) {
            passAfter(p.after);
            EXPECT_EQ(log.take(), p.lag ? Log { std::to_string(p.lag) } : Log {}) << "after " << p.after;
            EXPECT_EQ(platform::idlePassDelay(), p.delay) << "after " << p.after;
        }
    }
}

TEST_F(TimerTest, TimeSpentInTheHandlerCountsTowardTheNextInterval)
{
    TZoTimer t;
    t.SetInterval(10);
    int64_t busy = 0;
    t.OnTimer = [&](TZOTATimer*, int32_t) { clock.advanceMs(busy); };
    t.Loaded();
    busy = 3;
    passAfter(10);
    EXPECT_EQ(platform::idlePassDelay(), 7);
    busy = 15;
    passAfter(7);
    EXPECT_EQ(platform::idlePassDelay(), 0);
}

TEST_F(TimerTest, FrameRateIsMeasuredOverWindowsOfASecond)
{
    struct Case {
        int calls;
        int64_t window;
        int32_t rate;
    };
    const Case cases[] = {
        { 33, 1010, 33 },
        { 5, 2000, 2 }, // 2.5 rounds to even
        { 7, 2000, 4 }, // 3.5 rounds to even
        { 3, 999, 0 },  // the window is not complete yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.calls) + " calls in " + std::to_string(c.window) + " ms");
        TZoTimer t;
        t.SetInterval(0);
        t.Loaded();
        for (int i = 1; i < c.calls; ++i)
            passAfter(1);
        passAfter(c.window - (c.calls - 1));
        EXPECT_EQ(t.FrameRate(), c.rate);
    }
}

TEST_F(TimerTest, StartsWhenLoadedOrEnabledAndTellsOnEnable)
{
    std::vector<bool> told;
    {
        TZoTimer t;
        t.OnEnable = [&](TZOTATimer*, bool en) { told.push_back(en); };
        EXPECT_FALSE(platform::hasIdleHandler()) << "a new timer waits for its form";
        t.Loading();
        t.SetEnabled(false);
        t.Loaded();
        EXPECT_EQ(told, std::vector<bool> { false }) << "OnEnable fires while loading";
        EXPECT_FALSE(platform::hasIdleHandler()) << "a form that stores Enabled off does not start it";

        t.SetEnabled(true);
        EXPECT_TRUE(platform::hasIdleHandler());
        t.SetEnabled(true);
        EXPECT_EQ(told, (std::vector<bool> { false, true })) << "no event for an unchanged value";
    }
    EXPECT_FALSE(platform::hasIdleHandler()) << "destruction stops the timer";
}

TEST_F(TimerTest, OneIdleHandlerIsSharedByAllTimers)
{
    platform::setApplicationActive(false);
    TZoTimer a, b;
    FireLog log;
    log.attach(a, "A");
    log.attach(b, "B");
    a.SetInterval(0);
    b.SetInterval(0);
    a.Loaded();
    b.Loaded();
    EXPECT_FALSE(platform::hasIdleHandler()) << "ActiveOnly timers wait for activation";

    platform::setApplicationActive(true);
    passAfter(1);
    passAfter(1);
    EXPECT_EQ(log.take(), (Log { "B1", "B1" })) << "the timer created last resumes last and drives";

    a.SetEnabled(false);
    passAfter(1);
    EXPECT_EQ(log.take(), Log {}) << "stopping either timer leaves none running";

    platform::setApplicationActive(false);
    platform::setApplicationActive(true);
    passAfter(1);
    EXPECT_EQ(log.take(), Log { "B1" }) << "the next activation resumes the initialized timer";

    a.SetEnabled(true);
    passAfter(1);
    EXPECT_EQ(log.take(), Log { "A1" }) << "starting a timer takes the handler over";
}

TEST_F(TimerTest, ActiveOnlyTimersPauseWhileInactive)
{
    TZoTimer keeps, pauses;
    FireLog log;
    log.attach(keeps, "K");
    log.attach(pauses, "P");
    std::vector<std::string> events;
    for (auto [t, name] : { std::pair { &keeps, "K" }, std::pair { &pauses, "P" } }) {
        t->SetInterval(10);
        t->OnActivate = [&events, name = std::string(name)](TZOTATimer*) { events.push_back(name + "+"); };
        t->OnDeactivate = [&events, name = std::string(name)](TZOTATimer*) { events.push_back(name + "-"); };
    }
    keeps.SetActiveOnly(false);
    keeps.Loaded();
    pauses.SetEnabled(false);

    platform::setApplicationActive(false);
    passAfter(10);
    EXPECT_EQ(log.take(), Log { "K1" }) << "a timer without ActiveOnly runs on while inactive";

    keeps.SetActiveOnly(true);
    passAfter(10);
    EXPECT_EQ(log.take(), Log {}) << "switching ActiveOnly on while inactive pauses it";

    platform::setApplicationActive(true);
    passAfter(10);
    EXPECT_EQ(log.take(), Log { "K1" }) << "time spent paused is not reported as lag";
    EXPECT_EQ(events, (Log { "K-", "P-", "K+", "P+" })) << "every timer hears of the change, in creation order";
}

TEST_F(TimerTest, HandlerMayDestroyItsTimer)
{
    auto t = std::make_unique<TZoTimer>();
    t->SetInterval(5);
    t->OnTimer = [&](TZOTATimer*, int32_t) { t.reset(); };
    t->Loaded();
    passAfter(5);
    EXPECT_EQ(t, nullptr);
    EXPECT_FALSE(platform::hasIdleHandler());
}

TEST_F(TimerTest, EventLoopRunsThePassesAsTheClockMoves)
{
    TZoTimer t;
    t.SetInterval(0);
    std::vector<int32_t> lags;
    t.OnTimer = [&](TZOTATimer*, int32_t lag) { lags.push_back(lag); };
    t.Loaded();
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return !lags.empty(); }));
    EXPECT_EQ(lags, std::vector<int32_t> { 1 }) << "the first pass comes at once";

    testsupport::processEventsFor(30);
    EXPECT_EQ(lags.size(), 1u) << "while the clock stands still, interval 0 makes no pass";
    clock.advanceMs(3);
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return lags.size() == 2; }));
    EXPECT_EQ(lags.back(), 3);

    t.SetInterval(5);
    clock.advanceMs(1);
    ASSERT_TRUE(testsupport::processEventsUntil([] { return platform::idlePassDelay() == 4; }));
    clock.advanceMs(4);
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return lags.size() == 3; }));
    EXPECT_EQ(lags, (std::vector<int32_t> { 1, 3, 1 }));
}

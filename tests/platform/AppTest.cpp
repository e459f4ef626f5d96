#include "platform/app/Activation.h"
#include "platform/app/HeapPrefault.h"
#include "platform/app/IdleSlot.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace platform;

namespace {

class IdleSlotTest : public ::testing::Test {
protected:
    void TearDown() override { clearIdleHandler(); }
};

}

TEST_F(IdleSlotTest, EachPassArmsTheDelayItsHandlerAsks)
{
    uint32_t answer = 40;
    int passes = 0;
    setIdleHandler([&] { ++passes; return answer; });
    EXPECT_TRUE(hasIdleHandler());
    EXPECT_EQ(idlePassDelay(), 0) << "a new handler gets its first pass at once";

    runIdlePass();
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(idlePassDelay(), 40);
    answer = 3;
    runIdlePass();
    EXPECT_EQ(idlePassDelay(), 3);

    clearIdleHandler();
    EXPECT_FALSE(hasIdleHandler());
    EXPECT_EQ(idlePassDelay(), -1);
    runIdlePass();
    EXPECT_EQ(passes, 2);
}

TEST_F(IdleSlotTest, HandlerThatReplacesOrClearsTheSlotKeepsThatChange)
{
    std::vector<std::string> log;
    setIdleHandler([&] {
        log.push_back("first");
        setIdleHandler([&] { log.push_back("second"); return 7u; });
        return 500u;
    });
    runIdlePass();
    EXPECT_EQ(idlePassDelay(), 0) << "the replacing handler's first pass, not the old handler's answer";
    runIdlePass();
    EXPECT_EQ(log, (std::vector<std::string> { "first", "second" }));
    EXPECT_EQ(idlePassDelay(), 7);

    setIdleHandler([] {
        clearIdleHandler();
        return 0u;
    });
    runIdlePass();
    EXPECT_FALSE(hasIdleHandler());
    EXPECT_EQ(idlePassDelay(), -1);
}

TEST_F(IdleSlotTest, EventLoopRunsThePasses)
{
    int passes = 0;
    setIdleHandler([&] { ++passes; return 1u; });
    EXPECT_TRUE(testsupport::processEventsUntil([&] { return passes >= 3; }));

    clearIdleHandler();
    const int stoppedAt = passes;
    testsupport::processEventsFor(20);
    EXPECT_EQ(passes, stoppedAt) << "a cleared slot makes no more passes";
}

TEST(Activation, HooksRunInOrderOnChangesOnly)
{
    setApplicationActive(true);
    std::vector<std::string> log;
    int b = 0;
    const int a = addActivationHook([&](bool on) {
        log.push_back(std::string("a") + (on ? "+" : "-"));
        removeActivationHook(b);
    });
    b = addActivationHook([&](bool on) { log.push_back(std::string("b") + (on ? "+" : "-")); });
    const int c = addActivationHook([&](bool on) { log.push_back(std::string("c") + (on ? "+" : "-")); });

    setApplicationActive(true);
    EXPECT_TRUE(log.empty()) << "no change, no call";
    setApplicationActive(false);
    EXPECT_FALSE(applicationActive());
    setApplicationActive(true);
    EXPECT_EQ(log, (std::vector<std::string> { "a-", "c-", "a+", "c+" })) << "b was removed by a during the change";

    removeActivationHook(a);
    removeActivationHook(c);
}

TEST(HeapPrefault, MemoryWrittenWhileItIsFaultedInKeepsItsContents)
{
    // The blocks are carved from the memory the worker maps while they are
    // being written.
    std::vector<std::vector<uint8_t>> blocks;
    {
        platform::HeapPrefault heap(32 << 20);
        for (int i = 0; i < 100; ++i)
            blocks.emplace_back(256 << 10, static_cast<uint8_t>(i + 1));
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        const std::vector<uint8_t> expected(blocks[i].size(), static_cast<uint8_t>(i + 1));
        EXPECT_TRUE(blocks[i] == expected) << i;
    }
}

// Two cassettes composed on two threads at once give the pictures each gives
// alone: nothing a composition reads or sets is shared between threads.

#include "engine/core/cassette/clipXplayerCassette.h"
#include "platform/stream/Stream.h"
#include "tests/support/DemoHome.h"
#include "tests/support/FilmFrames.h"
#include "tests/support/PlayerFilm.h"

#include <QImage>
#include <gtest/gtest.h>

#include <thread>

using namespace engine;
using namespace testsupport;

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<QImage> play(const Bytes& bytes, int32_t aalias)
{
    platform::MemoryStream stream(bytes);
    TCassettePlayer player;
    player.Composer().SetSize(kFilmFrameWidth, kFilmFrameHeight);
    player.Composer().SetAAlias(aalias);
    player.SetStream(&stream);
    player.SetCassetteFull(true);
    if (!player.ReadHeader())
        return {};
    return playFrames([&](int32_t& p) { return player.RenderAt(p); }, [&] { return player.Composer().OutBitmap(); });
}

}

TEST(ConcurrentCompose, TwoCassettesOnTwoThreadsGiveWhatEachGivesAlone)
{
    const Bytes demo = compileDemoCassette();
    const PlayerFilm titled;
    ASSERT_FALSE(demo.empty());

    // Each run on a thread of its own, so that each starts from a thread's
    // fresh drawing state and random sequence, first one after the other.
    std::vector<QImage> aloneA, aloneB, togetherA, togetherB;
    std::thread([&] { aloneA = play(demo, 1); }).join();
    std::thread([&] { aloneB = play(titled.bytes, 2); }).join();
    {
        std::thread a([&] { togetherA = play(demo, 1); });
        std::thread b([&] { togetherB = play(titled.bytes, 2); });
        a.join();
        b.join();
    }

    ASSERT_EQ(aloneA.size(), size_t(19 + 9 + 15));
    ASSERT_FALSE(aloneB.empty());
    ASSERT_EQ(togetherA.size(), aloneA.size());
    ASSERT_EQ(togetherB.size(), aloneB.size());
    for (size_t i = 0; i < aloneA.size(); ++i)
        ASSERT_EQ(togetherA[i], aloneA[i]) << "demo film, frame " << i;
    for (size_t i = 0; i < aloneB.size(); ++i)
        ASSERT_EQ(togetherB[i], aloneB[i]) << "titled film, frame " << i;
}

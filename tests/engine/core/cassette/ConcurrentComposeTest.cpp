// Two cassettes composed on two threads at once give the pictures each gives
// alone: nothing a composition reads or sets is shared between threads.

#include "engine/core/cassette/clipXplayerCassette.h"
#include "engine/core/film/zocomplCompile.h"
#include "engine/core/shot/TapeServShot.h"
#include "platform/stream/Stream.h"
#include "tests/support/DemoHome.h"
#include "tests/support/FilmFrames.h"
#include "tests/support/PlayerFilm.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <gtest/gtest.h>

#include <thread>

using namespace engine;
using namespace testsupport;

namespace {

using Bytes = std::vector<uint8_t>;

// The demo film (walkers, motors, titles, fog) compiled headless.
Bytes demoCassette()
{
    TempDir home;
    const QByteArray oldHome = qgetenv("ZOTA_HOME");
    qputenv("ZOTA_HOME", QByteArray::fromStdString(home.path().string()));
    const DemoHomePaths demo = writeDemoHome(home.path(), "c:\\zota\\");
    TFilm film = demoFilm("c:\\zota\\");
    TShot shot;
    TCassetteCompiler compiler;
    compiler.Film = &film;
    compiler.Shot = &shot;
    compiler.CassetteFile = demoProjectStored("c:\\zota\\") + "Demo.zot";
    const bool compiled = compiler.Compile();
    qputenv("ZOTA_HOME", oldHome);
    EXPECT_TRUE(compiled);
    return compiled ? platform::readWholeFile(demo.project / "Demo.zot") : Bytes();
}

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
    const Bytes demo = demoCassette();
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

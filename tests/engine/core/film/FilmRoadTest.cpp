// The whole road of a film in a program that links no widget: the demo
// home's shots loaded, the demo film compiled, its cassette played frame by
// frame and composed into pictures. With ZOTA_FILM_FRAMES set to a folder the
// pictures are also written there, for the player control's test to compare
// with its own.

#include "engine/core/cassette/clipXplayerCassette.h"
#include "platform/stream/Stream.h"
#include "tests/support/DemoHome.h"
#include "tests/support/FilmFrames.h"

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace engine;
using namespace testsupport;

TEST(FilmRoad, TheDemoFilmIsCompiledAndPlayedIntoPicturesWithoutWidgets)
{
    const std::vector<uint8_t> bytes = compileDemoCassette();
    ASSERT_FALSE(bytes.empty()) << "the demo film compiles";
    platform::MemoryStream cassette(bytes);
    TCassettePlayer player;
    player.Composer().SetSize(kFilmFrameWidth, kFilmFrameHeight);
    player.Composer().SetAAlias(1);
    player.SetStream(&cassette);
    player.SetCassetteFull(true);
    ASSERT_TRUE(player.ReadHeader());
    const std::vector<QImage> frames = playFrames([&](int32_t& p) { return player.RenderAt(p); },
                                                  [&] { return player.Composer().OutBitmap(); });

    // Three clips of 19, 9 and 15 frames.
    ASSERT_EQ(frames.size(), size_t(19 + 9 + 15));
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(frames[i].isNull());
        const QImage& f = frames[i];
        EXPECT_NE(f.pixel(0, 0), f.pixel(f.width() / 2, f.height() / 2)) << "a scene, not an empty picture";
    }
    EXPECT_NE(frames[1], frames[2]) << "the walkers move";

    if (const char* out = std::getenv("ZOTA_FILM_FRAMES")) {
        for (size_t i = 0; i < frames.size(); ++i)
            ASSERT_TRUE(frames[i].save(QString("%1/frame-%2.png").arg(out).arg(i, 3, 10, QChar('0'))));
    }
}

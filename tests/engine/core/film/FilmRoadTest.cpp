// The whole road of a film in a program that links no widget: the demo
// home's shots loaded, the demo film compiled, its cassette played frame by
// frame and composed into pictures. With ZOTA_FILM_FRAMES set to a folder the
// pictures are also written there, for the player control's test to compare
// with its own.

#include "engine/core/cassette/clipXplayerCassette.h"
#include "engine/core/compose/Graph3DCompose.h"
#include "engine/core/shot/CamTrack.h"
#include "engine/core/shot/TapeServShot.h"
#include "platform/stream/Stream.h"
#include "tests/support/DemoHome.h"
#include "tests/support/FilmFrames.h"
#include "tests/support/Pictures.h"
#include "tests/support/TempDir.h"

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

// Every camera key of the demo shots frames the meadow: the sky above, the
// grass below. Each player ends up at a shot's last key, so a key that
// shows grass alone is a grass-only frame in the editor, in the manager's
// preview and in the exported film.
TEST(FilmRoad, EveryCameraKeyOfTheDemoShotsShowsSkyAndGrass)
{
    TempDir home;
    const QByteArray oldHome = qgetenv("ZOTA_HOME");
    qputenv("ZOTA_HOME", QByteArray::fromStdString(home.path().string()));
    const DemoHomePaths demo = writeDemoHome(home.path(), "c:\\zota\\");
    for (const std::filesystem::path& path : demo.shots) {
        SCOPED_TRACE(path.filename().string());
        TFrameComposer view;
        view.SetSize(kFilmFrameWidth, kFilmFrameHeight);
        view.SetActive(true);
        TShot shot;
        shot.SetView(&view);
        shot.ReadCam = true;
        shot.ReadAtm = true;
        shot.LoadShot(demoProjectStored("c:\\zota\\") + path.filename().string());
        int keys = 0;
        for (int32_t frame = 0; frame < shot.GetFrameCount(); ++frame) {
            shot.CamTrack->SetIndex(frame);
            TCameraPart camera;
            shot.CamTrack->GetCamera(camera);
            if (!IsCameraKey(camera))
                continue;
            SCOPED_TRACE(frame);
            ++keys;
            shot.GoToFrame(frame);
            view.ComposeFrame();
            ASSERT_NE(view.OutBitmap(), nullptr);
            const QImage picture = view.OutBitmap()->copy(0, 0, kFilmFrameWidth, kFilmFrameHeight);
            savePicture(picture, "demo_key_" + path.stem().string() + "_" + std::to_string(frame));
            const QColor sky = picture.pixelColor(kFilmFrameWidth / 2, 10);
            const QColor grass = picture.pixelColor(kFilmFrameWidth / 2, kFilmFrameHeight - 8);
            EXPECT_GT(sky.blue(), sky.green()) << sky.name().toStdString();
            EXPECT_GT(grass.green(), grass.blue()) << grass.name().toStdString();
        }
        EXPECT_GE(keys, 2);
    }
    qputenv("ZOTA_HOME", oldHome);
}

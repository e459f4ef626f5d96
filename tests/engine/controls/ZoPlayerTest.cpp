#include "engine/controls/ZoPlayer.h"

#include "engine/controls/FramePointer.h"
#include "engine/controls/Graph3D.h"
#include "engine/controls/TapeServ.h"
#include "engine/controls/TimeEdit.h"
#include "platform/app/Activation.h"
#include "platform/app/IdleSlot.h"
#include "platform/clock/Clock.h"
#include "platform/stream/Stream.h"
#include "tests/support/DemoHome.h"
#include "tests/support/Pictures.h"
#include "tests/support/ShotScene.h"
#include "tests/support/TempDir.h"

#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace engine;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// A probe shot: a camera key at every frame f with CX = 100 f, so the
// display's CX tells which step was played. A jump to frame f shows 100 f; a
// step at sub-step s of frame f (which starts at the previous key) shows
// 100 (f - 1) + 5 s.
Scene probeScene(int32_t frames)
{
    Scene scene;
    scene.tracks.push_back(walkingTrack("Kocka", frames, 0, 100 * (frames - 1), 500));
    scene.cameraCount = frames - 1;
    scene.camera.clear();
    for (int32_t f = 0; f < frames; ++f) {
        CameraRecord r;
        r.camera = { static_cast<int16_t>(100 * f), -1000, 500, 200, 0, 0 };
        scene.camera.push_back(r);
    }
    scene.events.assign(static_cast<size_t>(frames), "");
    return scene;
}

int32_t jumpCX(int32_t frame) { return 100 * frame; }
int32_t stepCX(int32_t frame, int32_t sub) { return 100 * (frame - 1) + 5 * sub; }

// A tape server with its time line and display, played by a player frame on
// a clock that moves only when told.
struct PlayerRig {
    TFramePtr framePtr;
    TDisplay display;
    TTapeServer server;
    TZOTAPlayer player;
    std::vector<int32_t> setPos;

    PlayerRig()
    {
        display.resize(120, 90);
        display.Composer().SetActive(true);
        server.SetFramePtr(&framePtr);
        server.SetDisplay(&display);
        server.SoundCall = [](const uint8_t*, size_t, unsigned) { return true; };
        player.resize(400, 52);
        player.show();
        player.SetTape(&server);
        player.Display = &display;
        player.OnSetPos = [this](QObject*, int32_t pos) { setPos.push_back(pos); };
    }

    int32_t tick() const { return display.Composer().Tick; }
    int16_t cx() const { return display.Composer().Camera.CX; }
    QString shownFrame() const { return player.Framedisp->text(); }
};

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setClock(&clock);
        platform::setApplicationActive(true);
    }
    void TearDown() override
    {
        platform::clearIdleHandler();
        platform::setClock(nullptr);
    }

    // Writes the scene as a shot folder and loads it into the rig's player.
    void load(PlayerRig& rig, const Scene& scene, const std::string& name = "Sonda_Shot")
    {
        const fs::path folder = dir.file(name);
        writeSceneFolder(folder, folder.string(), scene);
        rig.player.LoadTape(folder.string());
        rig.setPos.clear();
    }

    // The clock moves on and the idle loop makes one pass.
    void pass(int64_t ms)
    {
        clock.advanceMs(ms);
        platform::runIdlePass();
    }

    platform::ManualClock clock;
    TempDir dir;
};

}

TEST_F(PlayerTest, TheFirstTwoFramesJumpAndLaterFramesRunTheirSubSteps)
{
    PlayerRig rig;
    load(rig, probeScene(8));
    EXPECT_EQ(rig.player.Stop(), 8);
    QTest::mouseClick(rig.player.BtPlay, Qt::LeftButton);
    ASSERT_TRUE(rig.player.IsPlaying());
    ASSERT_TRUE(platform::hasIdleHandler());

    for (int32_t tick = 1; tick < 70; ++tick) {
        pass(10);
        ASSERT_EQ(rig.tick(), tick);
        const int32_t frame = tick / 20;
        const int32_t sub = tick % 20;
        ASSERT_EQ(rig.cx(), frame < 2 ? jumpCX(frame) : stepCX(frame, sub)) << "tick " << tick;
        EXPECT_EQ(rig.player.Position(), frame);
    }
    // Displays and OnSetPos follow each new frame once.
    EXPECT_EQ(rig.setPos, (std::vector<int32_t> { 1, 2, 3 }));
    EXPECT_EQ(rig.shownFrame(), QStringLiteral("0:00.6"));
    EXPECT_EQ(rig.player.fulltime->text(), QStringLiteral("0:01.6"));
    EXPECT_EQ(rig.player.PlayerLastFrame()->Frame, 3);
}

TEST_F(PlayerTest, LagAndRewindingAdvanceTheTick)
{
    PlayerRig rig;
    load(rig, probeScene(40));
    rig.player.SetPosition(10);
    ASSERT_EQ(rig.tick(), 200);
    rig.player.SetPlaying(true);
    rig.player.PlayerLastFrame()->Frame = 10;

    // After a stall the lost intervals are played at once.
    pass(35);
    EXPECT_EQ(rig.tick(), 203);
    // Held rewind buttons go ten sub-steps an interval, forward or back.
    QTest::mousePress(rig.player.RewndF, Qt::LeftButton);
    EXPECT_EQ(rig.player.Speed(), 10);
    pass(10);
    EXPECT_EQ(rig.tick(), 213);
    pass(10);
    EXPECT_EQ(rig.tick(), 223);
    EXPECT_EQ(rig.player.Position(), 11);
    QTest::mouseRelease(rig.player.RewndF, Qt::LeftButton);
    EXPECT_EQ(rig.player.Speed(), 1);
    EXPECT_TRUE(platform::hasIdleHandler()) << "still playing";

    // Stopped, a held rewind button runs the timer and its release stops it.
    rig.player.SetPlaying(false);
    rig.display.Composer().Tick = 15;
    QTest::mousePress(rig.player.RewndBack, Qt::LeftButton);
    EXPECT_EQ(rig.player.Speed(), -10);
    EXPECT_TRUE(platform::hasIdleHandler());
    pass(10);
    EXPECT_EQ(rig.tick(), 5);
    pass(10);
    EXPECT_EQ(rig.tick(), 0) << "backward rewinding stops at the start";
    pass(30);
    EXPECT_EQ(rig.tick(), 0);
    QTest::mouseRelease(rig.player.RewndBack, Qt::LeftButton);
    EXPECT_FALSE(platform::hasIdleHandler());

    // A direct call plays the step and shows its frame, nothing more.
    rig.setPos.clear();
    rig.player.PlayerLastFrame()->Frame = 0;
    rig.server.PlayStep(30, -1);
    rig.display.Composer().Tick = 30 * 20 + 4;
    rig.player.TimerTimer(nullptr, 3);
    EXPECT_EQ(rig.tick(), 30 * 20 + 7);
    EXPECT_EQ(rig.cx(), jumpCX(30)) << "sub-step 7 inside frame 30";
    EXPECT_EQ(rig.shownFrame(), QStringLiteral("0:06.0"));
    EXPECT_EQ(rig.player.PlayerLastFrame()->Frame, 0);
    EXPECT_TRUE(rig.setPos.empty());
    EXPECT_EQ(rig.player.Position(), 0);
}

TEST_F(PlayerTest, ANewFrameStartsAtItsFirstSubStep)
{
    PlayerRig rig;
    load(rig, probeScene(30));
    rig.player.SetPlaying(true);
    // The shot stands at frame 19, the tick just before frame 20's sixth
    // sub-step; frame 20 has not been shown.
    rig.server.PlayStep(19, -1);
    rig.display.Composer().Tick = 404;
    rig.player.PlayerLastFrame()->Frame = 19;
    const int32_t timeLine = rig.framePtr.Position();

    pass(10);
    EXPECT_EQ(rig.tick(), 405);
    EXPECT_EQ(rig.framePtr.Position(), 20) << "the frame started (sub-step 0)";
    EXPECT_NE(timeLine, 20);
    EXPECT_EQ(rig.cx(), jumpCX(19));
    EXPECT_EQ(rig.player.Position(), 20);
    // Inside the frame the sub-steps come from the tick.
    pass(10);
    EXPECT_EQ(rig.cx(), stepCX(20, 6));
}

TEST_F(PlayerTest, PlaybackPastStopLoopsStopsOrIsHandled)
{
    struct Case {
        const char* name;
        bool loopButton, loopField, handle;
        bool playing;
        int32_t tick, position;
    };
    const Case cases[] = {
        { "loop button", true, false, false, true, 0, 0 },
        { "Loop field", false, true, false, true, 0, 0 },
        { "no loop", false, false, false, false, 0, 0 },
        { "handled", false, true, true, true, 8 * 20, 8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerRig rig;
        load(rig, probeScene(8));
        int finishes = 0;
        rig.player.OnFinish = [&](QObject*, bool& handled) {
            ++finishes;
            handled = c.handle;
        };
        if (c.loopButton)
            QTest::mouseClick(rig.player.BtLoop, Qt::LeftButton);
        rig.player.Loop = c.loopField;
        rig.player.SetPlaying(true);
        // Frame 9 lies past Stop 8.
        pass(1800);
        EXPECT_EQ(finishes, 1);
        EXPECT_EQ(rig.player.IsPlaying(), c.playing);
        EXPECT_EQ(platform::hasIdleHandler(), c.playing);
        EXPECT_EQ(rig.tick(), c.tick);
        EXPECT_EQ(rig.player.Position(), c.position);
        if (c.playing && !c.handle) {
            // Playing goes on from the start.
            EXPECT_EQ(rig.cx(), jumpCX(0));
            pass(10);
            pass(190);
            EXPECT_EQ(rig.player.Position(), 1);
            EXPECT_EQ(rig.cx(), jumpCX(1));
        }
    }
}

TEST_F(PlayerTest, TwoPlayersShareTheLastFrameShown)
{
    PlayerRig first;
    load(first, probeScene(20), "Prvni_Shot");
    PlayerRig second;
    load(second, probeScene(20), "Druhy_Shot");
    second.player.SetPlayerLastFrame(first.player.PlayerLastFrame());

    first.player.SetPlaying(true);
    pass(10 * 100);
    first.player.SetPlaying(false);
    ASSERT_EQ(first.player.PlayerLastFrame()->Frame, 5);

    second.player.SetPosition(5);
    const QString shown = second.shownFrame();
    second.setPos.clear();
    second.player.SetPlaying(true);
    pass(10);
    EXPECT_EQ(second.tick(), 101);
    EXPECT_TRUE(second.setPos.empty()) << "frame 5 counts as shown";
    EXPECT_EQ(second.shownFrame(), shown);
    EXPECT_EQ(second.player.fulltime->text(), QStringLiteral("0:00.0"));
    pass(20 * 10);
    EXPECT_EQ(second.setPos, std::vector<int32_t> { 6 });
}

TEST_F(PlayerTest, SliderAndToolBar)
{
    PlayerRig rig;
    load(rig, probeScene(30));

    // The buttons stand in the middle of the panel.
    EXPECT_EQ(rig.player.spc->width(), (rig.player.ptb->width() - rig.player.TB->width()) / 2);

    // Moving the slider jumps the shot there.
    rig.player.SetPosition(12);
    EXPECT_EQ(rig.server.CurrentFrame, 12);
    EXPECT_EQ(rig.tick(), 240);
    EXPECT_EQ(rig.setPos, std::vector<int32_t> { 12 });

    // A press holds playback and the display composes; after the release a
    // stopped player still shows the frame it was dragged to.
    rig.player.SetPlaying(true);
    ASSERT_TRUE(platform::hasIdleHandler());
    const QPoint thumb(rig.player.tapePos->ValueToX(12) + 2, rig.player.tapePos->height() / 2);
    QTest::mousePress(rig.player.tapePos, Qt::LeftButton, {}, thumb);
    EXPECT_FALSE(platform::hasIdleHandler());
    EXPECT_TRUE(rig.display.Composer().Active());
    QTest::mouseRelease(rig.player.tapePos, Qt::LeftButton, {}, thumb);
    EXPECT_TRUE(platform::hasIdleHandler());
    rig.player.SetPlaying(false);
    QTest::mousePress(rig.player.tapePos, Qt::LeftButton, {}, thumb);
    QTest::mouseRelease(rig.player.tapePos, Qt::LeftButton, {}, thumb);
    EXPECT_FALSE(platform::hasIdleHandler());
    EXPECT_TRUE(rig.display.Composer().Active());

    // A release on the tool bar itself, and the button to the start, return
    // to Start.
    rig.player.SetStart(4);
    const QPoint gap(rig.player.ToStart->geometry().right() + 1, 1);
    ASSERT_EQ(rig.player.TB->childAt(gap), nullptr);
    QTest::mouseClick(rig.player.TB, Qt::LeftButton, {}, gap);
    EXPECT_EQ(rig.player.Position(), 4);
    rig.player.SetPosition(20);
    QTest::mouseClick(rig.player.ToStart, Qt::LeftButton);
    EXPECT_EQ(rig.player.Position(), 4);
    EXPECT_EQ(rig.tick(), 80);
    rig.player.ToEndClick();
    EXPECT_EQ(rig.player.Position(), 30);
}

TEST_F(PlayerTest, LoadingShots)
{
    PlayerRig rig;
    load(rig, probeScene(6));
    rig.player.SetPosition(3);
    rig.player.SetPlaying(true);

    // Another kind of file is not a shot: nothing changes.
    rig.player.LoadTape(dir.file("Film.zpj").string());
    EXPECT_EQ(rig.player.Position(), 3);
    EXPECT_TRUE(rig.player.IsPlaying());

    // A new shot starts from frame 0 and keeps playing.
    load(rig, probeScene(12), "Delsi_Shot");
    EXPECT_EQ(rig.player.Stop(), 12);
    EXPECT_EQ(rig.player.Position(), 0);
    EXPECT_EQ(rig.server.CurrentFrame, 0);
    EXPECT_TRUE(rig.player.IsPlaying());

    // A tape that cannot be read is reported; the player is left stopped on
    // the empty shot.
    const fs::path broken = dir.file("Rozbita.tape");
    platform::writeFileAtomically(broken, { 0xDA, 0xBE, 0x75, 0x05, 0x17, 0x11, 0x57, 0x00, 5, 0, 0, 0, 1, 2 });
    EXPECT_ANY_THROW(rig.player.LoadTape(broken.string()));
    EXPECT_FALSE(rig.player.IsPlaying());
    EXPECT_FALSE(platform::hasIdleHandler());
    EXPECT_EQ(rig.player.Stop(), 0);
    EXPECT_EQ(rig.player.Position(), 0);
    EXPECT_TRUE(rig.display.Composer().Dirty);

    // Without a tape server the frame plays nothing and loads nothing.
    rig.player.SetTape(nullptr);
    EXPECT_EQ(rig.player.GetDisplay(), nullptr);
    EXPECT_EQ(rig.display.Composer().ActorList, nullptr);
    rig.player.LoadTape(dir.file("Delsi_Shot").string());
    rig.player.TimerTimer(&rig.player.Timer, 1);
    EXPECT_EQ(rig.server.Display(), nullptr) << "the previous server's display was let go";
}

TEST_F(PlayerTest, TheDemoShotPlaysToItsEndAndLoops)
{
    TempDir home;
    const DemoHomePaths demo = writeDemoHome(home.path(), home.path().string() + "/");
    PlayerRig rig;
    rig.display.resize(392, 276);
    rig.display.Composer().SetAAlias(1);
    rig.display.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.display));
    rig.player.Loop = true;
    rig.player.LoadTape(demo.shots.front().string());
    const int32_t stop = rig.player.Stop();
    ASSERT_EQ(stop, 20);
    rig.setPos.clear();
    rig.player.SetPlaying(true);

    QImage played;
    for (int32_t step = 0; step < (stop + 3) * 20; ++step) {
        pass(10);
        if (rig.tick() == 10 * 20 + 10)
            played = rig.display.Composer().OutBitmap()->copy();
    }
    // Frames 1 to Stop; the first frame past Stop leaves the slider at Stop;
    // the slider goes back to Start, playback shows Start and moves on.
    std::vector<int32_t> expected;
    for (int32_t f = 1; f <= stop; ++f)
        expected.push_back(f);
    for (int32_t pos : { stop, 0, 0, 1, 2 })
        expected.push_back(pos);
    EXPECT_EQ(rig.setPos, expected);
    EXPECT_TRUE(rig.player.IsPlaying());

    ASSERT_FALSE(played.isNull());
    savePicture(played, "player_demo_frame10");
    savePicture(rig.player.grab().toImage(), "player_frame");
    EXPECT_EQ(rig.display.Composer().Titl().empty(), false);
}

// A form whose font is set in pixels (the manager's) has no point size: the
// small time display is still 80 % of it, not a font of a negative size.
TEST(ZoPlayer, TimeDisplaysFollowAParentFontSetInPixels)
{
    QWidget form;
    QFont font = form.font();
    font.setPixelSize(20);
    form.setFont(font);
    TZOTAPlayer player(&form);
    const QList<TTimeEdit*> displays = player.findChildren<TTimeEdit*>();
    ASSERT_FALSE(displays.isEmpty());
    int small = 0;
    for (const TTimeEdit* display : displays) {
        const QFont f = display->font();
        EXPECT_EQ(f.pixelSize(), f.bold() ? 20 : 16);
        small += f.bold() ? 0 : 1;
    }
    EXPECT_GT(small, 0);
}

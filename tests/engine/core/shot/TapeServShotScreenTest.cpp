#include "engine/core/shot/TapeServShotScreen.h"

#include "engine/core/compose/Graph3DCompose.h"
#include "engine/core/shot/ActList.h"
#include "engine/core/shot/TapeServShot.h"
#include "tests/support/ShotScene.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using namespace testsupport;

namespace {

// An editing screen that keeps what the shot tells it.
class FakeScreen : public TShotScreen {
public:
    TFrameComposer* ScreenView() override { return &view; }
    bool IsRecording() const override { return recording; }
    bool IsReadingCam() const override { return reading; }
    TCamData GetCamData() const override { return { camera, atmosphere }; }
    void SetCamera(const TCameraPart& Camera) override
    {
        camera = Camera;
        taken.push_back(Camera);
    }
    void SetAtmosphere(const TAtmospherePart& Atm) override { atmosphere = Atm; }
    void SetTitleFlag(bool Value) override { titleFlags.push_back(Value); }
    void SetTitl(const std::string& Value) override { titles.push_back(Value); }
    void RepaintView() override { ++repaints; }
    void SetResetCamera(const TCamData& Camera) override { reset = Camera; }
    void SetActorList(TActList* List) override { list = List; }

    TFrameComposer view;
    bool recording = false;
    bool reading = false;
    TCameraPart camera;
    TAtmospherePart atmosphere;
    std::vector<TCameraPart> taken;
    std::vector<bool> titleFlags;
    std::vector<std::string> titles;
    int repaints = 0;
    TCamData reset;
    TActList* list = nullptr;
};

CameraRecord key(int16_t cx)
{
    CameraRecord r;
    r.camera = { cx, -1000, 500, 200, 0, 0 };
    return r;
}

// A shot of one walker over 8 frames with camera keys at 0 and 5.
std::filesystem::path writeShot(TempDir& dir)
{
    Scene scene;
    scene.tracks.push_back(walkingTrack("Kocka", 8, -600, 800, 500));
    scene.cameraCount = 8;
    scene.camera.assign(9, CameraRecord {});
    scene.camera[0] = key(100);
    scene.camera[5] = key(500);
    scene.events = { "#Ahoj", "", "!x", "*" };
    const std::filesystem::path folder = dir.file("Scena_Shot");
    writeSceneFolder(folder, folder.string(), scene);
    return folder;
}

}

// A screen given to a shot shows its actor list, the new one after a load,
// and gets the shot's first camera as its reset camera and its first frame.
TEST(ShotScreen, ShowsTheActorsAndTakesTheFirstCamera)
{
    TempDir dir;
    const std::filesystem::path folder = writeShot(dir);
    FakeScreen screen;
    {
        TShot shot;
        shot.SetScreen(&screen);
        EXPECT_EQ(screen.list, shot.ActorList.get());
        shot.LoadShot(folder.string());
        EXPECT_EQ(screen.list, shot.ActorList.get());
        EXPECT_EQ(screen.list->CountChildren(), 1);
        EXPECT_EQ(screen.reset.Camera.CX, 100);
        EXPECT_EQ(screen.camera.CX, 100);
        EXPECT_GE(screen.repaints, 1);
    }
    // A shot that goes takes its actors away from the screen.
    EXPECT_EQ(screen.list, nullptr);
}

// While the screen records, each jump away from a frame stores the screen's
// camera (and, with WriteAtm, its atmosphere) at that frame; a seek records
// nothing. Jumping back with the screen reading hands it those cameras.
TEST(ShotScreen, CameraRecordedWhileJumpingIsReadBack)
{
    TempDir dir;
    const std::filesystem::path folder = writeShot(dir);
    FakeScreen screen;
    TShot shot;
    shot.SetScreen(&screen);
    shot.LoadShot(folder.string());
    shot.WriteAtm = true;

    screen.recording = true;
    const std::vector<int32_t> path { 1, 2, 3, 6 };
    for (int32_t frame : path) {
        // The camera the user set up while the shot showed the frame before.
        screen.camera = { static_cast<int16_t>(1000 + shot.CurrentFrame), -700, 400, 300, 0, 0 };
        screen.atmosphere.AtmColor = static_cast<uint32_t>(0x10 + shot.CurrentFrame);
        shot.GoToFrame(frame);
    }
    // Seeking moves without recording.
    screen.camera.CX = 9999;
    shot.SeekFrame(6, 2);
    screen.recording = false;

    shot.AutoRepaint = true;
    screen.reading = true;
    std::vector<TCamData> heard;
    shot.OnReadcam = [&](TShot*, const TCamData& TC) { heard.push_back(TC); };
    for (int32_t frame : { 0, 1, 2, 3, 4, 5 }) {
        SCOPED_TRACE(frame);
        screen.taken.clear();
        heard.clear();
        shot.GoToFrame(frame);
        if (frame == 4) {
            // No key there: the screen keeps its camera.
            EXPECT_TRUE(screen.taken.empty());
            EXPECT_TRUE(heard.empty());
            continue;
        }
        ASSERT_EQ(screen.taken.size(), 1u);
        ASSERT_EQ(heard.size(), 1u);
        const int16_t expected = frame == 5 ? int16_t { 500 } : static_cast<int16_t>(1000 + frame);
        EXPECT_EQ(screen.taken[0].CX, expected);
        EXPECT_EQ(heard[0].Camera.CX, expected);
        if (frame < 4) {
            EXPECT_EQ(heard[0].Atmosphere.AtmColor, static_cast<uint32_t>(0x10 + frame));
        }
    }

    // Not reading: the key is reported but the screen's camera stays.
    screen.reading = false;
    screen.taken.clear();
    heard.clear();
    shot.GoToFrame(1);
    EXPECT_TRUE(screen.taken.empty());
    EXPECT_EQ(heard.size(), 1u);
}

// Recording without WriteAtm leaves the atmosphere of the track alone; a
// frame past the camera track's end is not stored.
TEST(ShotScreen, RecordingKeepsAtmosphereAndTrackBounds)
{
    TempDir dir;
    const std::filesystem::path folder = writeShot(dir);
    FakeScreen screen;
    TShot shot;
    shot.SetScreen(&screen);
    shot.LoadShot(folder.string());
    TAtmospherePart before;
    shot.GetAtmosphere(before);
    screen.recording = true;
    screen.camera = { 77, -700, 400, 300, 0, 0 };
    screen.atmosphere.AtmColor = 0x123456;
    shot.GoToFrame(3);
    shot.GoToFrame(0);
    TCameraPart camera;
    TAtmospherePart atmosphere;
    shot.GetCamera(camera);
    shot.GetAtmosphere(atmosphere);
    EXPECT_EQ(camera.CX, 77);
    EXPECT_EQ(atmosphere.AtmColor, before.AtmColor);

    shot.CurrentFrame = kMaxCameraFrames + 5;
    const int32_t records = shot.CamTrack->High();
    shot.SetCamera(screen.camera);
    EXPECT_EQ(shot.CamTrack->High(), records);
}

// Frame events tell the screen whether the frame is a title frame; without
// a view the screen shows the titles.
TEST(ShotScreen, TitleFlagAndTitlesWithoutAView)
{
    FakeScreen screen;
    TShot shot;
    shot.SetScreen(&screen);
    for (const char* text : { "#Ahoj", "", "*", "!jinak", "Wzvuk.wav" })
        shot.PlayFrameEvent(text);
    EXPECT_EQ(screen.titleFlags, (std::vector<bool> { true, true, true, false, false }));
    EXPECT_EQ(screen.titles, (std::vector<std::string> { "#Ahoj", " " }));
}

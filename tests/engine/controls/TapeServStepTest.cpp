#include "engine/controls/TapeServ.h"

#include "engine/core/shot/ActList.h"
#include "engine/core/actors/Actors.h"
#include "engine/controls/FramePointer.h"
#include "engine/controls/Graph3D.h"
#include "engine/core/shot/UTrack.h"
#include "platform/sound/SoundDevice.h"
#include "platform/stream/Stream.h"
#include "tests/support/ActorFixture.h"
#include "tests/support/ShotScene.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/TempDir.h"

#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// What the frame events asked of the sound service.
struct SoundRequest {
    size_t size = 0;  // 0: stop
    unsigned flags = 0;
    bool operator==(const SoundRequest&) const = default;
};

std::ostream& operator<<(std::ostream& os, const SoundRequest& r)
{
    return os << "{" << r.size << ", " << r.flags << "}";
}

CameraRecord key(int16_t cx, int16_t zoom = 200, uint8_t density = 0)
{
    CameraRecord r;
    r.camera = { cx, -1000, 500, zoom, 0, 0 };
    r.fogColor = 0x00406080;
    r.density = density;
    return r;
}

// A walker crossing 200 units a frame (10 a sub-step) for `frames` frames,
// with camera and events as given.
Scene walkScene(int32_t frames, std::vector<CameraRecord> camera, std::vector<std::string> events)
{
    Scene scene;
    scene.tracks.push_back(walkingTrack("Kocka", frames, 0, 200 * (frames - 1), 500));
    scene.cameraCount = static_cast<int32_t>(camera.size()) - 1;
    scene.camera = std::move(camera);
    scene.events = std::move(events);
    return scene;
}

// A tape server as the programs place it (a time line for the events and a
// display on screen), its sound calls recorded.
struct Rig {
    TempDir dir;
    TFramePtr framePtr;
    TDisplay display;
    TTapeServer server;
    std::vector<SoundRequest> sounds;
    std::vector<int32_t> positions;
    int paints = 0;

    Rig()
    {
        display.resize(160, 120);
        display.Composer().SetActive(true);
        display.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&display));
        display.Onpaint = [this](TDisplay*, TRect&, QImage*) { ++paints; };
        server.SetFramePtr(&framePtr);
        server.SetDisplay(&display);
        server.SoundCall = [this](const uint8_t*, size_t size, unsigned flags) {
            sounds.push_back({ size, flags });
            return true;
        };
        server.OnChangePos = [this](TTapeServer*, int32_t pos) { positions.push_back(pos); };
    }

    void load(const Scene& scene)
    {
        const fs::path folder = dir.file("Scena_Shot");
        writeSceneFolder(folder, folder.string(), scene);
        server.LoadShot(folder.string());
        positions.clear();
        paints = 0;
    }

    tactor* actor() const { return server.GetTrack(0)->Actor(); }

    // Plays frames from..to as the player frame steps them: the first two
    // frames jump on every step, later frames run their sub-steps 0..19.
    void play(int32_t from, int32_t to)
    {
        for (int32_t frame = from; frame <= to; ++frame)
            for (int32_t sub = 0; sub < 20; ++sub)
                server.PlayStep(frame, frame < 2 ? -1 : sub);
    }
};

}

TEST(TapeServerStep, SeekWalksTheFramesWithoutDrawing)
{
    struct Case {
        int32_t from, to;
        std::vector<int32_t> visited;
    };
    auto range = [](int32_t a, int32_t b) {
        std::vector<int32_t> v;
        for (int32_t i = a; i <= b; ++i)
            v.push_back(i);
        return v;
    };
    const Case cases[] = {
        { 10, 11, {} },
        { 11, 10, {} },
        { 10, 5, range(0, 5) },
        { 50, 40, range(20, 40) },
        { 3, 9, range(3, 9) },
        { -4, 3, range(0, 3) },
    };
    Rig rig;
    rig.load(walkScene(12, { key(0) }, {}));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        rig.positions.clear();
        rig.paints = 0;
        rig.server.SeekFrame(c.from, c.to);
        EXPECT_EQ(rig.positions, c.visited);
        EXPECT_EQ(rig.paints, 0);
        EXPECT_FALSE(rig.server.Seeking);
    }

    // A jump before the first frame shows frame 0 and draws.
    rig.positions.clear();
    rig.server.GoToFrame(-5);
    EXPECT_EQ(rig.positions, std::vector<int32_t> { 0 });
    EXPECT_EQ(rig.server.CurrentFrame, 0);
    EXPECT_GT(rig.paints, 0);

    // A handler that throws ends the seek, and the server leaves seeking.
    rig.server.OnChangePos = [](TTapeServer*, int32_t pos) {
        if (pos == 2)
            throw std::runtime_error("handler");
    };
    EXPECT_THROW(rig.server.SeekFrame(0, 5), std::runtime_error);
    EXPECT_FALSE(rig.server.Seeking);
}

TEST(TapeServerStep, ActorsMoveBetweenKeysOverTheSubSteps)
{
    Rig rig;
    rig.load(walkScene(6, { key(0) }, {}));
    tactor* actor = rig.actor();
    const int32_t currentFrame = rig.server.CurrentFrame;

    rig.play(0, 1);
    EXPECT_EQ(actor->Start.X, 200) << "frame 1 jumped to its key";
    for (int32_t frame = 2; frame <= 5; ++frame)
        for (int32_t sub = 0; sub < 20; ++sub) {
            rig.server.PlayStep(frame, sub);
            ASSERT_EQ(actor->Start.X, 200 * (frame - 1) + 10 * sub) << frame << "." << sub;
        }
    // A jump takes the frame's whole state at once.
    rig.server.PlayStep(2, -1);
    EXPECT_EQ(actor->Start.X, 400);
    EXPECT_EQ(actor->Phase, 1);

    // Past the last slide the actor keeps its state.
    rig.server.PlayStep(5, -1);
    rig.server.PlayStep(8, 0);
    rig.server.PlayStep(8, 7);
    EXPECT_EQ(actor->Start.X, 1000);

    EXPECT_EQ(rig.server.CurrentFrame, currentFrame) << "play steps do not move the current frame";
    EXPECT_TRUE(rig.positions.empty()) << "play steps fire nothing";
    EXPECT_GT(rig.paints, 0);
}

TEST(TapeServerStep, TheCameraMovesFromKeyToKey)
{
    // Keys at frames 0, 5 and 6; the frames between hold none.
    std::vector<CameraRecord> camera(9, CameraRecord {});
    camera[0] = key(0, 200, 10);
    camera[5] = key(400, 300, 50);
    camera[6] = key(600, 300, 50);
    Rig rig;
    rig.load(walkScene(9, camera, {}));
    TDisplay& d = rig.display;

    rig.play(0, 1);
    EXPECT_EQ(d.Composer().Camera.CX, 0);
    EXPECT_EQ(d.Composer().Camera.Zoom, 200);
    // Frames without a key keep the camera, inside them too.
    rig.server.PlayStep(3, 0);
    rig.server.PlayStep(3, 7);
    EXPECT_EQ(d.Composer().Camera.CX, 0);
    EXPECT_EQ(d.Composer().Camera.Zoom, 200);
    // A key is reached over its frame's sub-steps from the previous key.
    struct Step {
        int32_t frame, sub;
        int16_t cx, zoom;
        uint8_t density;
    };
    const Step steps[] = {
        { 5, 0, 0, 200, 10 },
        { 5, 5, 100, 225, 20 },
        { 5, 10, 200, 250, 30 },
        { 5, 19, 380, 295, 48 },
        // The next key starts exactly at the previous one.
        { 6, 0, 400, 300, 50 },
        { 6, 10, 500, 300, 50 },
        // And the camera stays where the last sub-step left it.
        { 7, 0, 500, 300, 50 },
        { 7, 12, 500, 300, 50 },
    };
    for (const Step& s : steps) {
        rig.server.PlayStep(s.frame, s.sub);
        EXPECT_EQ(d.Composer().Camera.CX, s.cx) << s.frame << "." << s.sub;
        EXPECT_EQ(d.Composer().Camera.Zoom, s.zoom) << s.frame << "." << s.sub;
        EXPECT_EQ(d.Composer().Atmosphere.AtmAmount, s.density) << s.frame << "." << s.sub;
    }
}

TEST(TapeServerStep, AJumpToAFrameWithoutKeyShowsTheLastKeyBeforeIt)
{
    std::vector<CameraRecord> camera(12, CameraRecord {});
    camera[0] = key(0, 200, 0);
    camera[4] = key(300, 260, 40);
    camera[9] = key(-500, 180, 0);
    Rig rig;
    rig.load(walkScene(12, camera, {}));
    TDisplay& d = rig.display;

    // Played up to the middle of the key at frame 9, then jumped back.
    rig.play(0, 1);
    for (int32_t frame = 2; frame <= 9; ++frame)
        rig.server.PlayStep(frame, 0);
    rig.server.PlayStep(9, 10);
    ASSERT_NE(d.Composer().Camera.CX, 300);

    struct Jump {
        int32_t frame;
        int16_t cx, zoom;
        uint8_t density;
    };
    const Jump jumps[] = {
        { 6, 300, 260, 40 },
        { 2, 0, 200, 0 },
        { 4, 300, 260, 40 },
        { 11, -500, 180, 40 },  // the atmosphere's last key is frame 4's
    };
    for (const Jump& j : jumps) {
        rig.server.PlayStep(j.frame, -1);
        EXPECT_EQ(d.Composer().Camera.CX, j.cx) << j.frame;
        EXPECT_EQ(d.Composer().Camera.Zoom, j.zoom) << j.frame;
        EXPECT_EQ(d.Composer().Atmosphere.AtmAmount, j.density) << j.frame;
    }
    // Playing on from a jump moves from that key to the next.
    rig.server.PlayStep(6, -1);
    rig.server.PlayStep(9, 0);
    EXPECT_EQ(d.Composer().Camera.CX, 300);
    rig.server.PlayStep(9, 10);
    EXPECT_EQ(d.Composer().Camera.CX, -100);

    // A shot whose keys start later answers the default camera before them,
    // not the camera a previous shot left.
    std::vector<CameraRecord> late(6, CameraRecord {});
    late[3] = key(250, 220);
    rig.load(walkScene(6, late, {}));
    rig.server.PlayStep(1, -1);
    EXPECT_EQ(d.Composer().Camera.CX, DefaultCamera.CX);
    EXPECT_EQ(d.Composer().Camera.Zoom, DefaultCamera.Zoom);
    EXPECT_EQ(d.Composer().Atmosphere.AtmAmount, 0);
}

TEST(TapeServerStep, FrameEventsRunOnceAtTheirFrames)
{
    TempDir media;
    const fs::path wave = media.file("zvuk.wav");
    const std::vector<uint8_t> image = waveFile(1, 8000, 16, std::vector<uint8_t>(800, 0));
    platform::writeFileAtomically(wave, image);
    const std::string w = "W" + wave.string();

    // Twelve frames, but events only for the first seven: frames past the
    // list's end have no event, so the last stop does not repeat.
    Rig rig;
    rig.load(walkScene(12, { key(0) },
                       { "#Ahoj", w, "*", "!nic", w + "###SL", "#Druhy titulek", "w" }));
    TDisplay& d = rig.display;

    struct Expect {
        int32_t frame;
        std::string title;
        std::vector<SoundRequest> sounds;
    };
    const Expect expected[] = {
        { 0, "Ahoj", {} },
        { 1, "Ahoj", { { image.size(), platform::SND_ASYNC } } },
        { 2, "", {} },
        { 3, "", {} },
        { 4, "", { { image.size(), platform::SND_LOOP } } },
        { 5, "Druhy titulek", {} },
        { 6, "Druhy titulek", { { 0, platform::SND_SYNC } } },
        { 7, "Druhy titulek", {} },
        { 11, "Druhy titulek", {} },
    };
    for (const Expect& e : expected) {
        rig.sounds.clear();
        rig.play(e.frame, e.frame);
        EXPECT_EQ(d.Composer().Titl(), e.title) << e.frame;
        EXPECT_EQ(rig.sounds, e.sounds) << e.frame;
        EXPECT_EQ(rig.framePtr.Position(), std::min(e.frame, 6)) << "the time line follows";
    }

    // A jump back lets a frame's event run again; a seek does not.
    rig.server.PlayStep(6, 0);
    rig.sounds.clear();
    rig.server.SeekFrame(0, 4);
    rig.server.PlayStep(6, 0);
    EXPECT_TRUE(rig.sounds.empty());
    rig.server.GoToFrame(4);
    rig.server.PlayStep(4, -1);
    rig.server.PlayStep(4, 0);
    EXPECT_EQ(rig.sounds, (std::vector<SoundRequest> { { image.size(), platform::SND_LOOP } }));

    // A wave that cannot be read asks nothing.
    rig.sounds.clear();
    rig.server.PlayFrameEvent("W" + media.file("chybi.wav").string());
    rig.server.PlayFrameEvent("W");
    rig.server.PlayFrameEvent("W" + media.path().string());
    EXPECT_TRUE(rig.sounds.empty());
}

TEST(TapeServerStep, AWaveEventPlaysThroughTheSoundService)
{
    platform::SoundDevice& device = platform::sharedSoundDevice();
    ASSERT_TRUE(device.isOpen()) << device.error();
    TempDir media;
    const fs::path wave = media.file("smycka.wav");
    platform::writeFileAtomically(wave, waveFile(1, 8000, 16, std::vector<uint8_t>(1600, 0)));

    TDisplay display;
    TTapeServer server;
    server.SetDisplay(&display);
    server.PlayFrameEvent("W" + wave.string() + "###AL");
    EXPECT_TRUE(device.isPlaying()) << "a looping wave plays until stopped";
    server.PlayFrameEvent("#titulek");
    EXPECT_TRUE(device.isPlaying());
    server.PlayFrameEvent("w");
    EXPECT_FALSE(device.isPlaying());
}

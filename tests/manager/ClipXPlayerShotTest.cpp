#include "manager/clipXplayer.h"

#include "engine/core/film/uclipFilm.h"
#include "engine/core/film/zocomplCompile.h"
#include "engine/core/shot/ActList.h"
#include "engine/core/actors/Actors.h"
#include "engine/controls/FramePointer.h"
#include "engine/controls/TapeServ.h"
#include "engine/core/shot/UTrack.h"
#include "engine/core/skeleton/vectors.h"
#include "tests/support/ShotScene.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// Two walkers without motors (so nothing draws a random drift) under a
// camera with a key on every frame: between keys the shot's player moves the
// camera from key to key, while a cassette holds a key until the frame
// before the next one.
Scene walkers(int32_t frames)
{
    Scene s;
    s.tracks.push_back(walkingTrack("Kocka", frames, -600, 500, 300));
    s.tracks.push_back(walkingTrack("Pes", frames, 400, -200, 100));
    s.cameraCount = frames - 1;
    s.camera.assign(size_t(frames), CameraRecord {});
    for (int32_t f = 0; f < frames; ++f)
        s.camera[size_t(f)].camera = { int16_t(-300 + 60 * f), -150, 500, int16_t(280 + 4 * f), 0, 0 };
    s.events.assign(size_t(frames), "");
    return s;
}

void expectSameActor(tactor& played, tactor& shot)
{
    EXPECT_EQ(played.Start, shot.Start);
    EXPECT_EQ(played.Phase, shot.Phase);
    EXPECT_EQ(played.Flags & kActorVisible, shot.Flags & kActorVisible);
    ASSERT_EQ(played.Bones.size(), shot.Bones.size());
    for (size_t b = 1; b < played.Bones.size(); ++b) {
        auto* p = dynamic_cast<tvect*>(played.Bones[b]);
        auto* s = dynamic_cast<tvect*>(shot.Bones[b]);
        ASSERT_TRUE(p && s);
        EXPECT_FLOAT_EQ(p->Angle, s->Angle) << "bone " << b;
        EXPECT_FLOAT_EQ(p->Length, s->Length) << "bone " << b;
    }
}

}

TEST(ClipXPlayerShot, ACompiledShotPlaysAsTheTapeServerPlaysIt)
{
    constexpr int32_t kFrames = 10;
    TempDir root;
    const fs::path shot = root.file("Les_Shot");
    writeSceneFolder(shot, shot.string(), walkers(kFrames));

    TShot compiled;
    TFilm film;
    auto clip = CreateClip(shot.string());
    clip->StartFrame = 0;
    clip->StopFrame = kFrames - 1;
    clip->TrackMask[0] = clip->TrackMask[1] = 'X';
    film.AddClip(std::move(clip));
    TCassetteCompiler compiler;
    compiler.Shot = &compiled;
    compiler.Film = &film;
    compiler.CassetteFile = root.file("Les.zot").string();
    ASSERT_TRUE(compiler.Compile());

    // The shot as its player plays it.
    TFramePtr referencePtr;
    TDisplay referenceDisplay;
    TTapeServer reference;
    reference.SetFramePtr(&referencePtr);
    reference.SetDisplay(&referenceDisplay);
    reference.LoadShot(shot.string());
    ASSERT_EQ(reference.GetTrackCount(), 2);
    reference.PlayStep(0, -1);

    manager::TZoClipXPlayer player;
    player.resize(392, 276);
    player.SetVirtualDisplay(true);
    player.SetActive(true);
    player.OpenFile(compiler.CassetteFile);
    player.Pause();
    ASSERT_TRUE(player.ReadHeader());
    bool finished = false;
    player.OnFinish = [&](manager::TZoClipXPlayer*) { finished = true; };

    // The cassette reads the record of frame k + 1 when frame k begins and
    // shows the passage from frame k to k + 1 during frame k; the shot's
    // player starts frame k + 1's slides when frame k + 1 begins. So step s
    // of frame k on the cassette is step s of frame k + 1 on the shot. The
    // passage into the last frame is cut at its first step: the next step
    // finds the clip block used up.
    for (int32_t k = 0; k < kFrames - 1; ++k) {
        for (int32_t s : { 0, 5, 10, 15 }) {
            if (k == kFrames - 2 && s > 0)
                break;
            SCOPED_TRACE(testing::Message() << "frame " << k << " step " << s);
            int32_t position = 20 * k + s;
            while (!player.RenderAt(position))
                ASSERT_GE(position, 0);
            referenceDisplay.Composer().Tick = position;
            reference.PlayStep(k + 1, s);
            auto* list = dynamic_cast<TActList*>(player.Actors());
            ASSERT_TRUE(list);
            ASSERT_EQ(list->CountChildren(), 2);
            for (int32_t t = 0; t < 2; ++t)
                expectSameActor(*list->GetActor(t), *reference.GetTrack(t)->Actor());
            EXPECT_EQ(player.View().Camera, referenceDisplay.Composer().Camera);
        }
    }
    int32_t end = 20 * (kFrames - 2) + 1;
    EXPECT_FALSE(player.RenderAt(end));
    EXPECT_EQ(end, -1);
    EXPECT_TRUE(finished);
}

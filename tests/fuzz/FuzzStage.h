#pragma once
// A small composer that draws what a target read as a player would: the
// actors in an actor list under the default camera, composed off screen.

#include "engine/core/actors/Actors.h"
#include "engine/core/compose/Graph3DCompose.h"
#include "engine/core/shot/ActList.h"
#include "engine/core/shot/TapeServShot.h"

#include <algorithm>

#include <memory>

namespace fuzz {

struct Stage {
    Stage()
    {
        composer.SetActive(true);
        composer.SetSize(64, 48);
        composer.SetCamera(engine::DefaultCamera);
        composer.ActorList = &actors;
    }
    ~Stage() { composer.ActorList = nullptr; }

    // The actor joins the list active and visible, at the world's centre.
    engine::tactor* show(std::unique_ptr<engine::tactor> actor)
    {
        actor->SetActive(true);
        actor->Flags |= engine::kActorVisible;
        return actors.AddChild(std::move(actor));
    }
    void compose()
    {
        composer.Dirty = true;
        composer.ComposeFrame();
    }
    // Plays the loaded shot's first frames, two steps each, as a player
    // draws them, then jumps to the middle of them.
    void playFirstFrames(engine::TShot& shot)
    {
        const int32_t frames = std::min(shot.GetFrameCount(), 12);
        for (int32_t frame = 0; frame < frames; ++frame) {
            for (int32_t step : { 0, 10 }) {
                shot.PlayStep(frame, step);
                compose();
            }
        }
        shot.GoToFrame(frames / 2);
    }

    engine::TActList actors;
    engine::TFrameComposer composer;
};

}

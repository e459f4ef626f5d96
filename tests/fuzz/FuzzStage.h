#pragma once
// A small composer that draws what a target read as a player would: the
// actors in an actor list under the default camera, composed off screen.

#include "engine/core/actors/Actors.h"
#include "engine/core/compose/Graph3DCompose.h"
#include "engine/core/shot/ActList.h"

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

    engine::TActList actors;
    engine::TFrameComposer composer;
};

}

// An actor file (.act): copied through its stored form as the editor copies
// actors, and drawn in each of its phases.

#include "engine/core/actors/Actors.h"
#include "engine/core/files/ReadFailure.h"
#include "tests/fuzz/FuzzStage.h"
#include "tests/fuzz/FuzzTarget.h"

ZOTA_FUZZ_TARGET(actors)
{
    const std::filesystem::path file = fuzz::writeScratch("fuzz.act", data);
    std::unique_ptr<engine::tactor> actor;
    try {
        actor = engine::LoadActorFile(file);
    } catch (const engine::ReadFailure& e) {
        fuzz::refused(e);
        return;
    }
    if (!actor) {
        fuzz::outcome() = "not an actor file";
        return;
    }
    // What was read is written so that it reads again.
    const std::unique_ptr<engine::tactor> copy = actor->Clone();
    fuzz::Stage stage;
    engine::tactor* shown = stage.show(std::move(actor));
    for (int32_t phase = 0; phase < std::max(shown->PhaseCount(), 1); ++phase) {
        shown->SelectPhase(phase);
        stage.compose();
    }
}

// A track file (.trc) with the actor it names (the seeds name the demo
// home's), stepped through its first frames as a shot steps it.

#include "engine/core/files/ReadFailure.h"
#include "engine/core/shot/UTrack.h"
#include "tests/fuzz/FuzzStage.h"
#include "tests/fuzz/FuzzTarget.h"

ZOTA_FUZZ_TARGET(tracks)
{
    fuzz::writeDemoHome();
    const std::filesystem::path file = fuzz::writeScratch("fuzz.trc", data);
    fuzz::Stage stage;
    std::unique_ptr<engine::TTrack> track;
    try {
        track = engine::LoadTrackFile(0, file.string());
    } catch (const engine::ReadFailure& e) {
        fuzz::refused(e);
        return;
    }
    if (!track) {
        fuzz::outcome() = "no track";
        return;
    }
    engine::tactor* actor = stage.show(track->TakeActor());
    const int32_t frames = std::min(track->GetSlideCount(), 24);
    for (int32_t frame = 0; frame < frames; ++frame) {
        track->SetFrame(frame);
        if (engine::tSlide* slide = track->GetComposedSlide()) {
            actor->ApplySlide(slide, frame == 0 ? -1 : 0, frame * 20);
            actor->ApplySlide(slide, 10, frame * 20 + 10);
        }
        stage.compose();
    }
}

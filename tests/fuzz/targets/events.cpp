// A tape's event block (the event file's lines with their byte length
// before them), each event played as a shot plays it on a view that shows
// the titles. Sounds go nowhere.

#include "engine/core/files/ReadFailure.h"
#include "engine/core/shot/FramePointerEvents.h"
#include "engine/core/shot/TapeServShot.h"
#include "tests/fuzz/FuzzStage.h"
#include "tests/fuzz/FuzzTarget.h"

ZOTA_FUZZ_TARGET(events)
{
    engine::TFrameEvents events;
    try {
        platform::ByteCursor in = engine::SceneCursor(data, "events");
        events.LoadFromStream(in);
    } catch (const engine::ReadFailure& e) {
        fuzz::refused(e);
        return;
    }
    events.CleanEvents();
    fuzz::Stage stage;
    engine::TShot shot;
    shot.SoundCall = [](const uint8_t*, size_t, unsigned) { return true; };
    shot.SetView(&stage.composer);
    const size_t played = std::min<size_t>(events.Texts().size(), 32);
    for (size_t i = 0; i < played; ++i) {
        shot.PlayFrameEvent(events.Texts()[i]);
        stage.compose();
    }
}

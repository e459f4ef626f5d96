// A tape (.tape): its tracks, actors, camera and events loaded as a shot and
// played through its first frames into pictures. Sounds go nowhere.

#include "engine/core/files/ReadFailure.h"
#include "engine/core/shot/TapeServShot.h"
#include "tests/fuzz/FuzzStage.h"
#include "tests/fuzz/FuzzTarget.h"

ZOTA_FUZZ_TARGET(tapes)
{
    const std::filesystem::path file = fuzz::writeScratch("fuzz.tape", data);
    fuzz::Stage stage;
    engine::TShot shot;
    shot.SoundCall = [](const uint8_t*, size_t, unsigned) { return true; };
    shot.SetView(&stage.composer);
    try {
        shot.LoadShot(file.string());
    } catch (const engine::ReadFailure& e) {
        fuzz::refused(e);
        return;
    }
    stage.playFirstFrames(shot);
}

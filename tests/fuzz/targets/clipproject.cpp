// A clip project (.zpj): its clips, written again and read back the same,
// and its first clip applied to a shot as the compile applies it (the seeds'
// shots are the demo home's). Sounds go nowhere.

#include "engine/core/files/ReadFailure.h"
#include "engine/core/film/uclipFilm.h"
#include "tests/fuzz/FuzzTarget.h"

ZOTA_FUZZ_TARGET(clipproject)
{
    fuzz::writeDemoHome();
    TFilm film;
    try {
        film.LoadFromFile(fuzz::writeScratch("fuzz.zpj", data).string());
    } catch (const engine::ReadFailure& e) {
        fuzz::refused(e);
        return;
    }
    const std::vector<uint8_t> stored = film.FileBytes();
    TFilm again;
    again.LoadFromFile(fuzz::writeScratch("again.zpj", stored).string());
    fuzz::check(again.ClipCount() == film.ClipCount() && again.FileBytes() == stored, "a clip project written again reads back the same");
    if (film.ClipCount() == 0)
        return;
    engine::TShot shot;
    shot.SoundCall = [](const uint8_t*, size_t, unsigned) { return true; };
    try {
        ApplyClip(shot, *film.GetClip(0));
    } catch (const engine::ReadFailure& e) {
        fuzz::refused(e);
    } catch (const platform::IoError& e) {
        fuzz::refused(e);
    }
}

// A shot folder loaded as a whole, as the tape server loads it: its track
// files with the actors they name, CAM.TCA and Aux_Track.ZOB (the input
// carries them as ShotFolderInput.h says), then played through its first
// frames into pictures with its track mask set and read. Sounds go nowhere.

#include "engine/core/files/ReadFailure.h"
#include "engine/core/shot/TapeServShot.h"
#include "platform/paths/PathMapper.h"
#include "platform/stream/Stream.h"
#include "tests/fuzz/FuzzStage.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/ShotFolderInput.h"

ZOTA_FUZZ_TARGET(shotfolder)
{
    namespace fs = std::filesystem;
    // Tracks of the seeds may name the demo home's actors.
    fuzz::writeDemoHome();
    const fs::path folder = platform::localPath(fuzz::shotfolder::kStoredFolder);
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const fuzz::shotfolder::File& file : fuzz::shotfolder::split(data)) {
        platform::FileStream out(folder / file.name, platform::FileMode::Create);
        out.WriteBuffer(file.bytes.data(), static_cast<int64_t>(file.bytes.size()));
    }

    fuzz::Stage stage;
    engine::TShot shot;
    shot.SoundCall = [](const uint8_t*, size_t, unsigned) { return true; };
    shot.SetView(&stage.composer);
    try {
        shot.LoadShot(fuzz::shotfolder::kStoredFolder);
    } catch (const engine::ReadFailure& e) {
        fuzz::refused(e);
        fuzz::check(shot.IsEmpty(), "a failed load leaves no shot");
        return;
    }
    fuzz::check(shot.Invalid == 0, "a shot that loads is valid");
    fuzz::check(shot.GetTrackCount() <= engine::kMaxShotTracks, "a shot holds at most 256 tracks");
    if (!shot.SkippedFiles().empty())
        fuzz::outcome() = "skipped " + shot.SkippedFiles().front().Name;

    // Every second track file left out, as a clip's mask leaves tracks out.
    // A byte belongs to a track file, loaded or skipped, and the skipped
    // ones keep theirs.
    engine::TTrackMask mask {};
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = i % 2 == 0 ? 'X' : '0';
    shot.SetTrackMask(mask);
    engine::TTrackMask expected {};
    for (int32_t i = 0; i < shot.GetTrackCount(); ++i) {
        const size_t slot = static_cast<size_t>(shot.TrackSlot(i));
        expected[slot] = mask[slot];
        fuzz::check(shot.TrackChecked(i) == (mask[slot] == 'X'), "a track takes part by its own byte");
    }
    for (const engine::TShot::TSkippedFile& skipped : shot.SkippedFiles())
        if (skipped.Slot < engine::kMaxShotTracks)
            expected[static_cast<size_t>(skipped.Slot)] = mask[static_cast<size_t>(skipped.Slot)];
    engine::TTrackMask read {};
    shot.GetTrackMask(read);
    fuzz::check(read == expected, "the mask has a byte for each track file alone");

    stage.playFirstFrames(shot);
}

#pragma once
// One scene written both ways a shot is stored: as a shot folder (a track
// file per actor with the actor file beside it, "CAM.TCA", "Aux_Track.ZOB")
// and as a tape file (the same tracks with their actors inside, the camera
// block and the event text), so that loading either must give the same shot.

#include "tests/support/CameraFixture.h"
#include "tests/support/TrackFixture.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class tactor;
}

namespace testsupport {

struct SceneTrack {
    std::string name;  // file name without extension, ASCII
    int16_t kind = 0;
    std::vector<uint8_t> actorRecord;
    std::vector<SlideRecord> slides;
};

struct Scene {
    std::vector<SceneTrack> tracks;
    int32_t cameraCount = 0;
    std::vector<CameraRecord> camera { CameraRecord {} };
    std::vector<std::string> events;
};

// The actor's record as track files and tapes carry it.
std::vector<uint8_t> actorRecordBytes(engine::tactor& actor);

// A walker (makeWalker, three phases) crossing from x0 to x1 in frames
// frames at depth z: every second frame it takes its next phase with a pose
// key. With motorPower above 0 its arms and legs swing by motors whose
// set-up is the first slide's motor key.
SceneTrack walkingTrack(const std::string& name, int32_t frames, int32_t x0, int32_t x1, int32_t z,
                        uint8_t motorPower = 0);
// A one-slide track of actor (its own kind, position and phase).
SceneTrack stillTrack(const std::string& name, engine::tactor& actor);

// storedFolder is the path by which the shot's stored paths name folder
// (a stored Windows path, or the local path itself). Track files are
// "<name>.trc" and actor files "<name>.act" in the folder.
void writeSceneFolder(const std::filesystem::path& folder, const std::string& storedFolder, const Scene& scene);
// The tape of the scene; its track paths name the track files that
// writeSceneFolder writes in storedFolder.
std::vector<uint8_t> sceneTapeBytes(const Scene& scene, const std::string& storedFolder);

}

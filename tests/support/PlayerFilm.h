#pragma once
// The film the cassette player's tests play, two clips:
// clip 1, frames 0..4: the hero walks right 150 units a frame; a door wave
// looping from the first frame, "#Hello" on frame 1 and "*" on frame 3; the
// camera pans from kCamA to kCamB between frames 1 and 2.
// clip 2, frames 0..2: a pal (new) stands right of the hero (again), who
// walks on 100 units a frame; dusk falls at frame 1; music on frame 2.

#include "engine/core/actors/Actors.h"
#include "engine/core/actors/USlide.h"
#include "engine/core/geometry/VectCnst.h"
#include "tests/support/CassetteFixture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace testsupport {

inline const engine::TCameraPart kCamA { 0, 0, 500, 300, 0, 0 };
inline const engine::TCameraPart kCamB { 200, 0, 500, 300, 0, 0 };
inline const engine::TAtmospherePart kDusk { 0x00336699, {}, 2, 40, {} };

// A visible slide of size 50 at at.
std::unique_ptr<engine::tSlide> slideAt(engine::TPoint3D at);

// Samples that do not pack, so that the first clip block stays above the
// 1000 bytes a growing stream waits for.
std::vector<uint8_t> noise(size_t n);

struct PlayerFilm {
    PlayerFilm();
    static int32_t heroX(int clip, int frame) { return clip == 0 ? -300 + 150 * frame : -300 + 100 * frame; }
    const engine::tSlide* slide(engine::TPoint3D at);

    std::unique_ptr<engine::tactor> hero;
    std::unique_ptr<engine::tactor> pal;
    std::vector<std::unique_ptr<engine::tSlide>> slides;
    CassetteBuilder cassette;
    std::vector<uint8_t> bytes;
};

}

#pragma once
// Actor files for fixtures: the 8-byte head (a reserved word and the magic)
// followed by the actor's own record, and a small jointed figure to put in
// them.

#include "engine/core/shot/ActList.h"
#include "engine/core/actors/Actors.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace testsupport {

std::vector<uint8_t> actorFileBytes(engine::tactor& actor, uint32_t reserved = 0);
void writeActorFile(const std::filesystem::path& path, engine::tactor& actor, uint32_t reserved = 0);

// Bone-list entries of the walker; ids equal these indices.
enum WalkerBone : int16_t { wbActor, wbSpine, wbHead, wbLeftArm, wbRightArm, wbLeftLeg, wbRightLeg, wbCount };

// A standing figure with its root (the hip) at the origin: a spine up, a
// head on it, two arms from the shoulders and two legs from the hip. Each of
// the phases (1..7) has its own pose and its own shapes: head, body box and
// limb lines, with a star on the head from phase 1 on and a half ellipse
// from phase 2 on. Lengths are multiples of 20 and angles of 6, so keys and
// pose bytes hold the poses exactly. Phase 0 is selected.
std::unique_ptr<engine::tactor> makeWalker(int phases = 3);

// An actor list of walkers in their last phase spread across the ground at
// different depths, and one large walker on a background track behind them.
std::unique_ptr<engine::TActList> makeWalkerCrowd(int walkers);

}

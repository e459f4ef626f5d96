#pragma once
// A cassette read back with the engine's readers: the header, and for each
// clip its media objects, actors, track map, start, first slides and every
// frame record with the positions of the tracks after it.

#include "engine/core/actors/Actors.h"
#include "engine/core/cassette/CHeader.h"
#include "engine/core/cassette/ClipBlock.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct FrameRead {
    uint8_t flags = 0;
    std::string event;
    engine::TCameraPart camera;
    std::vector<engine::TPoint3D> positions;  // of every track after the record
};

struct ClipRead {
    std::vector<std::pair<char, std::vector<uint8_t>>> objects;
    std::vector<std::unique_ptr<engine::tactor>> actors;
    std::vector<engine::TTrackMapEntry> map;
    engine::TClipStart start;
    std::string startEvent;
    std::vector<engine::TPoint3D> initial;
    std::vector<FrameRead> frames;
};

struct CassetteRead {
    engine::TCassetteHeader header;
    std::vector<ClipRead> clips;
};

// Fails the running test (ASSERT) on a block that does not decompress.
void readCassette(const std::filesystem::path& file, CassetteRead& out);

}

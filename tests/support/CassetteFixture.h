#pragma once
// Cassettes built in memory the way the compiler lays them out: the header
// block, then one compressed block per clip written through the clip block
// writer, with media objects and actors numbered across the cassette.

#include "engine/core/cassette/ClipBlock.h"
#include "engine/core/geometry/VectCnst.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {
class tSlide;
class tactor;
}

namespace testsupport {

class CassetteBuilder {
public:
    struct Track {
        engine::tactor* Actor = nullptr;  // not owned; stored as it stands
        int16_t Kind = 0;  // TTrackKind
        // The stored actor index; -1 numbers Actor.
        int32_t ActorIndex = -1;
    };
    // Frame 0 is the clip start; each later frame becomes one record.
    struct Frame {
        std::string Event;
        engine::TCameraPart Camera = engine::DefaultCamera;
        engine::TAtmospherePart Atmosphere = engine::DefaultAtmosphere;
        std::vector<const engine::tSlide*> Slides;  // one per track; nullptr for none
    };

    // The media files that object events name, by name.
    std::map<std::string, std::vector<uint8_t>> Files;
    std::string Title = "Film";
    std::string Author = "Author";
    std::string Info = "Info";

    void AddClip(const std::vector<Track>& tracks, const std::vector<Frame>& frames);
    // Every block compressed, the header first.
    std::vector<std::vector<uint8_t>> Blocks() const;
    std::vector<uint8_t> Bytes() const;
    uint32_t FrameCount() const { return m_frames; }

private:
    engine::TCassetteNumbering m_numbering;
    std::vector<std::vector<uint8_t>> m_clips;
    uint32_t m_frames = 0;
};

// A compressed block holding content as it stands.
std::vector<uint8_t> compressedBlock(const std::vector<uint8_t>& content);

}

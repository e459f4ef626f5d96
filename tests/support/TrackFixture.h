#pragma once
// Track files and the pieces they are made of, written by hand from the
// stored layouts (never through the engine's writers), so that a mistake the
// readers and writers share still shows. All integers little-endian.
//
// - slide record: int16 state, int32 X, Y, Z, bytes phase, size, motor
//   speed, motor power, int32 pose reference, int32 motor reference, int16
//   pose byte count and the pose bytes, int16 motor byte count and the motor
//   bytes;
// - slide list: int32 count, then the slide records;
// - track header, 1368 bytes: uint32 0xFE171157, uint32 0xBEDA01AD, the
//   track name, the actor file name, 256 unused bytes and the track path as
//   fixed 256-byte strings (length byte and characters), 4 unused bytes, the
//   int16 track kind at 1036, 322 unused bytes, uint32 0xA6E1ADEB and uint32
//   0x83071827;
// - track file (.trc): the header, the actor file name as a fixed 256-byte
//   string, the slide list;
// - tape track record: the header, uint32 body size, then the slide list
//   followed by the actor record.

#include "platform/stream/Endian.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct SlideRecord {
    int16_t state = 1;
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    uint8_t phase = 0;
    uint8_t size = 50;
    uint8_t motorSpeed = 0;
    uint8_t motorPower = 0;
    int32_t poseRef = 0;
    int32_t motorRef = 0;
    std::vector<uint8_t> pose;
    std::vector<uint8_t> motor;
};

void putSlide(platform::ByteWriter& out, const SlideRecord& slide);
void putSlideList(platform::ByteWriter& out, const std::vector<SlideRecord>& slides);

struct TrackHeader {
    uint32_t magic = 0xFE171157;
    std::string name;
    std::string actorFile;
    std::string trackPath;
    int16_t kind = 0;
    // Written into every byte that no field uses: authoring programs leave
    // all sorts of things there, and readers must carry them along.
    uint8_t filler = 0;
};

inline constexpr size_t kTrackHeaderBytes = 1368;

std::vector<uint8_t> trackHeaderBytes(const TrackHeader& header);

std::vector<uint8_t> trackFileBytes(const TrackHeader& header, const std::string& actorFile,
                                    const std::vector<SlideRecord>& slides);
void writeTrackFile(const std::filesystem::path& path, const TrackHeader& header, const std::string& actorFile,
                    const std::vector<SlideRecord>& slides);

// bodySize, when given, is written in place of the true body length.
void putTapeTrack(platform::ByteWriter& out, const TrackHeader& header, const std::vector<SlideRecord>& slides,
                  const std::vector<uint8_t>& actorRecord, std::optional<uint32_t> bodySize = std::nullopt);

// An actor record of one phase with no bones and no shapes: the skeleton
// (int16 kind 5, 4 reserved bytes, the name as length byte and 7
// characters, int16 id, int16 flags, uint8 phase count 1, int16 child count
// 0), one int16 shape count 0 and the int16 link count 0.
std::vector<uint8_t> bareActorRecord(const std::string& name);
// An actor file around a record: uint32 reserved, uint32 0x00AC7084, record.
std::vector<uint8_t> actorFileFromRecord(const std::vector<uint8_t>& record);

}

#pragma once
// Tape files and shot folders, written by hand from the stored layouts.
//
// Tape file (.tape), little-endian: uint32 0x0575BEDA, uint32 0x00571117, an
// int32 track count, the tape track records (TrackFixture.h), the camera
// block (a camera file, CameraFixture.h), then the event text after its
// uint32 byte length (EventFile.h). A new empty tape is the signature and a
// count of 0. A count below 1 ends the file.
//
// Shot folder: one track file per actor, "CAM.TCA" and "Aux_Track.ZOB", each
// only when given.

#include "tests/support/CameraFixture.h"
#include "tests/support/TrackFixture.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct TapeTrack {
    TrackHeader header;
    std::vector<SlideRecord> slides;
    std::vector<uint8_t> actorRecord;
};

struct TapeContent {
    std::vector<TapeTrack> tracks;
    // Written in place of the number of tracks when given.
    std::optional<int32_t> declaredTracks;
    int32_t cameraCount = 0;
    std::vector<CameraRecord> cameraRecords { CameraRecord {} };
    std::vector<std::string> events;
};

std::vector<uint8_t> tapeFileBytes(const TapeContent& tape);
void writeTapeFile(const std::filesystem::path& path, const TapeContent& tape);

struct ShotTrackFile {
    std::string fileName;  // as it lies in the folder, e.g. "Pes.trc"
    TrackHeader header;
    std::string actorFile;  // stored form, e.g. "c:\zota\Herci_Cat\pes.act"
    std::vector<SlideRecord> slides;
};

struct ShotFolder {
    std::vector<ShotTrackFile> tracks;
    std::optional<std::vector<uint8_t>> camera;     // the bytes of CAM.TCA
    std::optional<std::vector<std::string>> events; // the lines of Aux_Track.ZOB
};

// Creates the folder when needed.
void writeShotFolder(const std::filesystem::path& folder, const ShotFolder& shot);

}

#pragma once
// A cassette for the export's tests and benchmarks: clips of the walker
// figure crossing the stage, one actor track each. The figure steps a little
// further every frame and changes its phase every fourth frame; the camera
// takes a new key every eighth frame, so that the player interpolates between
// records. No titles: they run on a wall-clock timer.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace testsupport {

// Block 0 is the header (TotalLength the sum of the lengths, in frames at 5
// a second), then one clip block per length; a clip of L frames carries
// L - 1 frame records.
std::vector<uint8_t> filmCassetteBytes(const std::vector<int>& clipLengths);
void writeFilmCassette(const std::filesystem::path& path, const std::vector<int>& clipLengths);

// Offsets of the cassette's blocks (the header block first).
std::vector<size_t> cassetteBlockOffsets(const std::vector<uint8_t>& cassette);

}

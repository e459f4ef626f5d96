#pragma once
// Writes camera files by hand from the stored layout: a 32-bit frame count n,
// then n + 1 records of six 16-bit camera words and a 12-byte atmosphere.

#include <array>
#include <cstdint>
#include <vector>

namespace testsupport {

struct CameraRecord {
    std::array<int16_t, 6> camera {};   // CX, CY, CamDist, Zoom, Tilt, Rotation
    uint32_t fogColor = 0;
    uint8_t tint = 0;
    uint8_t density = 0;
};

// declaredCount is written as the count; the records follow as given.
std::vector<uint8_t> cameraFileBytes(int32_t declaredCount, const std::vector<CameraRecord>& records);

}

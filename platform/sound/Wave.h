#pragma once
// RIFF WAVE images in memory: the header chunks are walked with every length
// checked against the bytes that remain; only integer PCM of 8 or 16 bits,
// mono or stereo, is accepted.

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace platform {

class WaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct WaveFormat {
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 0;  // 8: unsigned samples, 16: signed little-endian
    uint16_t blockAlign() const { return static_cast<uint16_t>(channels * bitsPerSample / 8); }
};

struct WaveData {
    WaveFormat format;
    const uint8_t* samples = nullptr;  // points into the image passed to parseWave
    size_t size = 0;                   // whole sample frames only
};

// Throws WaveError naming the fault.
WaveData parseWave(const uint8_t* image, size_t size);

}

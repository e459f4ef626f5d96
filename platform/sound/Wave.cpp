#include "platform/sound/Wave.h"

#include "platform/stream/Endian.h"

#include <cstring>
#include <optional>

namespace platform {

namespace {

bool isId(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

WaveFormat parseFormat(const uint8_t* p, uint32_t length)
{
    if (length < 16)
        throw WaveError("WAVE fmt chunk is too short");
    if (getU16(p) != 1)
        throw WaveError("WAVE data is not PCM");
    WaveFormat f;
    f.channels = getU16(p + 2);
    f.sampleRate = getU32(p + 4);
    f.bitsPerSample = getU16(p + 14);
    if (f.channels < 1 || f.channels > 2)
        throw WaveError("WAVE file has an unsupported number of channels");
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16)
        throw WaveError("WAVE file has an unsupported sample size");
    if (f.sampleRate < 1000 || f.sampleRate > 384000)
        throw WaveError("WAVE file has an unsupported sample rate");
    if (getU16(p + 12) != f.blockAlign())
        throw WaveError("WAVE fmt chunk has a wrong block size");
    return f;
}

}

WaveData parseWave(const uint8_t* image, size_t size)
{
    if (!image || size < 12 || !isId(image, "RIFF") || !isId(image + 8, "WAVE"))
        throw WaveError("Not a RIFF WAVE file");
    const uint32_t riffLength = getU32(image + 4);
    if (riffLength < 4 || riffLength > size - 8)
        throw WaveError("RIFF length runs past the end of the file");

    const size_t end = 8 + static_cast<size_t>(riffLength);
    size_t pos = 12;
    std::optional<WaveFormat> format;
    for (;;) {
        if (end - pos < 8)
            throw WaveError(end == pos ? "WAVE file has no data chunk" : "WAVE chunk header is cut short");
        const uint8_t* header = image + pos;
        const uint32_t length = getU32(header + 4);
        pos += 8;
        if (length > end - pos)
            throw WaveError("WAVE chunk runs past the end of the file");
        if (isId(header, "fmt ")) {
            format = parseFormat(image + pos, length);
        } else if (isId(header, "data")) {
            if (!format)
                throw WaveError("WAVE data comes before its fmt chunk");
            WaveData wave;
            wave.format = *format;
            wave.samples = image + pos;
            wave.size = length - length % format->blockAlign();
            return wave;
        }
        pos += length;
        if ((length & 1) && pos < end)
            ++pos;  // chunks are padded to an even length
    }
}

}

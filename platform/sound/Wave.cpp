#include "platform/sound/Wave.h"

#include "platform/stream/ByteCursor.h"

#include <cstring>
#include <optional>

namespace platform {

namespace {

// Every length is checked before the field is read; a fault that still
// occurs is a damaged file all the same.
[[noreturn]] void waveFault(const CursorFault& fault)
{
    throw WaveError("WAVE file is damaged: " + fault.describe());
}

bool isId(std::span<const uint8_t> id, const char* name) { return std::memcmp(id.data(), name, 4) == 0; }

// The fmt chunk: format tag, channels, sample rate, bytes per second, block
// size, bits per sample (16 bytes, more allowed).
WaveFormat parseFormat(ByteCursor in)
{
    if (in.remaining() < 16)
        throw WaveError("WAVE fmt chunk is too short");
    if (in.u16("FormatTag") != 1)
        throw WaveError("WAVE data is not PCM");
    WaveFormat f;
    f.channels = in.u16("Channels");
    f.sampleRate = in.u32("SampleRate");
    in.skip(4, "BytesPerSecond");
    const uint16_t blockAlign = in.u16("BlockAlign");
    f.bitsPerSample = in.u16("BitsPerSample");
    if (f.channels < 1 || f.channels > 2)
        throw WaveError("WAVE file has an unsupported number of channels");
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16)
        throw WaveError("WAVE file has an unsupported sample size");
    if (f.sampleRate < 1000 || f.sampleRate > 384000)
        throw WaveError("WAVE file has an unsupported sample rate");
    if (blockAlign != f.blockAlign())
        throw WaveError("WAVE fmt chunk has a wrong block size");
    return f;
}

}

WaveData parseWave(const uint8_t* image, size_t size)
{
    ByteCursor file(image, size, "WAVE", &waveFault);
    if (file.remaining() < 12)
        throw WaveError("Not a RIFF WAVE file");
    const std::span<const uint8_t> riff = file.view(4, "RIFF");
    const uint32_t riffLength = file.u32("RiffLength");
    if (!isId(riff, "RIFF") || !isId(file.view(4, "WAVE"), "WAVE"))
        throw WaveError("Not a RIFF WAVE file");
    // The RIFF length counts the form type just read.
    if (riffLength < 4 || riffLength - 4 > file.remaining())
        throw WaveError("RIFF length runs past the end of the file");

    ByteCursor in = file.slice(riffLength - 4, "RIFF");
    std::optional<WaveFormat> format;
    for (;;) {
        if (in.remaining() < 8)
            throw WaveError(in.atEnd() ? "WAVE file has no data chunk" : "WAVE chunk header is cut short");
        const std::span<const uint8_t> id = in.view(4, "ChunkId");
        const uint32_t length = in.u32("ChunkLength");
        if (length > in.remaining())
            throw WaveError("WAVE chunk runs past the end of the file");
        ByteCursor chunk = in.slice(length, "chunk");
        if (isId(id, "fmt ")) {
            format = parseFormat(chunk);
        } else if (isId(id, "data")) {
            if (!format)
                throw WaveError("WAVE data comes before its fmt chunk");
            WaveData wave;
            wave.format = *format;
            wave.samples = chunk.view(length, "Samples").data();
            wave.size = length - length % format->blockAlign();
            return wave;
        }
        // Chunks are padded to an even length.
        if ((length & 1) && !in.atEnd())
            in.skip(1, "Pad");
    }
}

}

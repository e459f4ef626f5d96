#pragma once
// Writes an AVI file: one video stream of uncompressed DIB frames and an
// optional PCM audio stream, with the OpenDML extension so that a video may
// grow past the 1 GiB a plain RIFF AVI can index. Every file carries the
// legacy index (idx1) for its first RIFF segment and the OpenDML indexes for
// all segments.
//
// The file is written through AtomicFile and put in the target's place only
// by finish(), so a failed or abandoned video leaves an older file intact;
// one left behind by a killed writer is found by removeAbandonedTemporaries.
// Errors throw IoError. Bytes reach the file in blocks of a megabyte (a
// frame's size when larger), written on a thread of their own while the next
// block is gathered; frames stored in another file are read straight into
// the blocks.

#include "platform/stream/Stream.h"

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct AviVideoFormat {
    int32_t width = 0;
    int32_t height = 0;
    int bitsPerPixel = 24;      // 1, 4, 8 or 24
    uint32_t scale = 1000;      // time per frame is scale / rate seconds
    uint32_t rate = 1000;
    std::string name;           // stream name (strn)
};

struct AviAudioFormat {
    // The WAVEFORMATEX bytes as the wave file holds them (at least 16 bytes).
    std::vector<uint8_t> waveFormat;
    uint16_t blockAlign() const;
    uint32_t bytesPerSecond() const;
};

// The BITMAPINFO of a frame (40-byte header plus, for 1 and 8 bits, the
// colour table) and the frame's pixels as bottom-up rows padded to 32 bits.
struct DibFrame {
    std::vector<uint8_t> info;
    std::vector<uint8_t> bits;
};

int32_t dibRowBytes(int32_t width, int bitsPerPixel);
// One row of a DIB of the given depth from width pixels (as makeDibFrame
// converts them); out holds dibRowBytes(width, bitsPerPixel) bytes.
void dibRow(const QRgb* pixels, int32_t width, int bitsPerPixel, uint8_t* out);
// Converts a picture to a DIB of the given depth: 8 bits map each pixel to the
// nearest colour of a fixed 6x6x6 cube with grey steps, 4 bits to the nearest
// of the sixteen standard colours, 1 bit by brightness.
DibFrame makeDibFrame(const QImage& picture, int bitsPerPixel);
// The fixed 256-entry colour table used for 8-bit frames (0x00RRGGBB).
const std::vector<uint32_t>& aviPalette8();

class AviFileWriter {
public:
    AviFileWriter(const std::filesystem::path& target, const AviVideoFormat& video, const AviAudioFormat* audio);
    ~AviFileWriter();
    AviFileWriter(const AviFileWriter&) = delete;
    AviFileWriter& operator=(const AviFileWriter&) = delete;

    // Adds one key frame; bits must be dibRowBytes * height bytes.
    void writeFrame(const std::vector<uint8_t>& bits);
    // Adds one key frame whose bytes fill writes straight into the file's
    // buffer: size bytes, the rows bottom-up. An exception from fill passes
    // on and leaves the video unfinishable.
    void writeFrameWith(const std::function<void(uint8_t* bits, size_t size)>& fill);
    // Adds one key frame whose bytes stand in source from offset on, as the
    // video stores them (the rows bottom-up); they are read straight into
    // the file's blocks. False when source holds fewer bytes; the video is
    // then unfinishable.
    bool writeFrameFrom(const FileStream& source, int64_t offset);
    // Adds audio bytes (whole blocks) to the sound track.
    void writeAudio(const uint8_t* data, size_t size);
    // Completes the headers and indexes and puts the file in the target's place.
    void finish();

    int64_t framesWritten() const;
    // Segment size at which a new RIFF segment starts; tests lower it to
    // exercise the OpenDML path without writing a gigabyte.
    void setSegmentLimit(int64_t bytes);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}

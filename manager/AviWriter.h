#pragma once
// Writes an AVI video from a stream of BMP images (the AVI export's frame
// file), one image per video frame, optionally with a wave file as the sound
// track. Frames are stored uncompressed at the chosen depth. The video is
// written under a temporary name beside FileName and takes its place only
// when it is whole. Errors are thrown as std::runtime_error with English
// texts. Main thread.

#include "platform/stream/Stream.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace manager {

enum class TPixelFormat { pf1bit, pf4bit, pf8bit, pf24bit };

class TAviWriter {
public:
    // Frame size a tenth of the screen's, a second per frame, 8 bits.
    TAviWriter();

    int32_t Height() const { return m_height; }
    void SetHeight(int32_t h) { m_height = h; }
    int32_t Width() const { return m_width; }
    void SetWidth(int32_t w) { m_width = w; }
    // Milliseconds per frame.
    int32_t FrameTime() const { return m_frameTime; }
    void SetFrameTime(int32_t ms) { m_frameTime = ms; }
    const QString& FileName() const { return m_fileName; }
    void SetFileName(const QString& name) { m_fileName = name; }
    const QString& WavFileName() const { return m_wavFileName; }
    // Accepts only names ending in ".wav" (any case); an equal name in
    // another case changes nothing.
    void SetWavFileName(const QString& name);

    // (0, size) before the first frame, (position, size) after each image is
    // read, (0, 0) when the frames are done, also after a failure.
    std::function<void(int32_t done, int32_t max)> OnProgress;

    // Not owned; must stay valid during SaveAvi.
    platform::Stream* FrameSource = nullptr;
    TPixelFormat PixelFormat = TPixelFormat::pf8bit;

    void SaveAvi();

private:
    void progress(int64_t done, int64_t max);

    int32_t m_height;
    int32_t m_width;
    int32_t m_frameTime = 1000;
    QString m_fileName;
    QString m_wavFileName;
};

}

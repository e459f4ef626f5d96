#include "manager/AviWriter.h"

#include "platform/avi/AviFileWriter.h"
#include "platform/sound/Wave.h"
#include "platform/stream/Endian.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>

namespace manager {

namespace {

constexpr uint32_t kFileWriteError = 0x8004406E;

[[noreturn]] void fail(const char* text) { throw std::runtime_error(text); }

// A frame image whose headers cannot be read is a damaged frame file.
[[noreturn]] void frameFault(const platform::CursorFault&) { fail("Invalid frame image"); }

int bitsOf(TPixelFormat f)
{
    switch (f) {
    case TPixelFormat::pf1bit:
        return 1;
    case TPixelFormat::pf4bit:
        return 4;
    case TPixelFormat::pf8bit:
        return 8;
    case TPixelFormat::pf24bit:
        return 24;
    }
    fail("Invalid pixel foramt");
}

// Reads the next BMP image of the frame stream: the file header, the info
// header, its colour table and exactly the rows it declares. Returns nothing
// at the end of the stream; throws on a damaged image.
std::optional<QImage> readBmp(platform::Stream& source)
{
    const int64_t start = source.Position();
    const int64_t remaining = source.Size() - start;
    if (remaining <= 0)
        return std::nullopt;
    // The file header and the info header: read from the stream, then taken
    // field by field.
    uint8_t head[14 + 40];
    const int64_t got = source.Read(head, std::min<int64_t>(remaining, sizeof head));
    platform::ByteCursor in(head, static_cast<size_t>(std::max<int64_t>(got, 0)), "frame image", &frameFault);
    const std::span<const uint8_t> type = in.view(2, "Type");
    if (type[0] != 'B' || type[1] != 'M')
        fail("Invalid frame image");
    in.skip(12, "FileHeader");
    const uint32_t infoSize = in.u32("InfoSize");
    const int32_t width = in.i32("Width");
    const int32_t height = in.i32("Height");
    in.skip(2, "Planes");
    const uint16_t bits = in.u16("BitCount");
    in.skip(16, "Compression");
    uint32_t colours = in.u32("ClrUsed");
    if (infoSize < 40 || width <= 0 || height == 0 || height == std::numeric_limits<int32_t>::min() || width > 32767
        || std::abs(height) > 32767 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        fail("Invalid frame image");
    if (colours == 0 && bits <= 8)
        colours = 1u << bits;
    const int64_t rowBytes = platform::dibRowBytes(width, bits);
    const int64_t length = 14 + static_cast<int64_t>(infoSize) + 4LL * colours + rowBytes * std::abs(height);
    if (colours > 256 || length > remaining)
        fail("Invalid frame image");
    std::vector<uint8_t> image(static_cast<size_t>(length));
    std::copy(head, head + sizeof head, image.begin());
    if (source.Read(image.data() + sizeof head, length - static_cast<int64_t>(sizeof head)) != length - static_cast<int64_t>(sizeof head))
        fail("Invalid frame image");
    // The stored length field may disagree with what the headers declare.
    platform::putU32(image.data() + 2, static_cast<uint32_t>(length));
    QImage picture = QImage::fromData(image.data(), static_cast<int>(image.size()), "BMP");
    if (picture.isNull())
        fail("Invalid frame image");
    return picture;
}

// The sound track: the wave file's samples, handed out frame by frame.
struct WaveTrack {
    std::vector<uint8_t> file;
    platform::WaveData data;
    platform::AviAudioFormat format;
    size_t written = 0;
};

std::unique_ptr<WaveTrack> openWave(const QString& name)
{
    auto track = std::make_unique<WaveTrack>();
    try {
        track->file = platform::readWholeFile(std::filesystem::path(name.toStdString()));
    } catch (const platform::IoError&) {
        fail("A disk error occurred while opening the audio file.");
    }
    try {
        track->data = platform::parseWave(track->file.data(), track->file.size());
    } catch (const platform::WaveError&) {
        fail("The file could not be read, indicating a corrupt file or an unrecognized format.");
    }
    const platform::WaveFormat& f = track->data.format;
    platform::ByteWriter w;
    w.u16(1);
    w.u16(f.channels);
    w.u32(f.sampleRate);
    w.u32(f.sampleRate * f.blockAlign());
    w.u16(f.blockAlign());
    w.u16(f.bitsPerSample);
    track->format.waveFormat = w.data();
    return track;
}

// Writes the samples up to the given end (in bytes of sample data).
void writeWaveUpTo(platform::AviFileWriter& avi, WaveTrack& wave, size_t end)
{
    end = std::min(end, wave.data.size);
    if (end > wave.written) {
        avi.writeAudio(wave.data.samples + wave.written, end - wave.written);
        wave.written = end;
    }
}

// Bytes of sample data that play before the given time.
size_t waveBytesBefore(const WaveTrack& wave, int64_t ms)
{
    return static_cast<size_t>(ms * wave.data.format.sampleRate / 1000) * wave.data.format.blockAlign();
}

}

TAviWriter::TAviWriter()
{
    QSize screen(640, 480);
    if (QScreen* s = QGuiApplication::primaryScreen())
        screen = s->size();
    m_height = screen.height() / 10;
    m_width = screen.width() / 10;
}

void TAviWriter::SetWavFileName(const QString& name)
{
    if (name.compare(m_wavFileName, Qt::CaseInsensitive) == 0)
        return;
    if (QFileInfo(name).suffix().toLower() != "wav" || !name.contains('.'))
        fail("WavFileName must name a file with the .wav extension");
    m_wavFileName = name;
}

void TAviWriter::progress(int64_t done, int64_t max)
{
    if (OnProgress)
        OnProgress(static_cast<int32_t>(std::min<int64_t>(done, INT32_MAX)), static_cast<int32_t>(std::min<int64_t>(max, INT32_MAX)));
}

void TAviWriter::SaveAvi()
{
    if (!FrameSource)
        fail("No video frames to write");
    if (m_width <= 0 || m_height <= 0 || m_frameTime <= 0)
        fail("Failed to create AVI video stream");
    std::unique_ptr<WaveTrack> wave;
    if (!m_wavFileName.isEmpty())
        wave = openWave(m_wavFileName);

    platform::AviVideoFormat format { m_width, m_height, bitsOf(PixelFormat), static_cast<uint32_t>(m_frameTime), 1000, "Corvanta movie" };
    std::unique_ptr<platform::AviFileWriter> avi;
    try {
        avi = std::make_unique<platform::AviFileWriter>(std::filesystem::path(m_fileName.toStdString()), format, wave ? &wave->format : nullptr);
    } catch (const platform::IoError&) {
        fail("Failed to create AVI video work file");
    }

    platform::Stream& source = *FrameSource;
    const int64_t size = source.Size();
    progress(0, size);
    struct ProgressEnd {
        TAviWriter* writer;
        ~ProgressEnd() { writer->progress(0, 0); }
    } progressEnd { this };

    source.SetPosition(0);
    QImage frame(m_width, m_height, QImage::Format_RGB32);
    int64_t frames = 0;
    while (source.Position() < size) {
        QImage picture = *readBmp(source);
        progress(source.Position(), size);
        frame.fill(picture.pixel(0, 0));
        {
            QPainter painter(&frame);
            painter.drawImage(0, 0, picture);
        }
        platform::DibFrame dib = platform::makeDibFrame(frame, format.bitsPerPixel);
        try {
            avi->writeFrame(dib.bits);
            ++frames;
            if (wave)
                writeWaveUpTo(*avi, *wave, waveBytesBefore(*wave, frames * m_frameTime));
        } catch (const platform::IoError&) {
            char text[64];
            std::snprintf(text, sizeof text, "Failed to add frame to AVI. Err=%08X", kFileWriteError);
            throw std::runtime_error(text);
        }
    }
    if (frames == 0)
        fail("No video frames to write");
    try {
        if (wave)
            writeWaveUpTo(*avi, *wave, wave->data.size);
        avi->finish();
    } catch (const platform::IoError&) {
        fail("Unable to write output file");
    }
}

}

#include "manager/AviWriter.h"

#include "platform/avi/AviFileWriter.h"
#include "platform/sound/Wave.h"
#include "platform/stream/Endian.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <functional>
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

// The headers of the next BMP image of the frame stream, checked: the rows
// follow at the stream's position (after the colour table), bottom-up unless
// the height is negative. Nothing at the end of the stream; throws on a
// damaged image, before anything of it is used.
struct FrameImage {
    int64_t start = 0;
    int64_t rows = 0;  // where the rows start
    int32_t width = 0;
    int32_t height = 0;  // rows, positive
    bool bottomUp = true;
    uint16_t bits = 0;
    uint32_t compression = 0;
    std::vector<QRgb> colours;
    int64_t rowBytes = 0;
    int64_t length = 0;  // the whole image, headers included
};

constexpr uint32_t kBiRgb = 0;

// The stream stands at start; end is its size.
std::optional<FrameImage> readFrameHead(platform::Stream& source, int64_t start, int64_t end)
{
    FrameImage f;
    f.start = start;
    const int64_t remaining = end - f.start;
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
    f.width = in.i32("Width");
    const int32_t height = in.i32("Height");
    in.skip(2, "Planes");
    f.bits = in.u16("BitCount");
    f.compression = in.u32("Compression");
    in.skip(12, "SizeAndResolution");
    uint32_t colours = in.u32("ClrUsed");
    if (infoSize < 40 || f.width <= 0 || height == 0 || height == std::numeric_limits<int32_t>::min() || f.width > 32767
        || std::abs(height) > 32767 || (f.bits != 1 && f.bits != 4 && f.bits != 8 && f.bits != 24 && f.bits != 32))
        fail("Invalid frame image");
    if (colours == 0 && f.bits <= 8)
        colours = 1u << f.bits;
    f.height = std::abs(height);
    f.bottomUp = height > 0;
    f.rowBytes = platform::dibRowBytes(f.width, f.bits);
    f.length = 14 + static_cast<int64_t>(infoSize) + 4LL * colours + f.rowBytes * f.height;
    if (colours > 256 || f.length > remaining)
        fail("Invalid frame image");
    // The rest of the info header, then the colour table.
    std::vector<uint8_t> table(static_cast<size_t>(infoSize - 40 + 4 * colours));
    if (source.Read(table.data(), static_cast<int64_t>(table.size())) != static_cast<int64_t>(table.size()))
        fail("Invalid frame image");
    for (uint32_t i = 0; i < colours; ++i) {
        const uint8_t* c = table.data() + (infoSize - 40) + 4 * i;
        f.colours.push_back(qRgb(c[2], c[1], c[0]));
    }
    f.rows = f.start + 14 + static_cast<int64_t>(table.size()) + 40;
    return f;
}

// A compressed image, decoded by the image library; the stream is at its
// start and is left after it.
QImage decodeFrame(platform::Stream& source, const FrameImage& f)
{
    std::vector<uint8_t> image(static_cast<size_t>(f.length));
    source.SetPosition(f.start);
    if (source.Read(image.data(), f.length) != f.length)
        fail("Invalid frame image");
    // The stored length field may disagree with what the headers declare.
    platform::putU32(image.data() + 2, static_cast<uint32_t>(f.length));
    QImage picture = QImage::fromData(image.data(), static_cast<int>(image.size()), "BMP");
    if (picture.isNull())
        fail("Invalid frame image");
    return picture.convertToFormat(QImage::Format_RGB32);
}

// Row y (top-down) of an uncompressed image's rows as pixels.
void decodeRow(const FrameImage& f, const uint8_t* rows, int32_t y, QRgb* out)
{
    const uint8_t* row = rows + f.rowBytes * (f.bottomUp ? f.height - 1 - y : y);
    const auto colour = [&](uint32_t index) { return index < f.colours.size() ? f.colours[index] : qRgb(0, 0, 0); };
    for (int32_t x = 0; x < f.width; ++x) {
        switch (f.bits) {
        case 32: out[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]); break;
        case 24: out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
        case 8: out[x] = colour(row[x]); break;
        case 4: out[x] = colour((row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F); break;
        default: out[x] = colour((row[x / 8] >> (7 - x % 8)) & 1); break;
        }
    }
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
    // Frames as stored in a file go from file to file.
    const auto* sourceFile = dynamic_cast<const platform::FileStream*>(&source);
    const int bits = format.bitsPerPixel;
    const int64_t videoRow = platform::dibRowBytes(m_width, bits);
    std::vector<uint8_t> rows;
    std::vector<QRgb> picture;
    std::vector<QRgb> line(static_cast<size_t>(m_width));
    int64_t frames = 0;
    // Positions are counted here rather than asked of the stream, so that a
    // frame costs the file no more than its two reads.
    for (int64_t at = 0; at < size;) {
        const FrameImage f = *readFrameHead(source, at, size);
        // The frame file's own images (24 bits, bottom-up, the video's size)
        // are the video's rows as they stand: copied from the file, or read
        // straight into the video's buffer. Others are placed on their
        // top-left pixel's colour and cut.
        const bool asStored = f.compression == kBiRgb && f.bits == 24 && f.bottomUp && f.width == m_width && f.height == m_height && bits == 24;
        const bool copied = asStored && sourceFile;
        std::function<void(uint8_t*, size_t)> fill;
        if (asStored && !copied) {
            fill = [&](uint8_t* out, size_t n) {
                if (source.Read(out, static_cast<int64_t>(n)) != static_cast<int64_t>(n))
                    fail("Invalid frame image");
            };
        } else if (!asStored) {
            int32_t pw = f.width, ph = f.height;
            if (f.compression == kBiRgb) {
                rows.resize(static_cast<size_t>(f.rowBytes * f.height));
                if (source.Read(rows.data(), static_cast<int64_t>(rows.size())) != static_cast<int64_t>(rows.size()))
                    fail("Invalid frame image");
                // Only the rows the video shows.
                ph = std::min(f.height, m_height);
                picture.resize(static_cast<size_t>(f.width) * static_cast<size_t>(ph));
                for (int32_t y = 0; y < ph; ++y)
                    decodeRow(f, rows.data(), y, picture.data() + static_cast<size_t>(f.width) * static_cast<size_t>(y));
            } else {
                const QImage decoded = decodeFrame(source, f);
                pw = decoded.width();
                ph = decoded.height();
                picture.resize(static_cast<size_t>(pw) * static_cast<size_t>(ph));
                for (int32_t y = 0; y < ph; ++y)
                    std::copy_n(reinterpret_cast<const QRgb*>(decoded.constScanLine(y)), pw, picture.data() + static_cast<size_t>(pw) * static_cast<size_t>(y));
            }
            fill = [&, pw, ph](uint8_t* out, size_t) {
                const QRgb corner = picture[0];
                for (int32_t y = 0; y < m_height; ++y) {
                    const QRgb* src = y < ph ? picture.data() + static_cast<size_t>(pw) * static_cast<size_t>(y) : nullptr;
                    for (int32_t x = 0; x < m_width; ++x)
                        line[static_cast<size_t>(x)] = src && x < pw ? src[x] : corner;
                    platform::dibRow(line.data(), m_width, bits, out + videoRow * (m_height - 1 - y));
                }
            };
        }
        progress(f.start + f.length, size);
        try {
            if (copied) {
                if (!avi->writeFrameFrom(*sourceFile, f.rows))
                    fail("Invalid frame image");
            } else {
                avi->writeFrameWith(fill);
            }
            ++frames;
            if (wave)
                writeWaveUpTo(*avi, *wave, waveBytesBefore(*wave, frames * m_frameTime));
        } catch (const platform::IoError&) {
            char text[64];
            std::snprintf(text, sizeof text, "Failed to add frame to AVI. Err=%08X", kFileWriteError);
            throw std::runtime_error(text);
        }
        at = f.start + f.length;
        source.SetPosition(at);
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

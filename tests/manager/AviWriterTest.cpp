#include "manager/AviWriter.h"
#include "manager/avicFrames.h"
#include "platform/stream/Endian.h"
#include "tests/support/Ffmpeg.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/RiffWalker.h"
#include "tests/support/TempDir.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>

using manager::TAviWriter;
using manager::TPixelFormat;

namespace {

std::vector<uint8_t> bmpBytes(const QImage& img)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    img.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    return std::vector<uint8_t>(data.begin(), data.end());
}

QImage solid(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

platform::MemoryStream frameFile(const std::vector<QImage>& frames)
{
    platform::MemoryStream s;
    for (const auto& f : frames) {
        auto b = bmpBytes(f);
        s.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
    }
    return s;
}

// A BMP file of an indexed image: its colour table, and its rows (bottom-up,
// each padded to four bytes) or its RLE data as given.
std::vector<uint8_t> indexedBmp(int width, int height, uint16_t bits, uint32_t compression, const std::vector<QRgb>& table,
    const std::vector<uint8_t>& pixels)
{
    const uint32_t offBits = 14 + 40 + 4 * static_cast<uint32_t>(table.size());
    platform::ByteWriter w;
    w.bytes("BM", 2);
    w.u32(offBits + static_cast<uint32_t>(pixels.size()));
    w.u32(0);
    w.u32(offBits);
    w.u32(40);
    w.i32(width);
    w.i32(height);
    w.u16(1);
    w.u16(bits);
    w.u32(compression);
    w.u32(static_cast<uint32_t>(pixels.size()));
    w.i32(0);
    w.i32(0);
    w.u32(static_cast<uint32_t>(table.size()));
    w.u32(0);
    for (QRgb c : table) {
        w.u8(static_cast<uint8_t>(qBlue(c)));
        w.u8(static_cast<uint8_t>(qGreen(c)));
        w.u8(static_cast<uint8_t>(qRed(c)));
        w.u8(0);
    }
    w.bytes(pixels.data(), pixels.size());
    return w.data();
}

std::vector<uint8_t> waveFile(int samples)
{
    platform::ByteWriter w;
    w.bytes("RIFF", 4);
    w.u32(36 + 2 * samples);
    w.bytes("WAVEfmt ", 8);
    w.u32(16);
    w.u16(1);
    w.u16(1);
    w.u32(8000);
    w.u32(16000);
    w.u16(2);
    w.u16(16);
    w.bytes("data", 4);
    w.u32(2 * samples);
    for (int i = 0; i < samples; ++i)
        w.i16(static_cast<int16_t>(4000 * std::sin(i * 0.1)));
    return w.data();
}

}

TEST(AviWriter, WavFileNameNeedsWaveExtension)
{
    TAviWriter avi;
    avi.SetWavFileName("/a/b/Sound.WAV");
    EXPECT_EQ(avi.WavFileName(), "/a/b/Sound.WAV");
    avi.SetWavFileName("/a/b/sound.wav");  // same name in another case
    EXPECT_EQ(avi.WavFileName(), "/a/b/Sound.WAV");
    for (const char* bad : { "/a/music.mp3", "", "/a/wav" }) {
        try {
            avi.SetWavFileName(bad);
            FAIL() << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "WavFileName must name a file with the .wav extension");
        }
        EXPECT_EQ(avi.WavFileName(), "/a/b/Sound.WAV");
    }
}

TEST(AviWriter, FramesArePlacedOnTheirOwnCornerColourAndCut)
{
    if (!testsupport::haveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    testsupport::TempDir dir;
    QImage small = solid(4, 3, qRgb(0, 0, 255));
    small.setPixel(1, 1, qRgb(255, 0, 0));
    QImage large = solid(20, 20, qRgb(0, 255, 0));
    auto frames = frameFile({ small, large });
    TAviWriter avi;
    avi.SetWidth(8);
    avi.SetHeight(6);
    avi.SetFrameTime(42);
    avi.PixelFormat = TPixelFormat::pf24bit;
    avi.SetFileName(QString::fromStdString(dir.file("out.avi").string()));
    avi.FrameSource = &frames;
    std::vector<std::pair<int, int>> calls;
    avi.OnProgress = [&](int done, int max) { calls.emplace_back(done, max); };
    avi.SaveAvi();

    const int size = static_cast<int>(frames.Size());
    const std::vector<std::pair<int, int>> expectedCalls = { { 0, size }, { static_cast<int>(bmpBytes(small).size()), size }, { size, size }, { 0, 0 } };
    EXPECT_EQ(calls, expectedCalls);
    auto rgb = testsupport::decodeVideoRgb24(dir.file("out.avi"));
    ASSERT_TRUE(rgb.has_value());
    ASSERT_EQ(rgb->size(), 2u * 8 * 6 * 3);
    auto at = [&](int frame, int x, int y) { return std::vector<uint8_t>(rgb->begin() + (frame * 48 + y * 8 + x) * 3, rgb->begin() + (frame * 48 + y * 8 + x) * 3 + 3); };
    EXPECT_EQ(at(0, 1, 1), (std::vector<uint8_t> { 255, 0, 0 }));
    EXPECT_EQ(at(0, 7, 5), (std::vector<uint8_t> { 0, 0, 255 }));  // background of the corner colour
    EXPECT_EQ(at(1, 7, 5), (std::vector<uint8_t> { 0, 255, 0 }));
    EXPECT_EQ(testsupport::probeStreamValue(dir.file("out.avi"), 0, "r_frame_rate"), "500/21");
}

// The frame file may hold images of any depth the BMP format knows: their
// rows are read with their colour tables and their bottom-up or top-down order.
TEST(AviWriter, FramesOfEveryDepthKeepTheirColours)
{
    if (!testsupport::haveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    testsupport::TempDir dir;
    QImage picture = solid(8, 6, qRgb(0, 0, 255));
    picture.setPixel(1, 1, qRgb(255, 0, 0));
    picture.setPixel(6, 4, qRgb(255, 255, 255));
    QImage mono = picture.convertToFormat(QImage::Format_Mono, { qRgb(0, 0, 0), qRgb(255, 255, 255) });
    const struct {
        const char* what;
        std::vector<uint8_t> bmp;
        QImage expected;
    } cases[] = {
        { "24 bits, the writer's own", bmpBytes(picture), picture },
        { "indexed, with a colour table", [&] {
              QByteArray data;
              QBuffer buffer(&data);
              buffer.open(QIODevice::WriteOnly);
              picture.convertToFormat(QImage::Format_Indexed8).save(&buffer, "BMP");
              return std::vector<uint8_t>(data.begin(), data.end());
          }(),
          picture },
        // Indices past the colour table are black, never read from beyond
        // it: 4 bits with two colours and index 4 in the first column, and
        // RLE-compressed 8 bits with one colour and index 200 in the last.
        { "4 bits, past the colour table", [&] {
              std::vector<uint8_t> rows;
              for (int y = 0; y < 6; ++y)
                  rows.insert(rows.end(), { 0x41, 0x00, 0x00, 0x00 });
              return indexedBmp(8, 6, 4, 0, { qRgb(0, 0, 255), qRgb(255, 0, 0) }, rows);
          }(),
          [&] {
              QImage expected = solid(8, 6, qRgb(0, 0, 255));
              for (int y = 0; y < 6; ++y) {
                  expected.setPixel(0, y, qRgb(0, 0, 0));
                  expected.setPixel(1, y, qRgb(255, 0, 0));
              }
              return expected;
          }() },
        { "RLE 8 bits, past the colour table", [&] {
              std::vector<uint8_t> rle;
              for (int y = 0; y < 6; ++y)
                  rle.insert(rle.end(), { 7, 0, 1, 200, 0, 0 });
              rle.insert(rle.end(), { 0, 1 });
              // The image takes the room of its rows uncompressed.
              rle.resize(8 * 6);
              return indexedBmp(8, 6, 8, 1, { qRgb(0, 0, 255) }, rle);
          }(),
          [&] {
              QImage expected = solid(8, 6, qRgb(0, 0, 255));
              for (int y = 0; y < 6; ++y)
                  expected.setPixel(7, y, qRgb(0, 0, 0));
              return expected;
          }() },
        { "1 bit", [&] {
              QByteArray data;
              QBuffer buffer(&data);
              buffer.open(QIODevice::WriteOnly);
              mono.save(&buffer, "BMP");
              return std::vector<uint8_t>(data.begin(), data.end());
          }(),
          mono.convertToFormat(QImage::Format_RGB32) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::MemoryStream frames;
        frames.WriteBuffer(c.bmp.data(), static_cast<int64_t>(c.bmp.size()));
        TAviWriter avi;
        avi.SetWidth(8);
        avi.SetHeight(6);
        avi.SetFrameTime(40);
        avi.PixelFormat = TPixelFormat::pf24bit;
        avi.SetFileName(QString::fromStdString(dir.file("depth.avi").string()));
        avi.FrameSource = &frames;
        avi.SaveAvi();
        auto rgb = testsupport::decodeVideoRgb24(dir.file("depth.avi"));
        ASSERT_TRUE(rgb.has_value());
        ASSERT_EQ(rgb->size(), 8u * 6 * 3);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                const QRgb want = c.expected.pixel(x, y);
                const uint8_t* got = rgb->data() + (y * 8 + x) * 3;
                EXPECT_EQ(qRgb(got[0], got[1], got[2]), want | 0xFF000000u) << x << "," << y;
            }
    }
}

TEST(AviWriter, WaveFileBecomesSecondStream)
{
    if (!testsupport::haveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    testsupport::TempDir dir;
    auto wave = waveFile(12000);
    platform::writeFileAtomically(dir.file("tone.wav"), wave);
    auto frames = frameFile({ solid(8, 8, qRgb(1, 2, 3)), solid(8, 8, qRgb(4, 5, 6)) });
    TAviWriter avi;
    avi.SetWidth(8);
    avi.SetHeight(8);
    avi.SetFrameTime(500);
    avi.SetFileName(QString::fromStdString(dir.file("out.avi").string()));
    avi.SetWavFileName(QString::fromStdString(dir.file("tone.wav").string()));
    avi.FrameSource = &frames;
    avi.SaveAvi();
    EXPECT_EQ(testsupport::probeStreamValue(dir.file("out.avi"), 1, "codec_name"), "pcm_s16le");
    auto pcm = testsupport::runProgram("ffmpeg", { "-v", "error", "-xerror", "-i", QString::fromStdString(dir.file("out.avi").string()), "-map", "0:a",
                                                    "-f", "s16le", "-" });
    ASSERT_TRUE(pcm.has_value());
    EXPECT_TRUE(std::equal(pcm->begin(), pcm->end(), wave.begin() + 44, [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }));
    EXPECT_EQ(pcm->size(), wave.size() - 44);
}

TEST(AviWriter, FailuresLeaveOlderVideoAndSayWhy)
{
    testsupport::TempDir dir;
    auto out = dir.file("out.avi");
    platform::writeFileAtomically(out, { 'o', 'l', 'd' });
    platform::writeFileAtomically(dir.file("bad.wav"), { 'R', 'I', 'F', 'F', 0, 0 });
    auto good = frameFile({ solid(8, 8, qRgb(1, 2, 3)) });
    auto goodBytes = good.bytes();
    std::vector<uint8_t> truncated(goodBytes.begin(), goodBytes.end() - 10);
    std::vector<uint8_t> notBmp(60, 'x');

    struct Case { std::vector<uint8_t> frames; std::string wav; const char* message; };
    const Case cases[] = {
        { truncated, "", "Invalid frame image" },
        { notBmp, "", "Invalid frame image" },
        { {}, "", "No video frames to write" },
        { goodBytes, dir.file("missing.wav").string(), "A disk error occurred while opening the audio file." },
        { goodBytes, dir.file("bad.wav").string(), "The file could not be read, indicating a corrupt file or an unrecognized format." },
    };
    for (const auto& c : cases) {
        platform::MemoryStream frames(c.frames);
        TAviWriter avi;
        avi.SetWidth(8);
        avi.SetHeight(8);
        avi.SetFileName(QString::fromStdString(out.string()));
        if (!c.wav.empty())
            avi.SetWavFileName(QString::fromStdString(c.wav));
        avi.FrameSource = &frames;
        int lastMax = -1;
        avi.OnProgress = [&](int, int max) { lastMax = max; };
        try {
            avi.SaveAvi();
            ADD_FAILURE() << c.message;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        if (lastMax != -1) {
            EXPECT_EQ(lastMax, 0) << c.message;  // the frames-done report comes also after a failure
        }
        EXPECT_EQ(platform::readWholeFile(out), (std::vector<uint8_t> { 'o', 'l', 'd' })) << c.message;
    }
    // Nothing but the old video and the two wave files is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(AviWriter, AFullDiskLeavesOlderVideoAndSaysSo)
{
    testsupport::TempDir dir;
    auto out = dir.file("out.avi");
    platform::writeFileAtomically(out, { 'o', 'l', 'd' });
    // Frames as the export stores them, several megabytes of video: the disk
    // fills while frames are still being read.
    manager::AviFrameFile frames(dir.file("avi.tmp"));
    for (int i = 0; i < 8; ++i)
        frames.Append(solid(640, 480, qRgb(i, 2, 3)));
    TAviWriter avi;
    avi.SetWidth(640);
    avi.SetHeight(480);
    avi.PixelFormat = TPixelFormat::pf24bit;
    avi.SetFileName(QString::fromStdString(out.string()));
    avi.FrameSource = &frames.Stream();
    std::string message;
    {
        testsupport::FileSizeLimit full(3 << 20);
        try {
            avi.SaveAvi();
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
    }
    EXPECT_TRUE(message == "Failed to add frame to AVI. Err=8004406E" || message == "Unable to write output file") << message;
    EXPECT_EQ(platform::readWholeFile(out), (std::vector<uint8_t> { 'o', 'l', 'd' }));
    // Nothing but the old video and the frame file is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

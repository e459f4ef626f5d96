#include "platform/avi/AviFileWriter.h"
#include "platform/stream/Endian.h"
#include "tests/support/Ffmpeg.h"
#include "tests/support/RiffWalker.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

using namespace platform;
using testsupport::findChunk;

namespace {

// A frame that differs from its neighbours: a moving bar over a gradient.
QImage testFrame(int w, int h, int index)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 255) / w, (y * 255) / h, (index * 40) % 256));
    QPainter p(&img);
    p.fillRect((index * 7) % w, 0, 5, h, QColor(250, 250, 20));
    return img;
}

std::vector<uint8_t> rgbOf(const QImage& img)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QRgb c = img.pixel(x, y);
            out.push_back(static_cast<uint8_t>(qRed(c)));
            out.push_back(static_cast<uint8_t>(qGreen(c)));
            out.push_back(static_cast<uint8_t>(qBlue(c)));
        }
    return out;
}

// What a DIB of the given depth looks like when shown again.
QImage expandDib(const DibFrame& dib, int w, int h, int bits)
{
    QImage img(w, h, QImage::Format_RGB32);
    int row = dibRowBytes(w, bits);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = dib.bits.data() + static_cast<size_t>(row) * (h - 1 - y);
        for (int x = 0; x < w; ++x) {
            if (bits == 24) {
                img.setPixel(x, y, qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]));
            } else {
                int index = bits == 8 ? src[x] : bits == 4 ? (src[x / 2] >> (x % 2 ? 0 : 4)) & 0xF : (src[x / 8] >> (7 - x % 8)) & 1;
                const uint8_t* entry = dib.info.data() + 40 + 4 * index;
                img.setPixel(x, y, qRgb(entry[2], entry[1], entry[0]));
            }
        }
    }
    return img;
}

std::vector<uint8_t> toneWaveFormat()
{
    ByteWriter w;
    w.u16(1);       // PCM
    w.u16(1);       // mono
    w.u32(8000);
    w.u32(16000);
    w.u16(2);
    w.u16(16);
    return w.data();
}

}

TEST(AviFileWriter, DibSizesPerDepth)
{
    struct Case { int bits; size_t infoSize; size_t imageSize; };
    const Case cases[] = { { 24, 40, 192000 }, { 8, 1064, 64000 }, { 4, 104, 32000 }, { 1, 48, 8000 } };
    QImage frame(320, 200, QImage::Format_RGB32);
    frame.fill(Qt::white);
    for (const auto& c : cases) {
        DibFrame dib = makeDibFrame(frame, c.bits);
        EXPECT_EQ(dib.info.size(), c.infoSize) << c.bits;
        EXPECT_EQ(dib.bits.size(), c.imageSize) << c.bits;
        EXPECT_EQ(getU32(dib.info.data() + 20), c.imageSize);
    }
    EXPECT_EQ(dibRowBytes(3, 24), 12);
    EXPECT_EQ(dibRowBytes(33, 1), 8);
}

TEST(AviFileWriter, NearestColourAndBrightness)
{
    QImage img(4, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(255, 0, 0));
    img.setPixel(1, 0, qRgb(128, 128, 128));  // a grey step, not the cube's 153
    img.setPixel(2, 0, qRgb(10, 200, 240));
    img.setPixel(3, 0, qRgb(40, 40, 40));
    QImage eight = expandDib(makeDibFrame(img, 8), 4, 1, 8);
    EXPECT_EQ(eight.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_LE(std::abs(qRed(eight.pixel(1, 0)) - 128), 4);
    EXPECT_EQ(eight.pixel(2, 0), qRgb(0, 204, 255));
    QImage one = expandDib(makeDibFrame(img, 1), 4, 1, 1);
    EXPECT_EQ(one.pixel(0, 0), qRgb(0, 0, 0));        // red is dark
    EXPECT_EQ(one.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(one.pixel(3, 0), qRgb(0, 0, 0));
}

TEST(AviFileWriter, PlayersDecodeEveryDepthPixelForPixel)
{
    if (!testsupport::haveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    testsupport::TempDir dir;
    const int w = 40, h = 30, frames = 6;
    for (int bits : { 24, 8, 4, 1 }) {
        auto path = dir.file("movie" + std::to_string(bits) + ".avi");
        AviVideoFormat format { w, h, bits, 42, 1000, "Corvanta movie" };
        std::vector<uint8_t> expected;
        {
            AviFileWriter writer(path, format, nullptr);
            for (int i = 0; i < frames; ++i) {
                DibFrame dib = makeDibFrame(testFrame(w, h, i), bits);
                writer.writeFrame(dib.bits);
                auto rgb = rgbOf(expandDib(dib, w, h, bits));
                expected.insert(expected.end(), rgb.begin(), rgb.end());
            }
            writer.finish();
        }
        SCOPED_TRACE(bits);
        EXPECT_EQ(testsupport::probeStreamValue(path, 0, "codec_name"), "rawvideo");
        EXPECT_EQ(testsupport::probeStreamValue(path, 0, "width"), "40");
        EXPECT_EQ(testsupport::probeStreamValue(path, 0, "nb_read_frames"), "6");
        EXPECT_EQ(testsupport::probeStreamValue(path, 0, "r_frame_rate"), "500/21");
        auto decoded = testsupport::decodeVideoRgb24(path);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_TRUE(*decoded == expected);

        auto chunks = testsupport::walkRiff(readWholeFile(path));
        const auto* strh = findChunk(chunks, "strh");
        const auto* strf = findChunk(chunks, "strf");
        ASSERT_TRUE(strh && strf);
        auto bytes = readWholeFile(path);
        EXPECT_EQ(getU32(&bytes[strh->offset + 8 + 20]), 42u);    // dwScale
        EXPECT_EQ(getU32(&bytes[strh->offset + 8 + 24]), 1000u);  // dwRate
        EXPECT_EQ(getU32(&bytes[strh->offset + 8 + 32]), 6u);     // dwLength
        EXPECT_EQ(strf->size, bits == 24 ? 40u : bits == 8 ? 1064u : bits == 4 ? 104u : 48u);
        const auto* idx1 = findChunk(chunks, "idx1");
        ASSERT_TRUE(idx1);
        EXPECT_EQ(idx1->size, 16u * frames);
        EXPECT_EQ(getU32(&bytes[idx1->offset + 8 + 4]), 0x10u);  // key frame
    }
}

TEST(AviFileWriter, WaveStreamDecodesToItsSamples)
{
    if (!testsupport::haveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    testsupport::TempDir dir;
    auto path = dir.file("sound.avi");
    AviAudioFormat audio { toneWaveFormat() };
    std::vector<uint8_t> samples;
    for (int i = 0; i < 8000; ++i) {
        auto s = static_cast<int16_t>(8000 * std::sin(i * 0.05));
        samples.push_back(static_cast<uint8_t>(s));
        samples.push_back(static_cast<uint8_t>(s >> 8));
    }
    {
        AviFileWriter writer(path, { 16, 16, 24, 200, 1000, "Corvanta movie" }, &audio);
        for (int i = 0; i < 5; ++i) {
            writer.writeFrame(makeDibFrame(testFrame(16, 16, i), 24).bits);
            writer.writeAudio(samples.data() + i * 3200, 3200);  // 0.2 s each
        }
        writer.finish();
    }
    EXPECT_EQ(testsupport::probeStreamValue(path, 1, "codec_name"), "pcm_s16le");
    auto pcm = testsupport::runProgram("ffmpeg", { "-v", "error", "-xerror", "-i", QString::fromStdString(path.string()), "-map", "0:a",
                                                    "-f", "s16le", "-" });
    ASSERT_TRUE(pcm.has_value());
    EXPECT_EQ(std::vector<uint8_t>(pcm->begin(), pcm->end()), samples);
}

TEST(AviFileWriter, OpenDmlSegmentsKeepEveryFrame)
{
    if (!testsupport::haveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    testsupport::TempDir dir;
    auto path = dir.file("long.avi");
    const int frames = 40;
    std::vector<uint8_t> expected;
    {
        AviFileWriter writer(path, { 64, 48, 24, 100, 1000, "Corvanta movie" }, nullptr);
        writer.setSegmentLimit(64 * 1024);  // about seven frames a segment
        for (int i = 0; i < frames; ++i) {
            QImage f = testFrame(64, 48, i);
            writer.writeFrame(makeDibFrame(f, 24).bits);
            auto rgb = rgbOf(f);
            expected.insert(expected.end(), rgb.begin(), rgb.end());
        }
        writer.finish();
    }
    auto chunks = testsupport::walkRiff(readWholeFile(path));
    EXPECT_TRUE(findChunk(chunks, "RIFF:AVIX", 3));
    EXPECT_TRUE(findChunk(chunks, "ix00", 4));
    EXPECT_EQ(testsupport::probeStreamValue(path, 0, "nb_read_frames"), "40");
    auto decoded = testsupport::decodeVideoRgb24(path);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(*decoded == expected);
}

TEST(AviFileWriter, PastOneGibibytePlaysToTheLastFrame)
{
    if (!testsupport::haveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    testsupport::TempDir dir;
    if (std::filesystem::space(dir.path()).available < 3ULL << 30)
        GTEST_SKIP() << "less than 3 GiB free for the large-video test";
    auto path = dir.file("huge.avi");
    const int w = 640, h = 480;
    const int frames = static_cast<int>((1100LL << 20) / (w * h * 3)) + 1;
    {
        AviFileWriter writer(path, { w, h, 24, 200, 1000, "Corvanta movie" }, nullptr);
        DibFrame plain = makeDibFrame(testFrame(w, h, 0), 24);
        for (int i = 0; i < frames - 1; ++i)
            writer.writeFrame(plain.bits);
        writer.writeFrame(makeDibFrame(testFrame(w, h, 5), 24).bits);
        writer.finish();
    }
    EXPECT_GT(std::filesystem::file_size(path), 1ULL << 30);
    EXPECT_EQ(testsupport::probeStreamValue(path, 0, "nb_read_frames"), std::to_string(frames));
    auto last = testsupport::runProgram("ffmpeg", { "-v", "error", "-xerror", "-sseof", "-1", "-i", QString::fromStdString(path.string()),
                                                     "-f", "rawvideo", "-pix_fmt", "rgb24", "-" });
    ASSERT_TRUE(last.has_value());
    auto expected = rgbOf(testFrame(w, h, 5));
    ASSERT_GE(last->size(), expected.size());
    std::vector<uint8_t> tail(last->end() - static_cast<std::ptrdiff_t>(expected.size()), last->end());
    EXPECT_TRUE(tail == expected);
}

TEST(AviFileWriter, AbandonedVideoLeavesOldFileAndNoTemporary)
{
    testsupport::TempDir dir;
    auto path = dir.file("keep.avi");
    writeFileAtomically(path, { 'o', 'l', 'd' });
    {
        AviFileWriter writer(path, { 8, 8, 24, 200, 1000, "x" }, nullptr);
        writer.writeFrame(makeDibFrame(testFrame(8, 8, 0), 24).bits);
        EXPECT_THROW(writer.writeFrame({ 1, 2, 3 }), IoError);
    }
    EXPECT_EQ(readWholeFile(path), (std::vector<uint8_t> { 'o', 'l', 'd' }));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    EXPECT_THROW(AviFileWriter(dir.file("nofolder/x.avi"), { 8, 8, 24, 200, 1000, "x" }, nullptr), IoError);
    EXPECT_THROW(AviFileWriter(path, { 8, 8, 16, 200, 1000, "x" }, nullptr), IoError);
}

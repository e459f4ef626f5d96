#include "platform/sound/Wave.h"

#include "platform/stream/Endian.h"
#include "platform/stream/Stream.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <functional>

using platform::WaveError;
using platform::parseWave;
using testsupport::waveFile;

TEST(Wave, ReadsFormatAndWholeFramesOfSamples)
{
    // Stereo 16-bit: 7 bytes of data hold one whole frame and 3 stray bytes.
    std::vector<uint8_t> image = waveFile(2, 22050, 16, { 1, 2, 3, 4, 5, 6, 7 });
    // A chunk the parser does not know, with an odd length, before the data.
    std::vector<uint8_t> extra { 'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0 };
    image.insert(image.begin() + 36, extra.begin(), extra.end());
    platform::putU32(image.data() + 4, platform::getU32(image.data() + 4) + static_cast<uint32_t>(extra.size()));

    platform::WaveData w = parseWave(image.data(), image.size());
    EXPECT_EQ(w.format.channels, 2);
    EXPECT_EQ(w.format.sampleRate, 22050u);
    EXPECT_EQ(w.format.bitsPerSample, 16);
    ASSERT_EQ(w.size, 4u);
    EXPECT_EQ(w.samples, image.data() + 56);
    EXPECT_EQ(w.samples[0], 1);
}

TEST(Wave, MalformedImagesGiveACleanError)
{
    using Edit = std::function<void(std::vector<uint8_t>&)>;
    struct Case {
        const char* name;
        Edit edit;
        const char* message;
    };
    auto u16At = [](size_t at, uint16_t v) { return [=](std::vector<uint8_t>& b) { platform::putU16(b.data() + at, v); }; };
    auto u32At = [](size_t at, uint32_t v) { return [=](std::vector<uint8_t>& b) { platform::putU32(b.data() + at, v); }; };
    const Case cases[] = {
        { "empty", [](auto& b) { b.clear(); }, "Not a RIFF WAVE file" },
        { "eleven bytes", [](auto& b) { b.resize(11); }, "Not a RIFF WAVE file" },
        { "not RIFF", [](auto& b) { b[0] = 'X'; }, "Not a RIFF WAVE file" },
        { "not WAVE", [](auto& b) { b[8] = 'A'; }, "Not a RIFF WAVE file" },
        { "RIFF length past end", u32At(4, 0xFFFFFFF0), "RIFF length runs past the end of the file" },
        { "file cut inside the data", [](auto& b) { b.resize(b.size() - 2); }, "RIFF length runs past the end of the file" },
        { "data length past end", u32At(40, 9), "WAVE chunk runs past the end of the file" },
        { "huge data length", u32At(40, 0xFFFFFFFF), "WAVE chunk runs past the end of the file" },
        { "huge fmt length", u32At(16, 0xFFFFFFF8), "WAVE chunk runs past the end of the file" },
        { "chunk header cut short", [](auto& b) { b.resize(40); platform::putU32(b.data() + 4, 32); }, "WAVE chunk header is cut short" },
        { "no data chunk", [](auto& b) { b.resize(36); platform::putU32(b.data() + 4, 28); }, "WAVE file has no data chunk" },
        { "fmt too short", u32At(16, 14), "WAVE fmt chunk is too short" },
        { "float samples", u16At(20, 3), "WAVE data is not PCM" },
        { "three channels", u16At(22, 3), "unsupported number of channels" },
        { "no channels", u16At(22, 0), "unsupported number of channels" },
        { "24-bit", u16At(34, 24), "unsupported sample size" },
        { "zero rate", u32At(24, 0), "unsupported sample rate" },
        { "wrong block size", u16At(32, 3), "wrong block size" },
        { "data before fmt", [](auto& b) { std::memcpy(b.data() + 12, "data", 4); std::memcpy(b.data() + 36, "fmt ", 4); },
          "WAVE data comes before its fmt chunk" },
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image = waveFile(1, 8000, 16, { 1, 0, 2, 0, 3, 0, 4, 0 });
        c.edit(image);
        try {
            parseWave(image.data(), image.size());
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const WaveError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

TEST(Wave, RealFilesGiveTheSamplesSoxReads)
{
    const QFileInfoList files = QDir("/usr/share/sounds/alsa").entryInfoList({ "*.wav" }, QDir::Files, QDir::Name);
    if (files.isEmpty())
        GTEST_SKIP() << "no alsa-utils sounds";
    int checked = 0;
    for (const QFileInfo& file : files) {
        const auto raw = testsupport::runTool("sox", { file.filePath(), "-t", "raw", "-" });
        if (!raw)
            GTEST_SKIP() << "sox cannot be run";
        const std::vector<uint8_t> image = platform::readWholeFile(file.filePath().toStdString());
        const platform::WaveData w = parseWave(image.data(), image.size());
        EXPECT_EQ(w.format.channels, 1) << file.fileName().toStdString();
        EXPECT_EQ(w.format.sampleRate, 48000u);
        ASSERT_EQ(w.size, static_cast<size_t>(raw->size())) << file.fileName().toStdString();
        EXPECT_EQ(std::memcmp(w.samples, raw->constData(), w.size), 0) << file.fileName().toStdString();
        ++checked;
    }
    EXPECT_GE(checked, 3);
}

#include "platform/sound/SoundDevice.h"

#include "platform/stream/Endian.h"
#include "platform/stream/Stream.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

using platform::AudioSpec;
using platform::SND_ASYNC;
using platform::SND_LOOP;
using platform::SND_SYNC;
using platform::SoundDevice;

namespace {

// Puts SDL on another audio driver for one test; no other device may be open.
class AudioDriver {
public:
    // The disk driver waits delayMs after writing each buffer.
    explicit AudioDriver(const char* driver, int delayMs = 1)
    {
        platform::shutdownSound();
        setenv("SDL_AUDIODRIVER", driver, 1);
        setenv("SDL_DISKAUDIOFILE", output().c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", std::to_string(delayMs).c_str(), 1);
    }
    ~AudioDriver()
    {
        platform::shutdownSound();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
    }
    std::string output() const { return m_dir.file("out.raw").string(); }
    std::vector<uint8_t> written() const { return platform::readWholeFile(output()); }

private:
    testsupport::TempDir m_dir;
};

std::vector<uint8_t> s16(std::initializer_list<int16_t> samples)
{
    std::vector<uint8_t> out;
    for (int16_t s : samples) {
        out.push_back(static_cast<uint8_t>(s));
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
    }
    return out;
}

bool allZero(const uint8_t* p, size_t n)
{
    return std::all_of(p, p + n, [](uint8_t b) { return b == 0; });
}

// Where a sound begins in the device's output, which holds silence while
// nothing plays: lines up the first audible bytes of both.
size_t startOf(const std::vector<uint8_t>& out, const uint8_t* sound, size_t size)
{
    const size_t inSound = std::find_if(sound, sound + size, [](uint8_t b) { return b != 0; }) - sound;
    const size_t inOut = std::find_if(out.begin(), out.end(), [](uint8_t b) { return b != 0; }) - out.begin();
    return inOut >= inSound ? (inOut - inSound) & ~size_t(1) : 0;
}

}

TEST(SoundDevice, RealWaveReachesTheDiskDriverUnchanged)
{
    const std::string path = "/usr/share/sounds/alsa/Front_Center.wav";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no alsa-utils sounds";
    const std::vector<uint8_t> image = platform::readWholeFile(path);
    const auto samples = testsupport::runTool("sox", { QString::fromStdString(path), "-t", "raw", "-" });
    if (!samples)
        GTEST_SKIP() << "sox cannot be run";

    AudioDriver disk("disk");
    {
        SoundDevice device(AudioSpec { 48000, 1 });
        ASSERT_TRUE(device.isOpen()) << device.error();
        ASSERT_TRUE(device.play(image.data(), image.size(), SND_SYNC));
        EXPECT_FALSE(device.isPlaying());
    }
    // Silence, the sound's samples as they are, silence.
    const std::vector<uint8_t> out = disk.written();
    const auto* expected = reinterpret_cast<const uint8_t*>(samples->constData());
    const size_t n = static_cast<size_t>(samples->size());
    const size_t start = startOf(out, expected, n);
    ASSERT_GE(out.size(), start + n);
    EXPECT_EQ(std::memcmp(out.data() + start, expected, n), 0);
    EXPECT_TRUE(allZero(out.data(), start));
    EXPECT_TRUE(allZero(out.data() + start + n, out.size() - start - n));
}

TEST(SoundDevice, SynchronousPlayWaitsForADeviceSlowerThanRealTime)
{
    // Six buffers of 512 frames, 64 ms each in real time, that the device
    // takes 600 ms apiece to write: a busy machine can slow a device as much.
    std::vector<uint8_t> tone(6 * 512 * 2);
    for (size_t i = 0; i < tone.size() / 2; ++i)
        platform::putI16(tone.data() + 2 * i, static_cast<int16_t>(i + 1));
    const std::vector<uint8_t> image = testsupport::waveFile(1, 8000, 16, tone);

    AudioDriver disk("disk", 600);
    {
        SoundDevice device(AudioSpec { 8000, 1 });
        ASSERT_TRUE(device.isOpen()) << device.error();
        ASSERT_TRUE(device.play(image.data(), image.size(), SND_SYNC));
        EXPECT_FALSE(device.isPlaying()) << "returned before the sound was over";
    }
    const std::vector<uint8_t> out = disk.written();
    const size_t start = startOf(out, tone.data(), tone.size());
    ASSERT_GE(out.size(), start + tone.size());
    EXPECT_EQ(std::memcmp(out.data() + start, tone.data(), tone.size()), 0);
}

TEST(SoundDevice, ConvertsToTheDeviceFormat)
{
    AudioDriver disk("disk");
    {
        SoundDevice device(AudioSpec { 8000, 2 });
        ASSERT_TRUE(device.isOpen()) << device.error();
        // 8-bit mono at the device's rate: each sample centred on 128 becomes
        // a 16-bit sample in both channels.
        ASSERT_TRUE(device.play(testsupport::waveFile(1, 8000, 8, { 255, 0, 192, 128 }).data(), 48, SND_SYNC));
    }
    std::vector<uint8_t> out = disk.written();
    const size_t start = std::find_if(out.begin(), out.end(), [](uint8_t b) { return b != 0; }) - out.begin();
    out.erase(out.begin(), out.begin() + static_cast<ptrdiff_t>(start & ~size_t(3)));  // silence before the sound
    ASSERT_GE(out.size(), 16u);
    const int expected[4] = { 32512, -32768, 16384, 0 };  // (sample - 128) * 256, give or take SDL's rounding
    for (int i = 0; i < 4; ++i) {
        const int left = platform::getI16(out.data() + 4 * i);
        const int right = platform::getI16(out.data() + 4 * i + 2);
        EXPECT_NEAR(left, expected[i], 256) << "frame " << i;
        EXPECT_EQ(left, right) << "frame " << i;
    }
}

TEST(SoundDevice, LoopRepeatsUntilStoppedAndSynchronousLoopPlaysOnce)
{
    const std::vector<uint8_t> tone = s16({ 100, 200, 300, 400 });
    const std::vector<uint8_t> image = testsupport::waveFile(1, 8000, 16, tone);
    AudioDriver disk("disk");
    constexpr size_t kLooped = 16384;
    std::vector<uint8_t> out;
    size_t once = 0;
    size_t loopStart = 0;
    {
        SoundDevice device(AudioSpec { 8000, 1 });
        ASSERT_TRUE(device.isOpen()) << device.error();

        // Synchronous with the loop flag: returns after one pass.
        ASSERT_TRUE(device.play(image.data(), image.size(), SND_SYNC | SND_LOOP));
        EXPECT_FALSE(device.isPlaying());

        ASSERT_TRUE(device.play(image.data(), image.size(), SND_ASYNC | SND_LOOP));
        // Wait (bounded) until the device has written a good many passes.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            out = disk.written();
            once = startOf(out, tone.data(), tone.size());
            loopStart = std::search(out.begin() + std::min(once + 8, out.size()), out.end(), tone.begin(), tone.end()) - out.begin();
            if (out.size() >= loopStart + kLooped)
                break;
        }
        EXPECT_TRUE(device.isPlaying());
        device.stop();
        EXPECT_FALSE(device.isPlaying());
    }
    // The once-played pass, silence, then the looped passes back to back.
    ASSERT_GE(out.size(), loopStart + kLooped);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + once, out.begin() + once + 8), tone);
    EXPECT_TRUE(allZero(out.data() + once + 8, loopStart - once - 8));
    for (size_t at = loopStart; at < loopStart + kLooped; at += 8)
        ASSERT_EQ(std::vector<uint8_t>(out.begin() + at, out.begin() + at + 8), tone) << "at " << at;
}

TEST(SoundDevice, OneVoiceAndItsStates)
{
    AudioDriver dummy("dummy");
    SoundDevice device;
    ASSERT_TRUE(device.isOpen()) << device.error();
    std::vector<uint8_t> second(8000 * 2 * 2 * 10, 0);  // ten seconds of silence
    const std::vector<uint8_t> longWave = testsupport::waveFile(2, 8000, 16, second);
    const std::vector<uint8_t> shortWave = testsupport::waveFile(1, 44100, 16, s16({ 1, 2, 3 }));

    ASSERT_TRUE(device.play(longWave.data(), longWave.size(), SND_ASYNC));
    EXPECT_TRUE(device.isPlaying());
    // A new sound ends the old one; synchronous play returns when it is over.
    ASSERT_TRUE(device.play(shortWave.data(), shortWave.size(), SND_SYNC));
    EXPECT_FALSE(device.isPlaying());

    ASSERT_TRUE(device.play(longWave.data(), longWave.size(), SND_ASYNC));
    ASSERT_TRUE(device.play(nullptr, 0, SND_ASYNC));  // no image: stop
    EXPECT_FALSE(device.isPlaying());

    const std::vector<uint8_t> notWave { 'R', 'I', 'F', 'F', 0, 0, 0, 0 };
    EXPECT_FALSE(device.play(notWave.data(), notWave.size(), SND_SYNC));
    EXPECT_FALSE(device.isPlaying());
}

TEST(SoundDevice, WithoutADeviceSoundIsOffAndNothingFails)
{
    AudioDriver none("no-such-driver");
    const std::vector<uint8_t> image = testsupport::waveFile(1, 8000, 16, s16({ 1, 2 }));
    EXPECT_FALSE(platform::sharedSoundDevice().isOpen());
    EXPECT_FALSE(platform::sndPlaySound(image.data(), image.size(), SND_SYNC));
    EXPECT_FALSE(platform::sndPlaySound(image.data(), image.size(), SND_ASYNC | SND_LOOP));
    EXPECT_TRUE(platform::sndPlaySound(nullptr, 0, SND_SYNC));
    EXPECT_FALSE(platform::sharedSoundDevice().isPlaying());
}

// The programs stay killable: opening the sound leaves SIGINT and SIGTERM to
// their default action instead of quit events that nothing reads.
TEST(SoundDevice, OpeningTheDeviceLeavesTheStopSignalsAlone)
{
    AudioDriver dummy("dummy");
    SoundDevice device;
    ASSERT_TRUE(device.isOpen()) << device.error();
    for (const int signal : { SIGINT, SIGTERM }) {
        struct sigaction action {};
        ASSERT_EQ(sigaction(signal, nullptr, &action), 0);
        EXPECT_EQ(action.sa_handler, SIG_DFL) << "signal " << signal;
    }
}

#include "platform/midi/FluidSynthOutput.h"

#include "platform/midi/MidiStream.h"
#include "platform/settings/Settings.h"
#include "platform/stream/Stream.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace platform;

namespace {

const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

bool anySound(const std::vector<uint8_t>& bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; });
}

}

TEST(FluidSynthOutput, NotesAreHeardThroughTheSoundDevice)
{
    if (!std::filesystem::exists(kSoundFont))
        GTEST_SKIP() << "no soundfont";
    testsupport::TempDir dir;
    const std::string file = dir.file("out.raw").string();
    shutdownSound();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    {
        SoundDevice device;
        ASSERT_TRUE(device.isOpen()) << device.error();
        FluidSynthOutput synth(device, kSoundFont);
        EXPECT_TRUE(synth.attached());
        const uint8_t program[] = { 0xC0, 19 };
        const uint8_t noteOn[] = { 0x90, 69, 127 };
        synth.sendShort({}, program, 2);
        synth.sendShort({}, noteOn, 3);
        // Wait (bounded) until the device has written something audible.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool heard = false;
        while (!heard && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            heard = anySound(readWholeFile(file));
        }
        EXPECT_TRUE(heard);
        synth.silence();
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
}

TEST(FluidSynthOutput, TheDefaultOutputNeedsADeviceAndASoundfont)
{
    shutdownSound();
    setDefaultMidiOutput(nullptr);
    const QVariant before = Settings::value("SoundFont");
    Settings::setValue("SoundFont", "/no/such/font.sf2");
    EXPECT_EQ(defaultMidiOutput(), nullptr);
    EXPECT_EQ(MidiStream::open(nullptr), nullptr);
    Settings::setValue("SoundFont", before.isValid() ? before : QVariant(kSoundFont));

    {
        shutdownSound();  // the dummy driver has one device at a time
        SoundDevice device;
        ASSERT_TRUE(device.isOpen());
        EXPECT_THROW(FluidSynthOutput(device, "/no/such/font.sf2"), MidiDeviceError);
    }
    if (std::filesystem::exists(kSoundFont)) {
        std::shared_ptr<MidiOutput> output = defaultMidiOutput();
        ASSERT_NE(output, nullptr);
        EXPECT_EQ(defaultMidiOutput(), output) << "made once";
        // A closed device lets go of its synthesizer; the next one gets a new one.
        shutdownSound();
        EXPECT_NE(defaultMidiOutput(), output);
    }
    shutdownSound();
}

// The libraries the programs open only when first used: without one, what
// needs it fails as it fails for any other reason (sound is off, the
// synthesizer cannot be set up, a download fails), and nothing crashes. Each
// case runs in a fresh process that finds an empty file under the library's
// name first, since a process looks up its library folders when it starts.

#include "platform/http/HttpTransfer.h"
#include "platform/library/LazyLibrary.h"
#include "platform/midi/FluidSynthOutput.h"
#include "platform/midi/MidiOutput.h"
#include "platform/sound/SoundDevice.h"
#include "tests/support/TempDir.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

using namespace platform;

namespace {

// Whether the check holds in a process where file cannot be loaded.
void expectWithout(const char* file, const std::function<bool()>& check)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testsupport::TempDir dir;
    std::ofstream(dir.file(file));
    const QByteArray oldPath = qgetenv("LD_LIBRARY_PATH");
    qputenv("LD_LIBRARY_PATH", QByteArray::fromStdString(dir.path().string()));
    EXPECT_EXIT(std::_Exit(check() ? 0 : 1), ::testing::ExitedWithCode(0), "") << file;
    if (oldPath.isNull())
        qunsetenv("LD_LIBRARY_PATH");
    else
        qputenv("LD_LIBRARY_PATH", oldPath);
}

}

TEST(LazyLibrary, AMissingLibraryFailsWhereItIsUsed)
{
    expectWithout("libSDL2-2.0.so.0", [] {
        SoundDevice device;
        const bool off = !device.isOpen() && device.error().find("libSDL2") != std::string::npos;
        static const uint8_t notAWave[] = { 0 };
        return off && !sndPlaySound(notAWave, sizeof notAWave, SND_ASYNC);
    });
    expectWithout("libfluidsynth.so.3", [] {
        SoundDevice device;
        if (!device.isOpen())
            return false;
        try {
            FluidSynthOutput synth(device, "/usr/share/sounds/sf2/TimGM6mb.sf2");
        } catch (const MidiDeviceError&) {
            return true;
        }
        return false;
    });
    expectWithout("libcurl.so.4", [] {
        HttpTransfer transfer;
        HttpRequest request;
        request.Url = "http://127.0.0.1:9/";
        const HttpOutcome outcome = transfer.Run(request, {});
        return !outcome.Success() && !outcome.Error.empty();
    });
}

TEST(LazyLibrary, ALibraryWithoutAFunctionWantedCountsAsMissing)
{
    LazyLibrary library("libz.so.1");
    int (*function)() = nullptr;
    library.find(function, "zota_no_such_function");
    EXPECT_FALSE(library.loaded());
    EXPECT_EQ(function, nullptr);
    EXPECT_NE(library.error().find("zota_no_such_function"), std::string::npos) << library.error();
    // Later look-ups find nothing either.
    const char* (*version)() = nullptr;
    library.find(version, "zlibVersion");
    EXPECT_EQ(version, nullptr);
    EXPECT_FALSE(library.loaded());
}

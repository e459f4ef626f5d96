#include "tests/fuzz/FuzzTarget.h"

#include "engine/core/files/ReadFailure.h"
#include "engine/core/geometry/VectCnst.h"
#include "platform/settings/Settings.h"
#include "platform/stream/Stream.h"
#include "tests/support/DemoHome.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace fuzz {

namespace {

std::vector<Target>& registry()
{
    static std::vector<Target> all;
    return all;
}

// Removed when the process ends normally; a crash leaves it for a look.
struct Scratch {
    Scratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zota-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        path = pattern;
    }
    ~Scratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

}

Registration::Registration(const char* name, Entry run) { registry().push_back({ name, run }); }

const std::vector<Target>& targets() { return registry(); }

const Target* findTarget(const std::string& name)
{
    for (const Target& t : registry()) {
        if (name == t.name)
            return &t;
    }
    return nullptr;
}

std::string& outcome()
{
    static std::string last;
    return last;
}

void refused(const std::exception& error)
{
    if (const auto* read = dynamic_cast<const engine::ReadFailure*>(&error))
        outcome() = read->record() + "." + read->field();
    else
        outcome() = error.what();
}

const std::filesystem::path& scratchFolder()
{
    static const Scratch scratch;
    return scratch.path;
}

std::filesystem::path writeScratch(const std::string& name, std::span<const uint8_t> data)
{
    const std::filesystem::path file = scratchFolder() / name;
    platform::FileStream out(file, platform::FileMode::Create);
    out.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
    return file;
}

void writeDemoHome()
{
    static const bool written = [] {
        testsupport::writeDemoHome(platform::Settings::homeDir().toStdString(), "c:\\zota\\");
        return true;
    }();
    (void)written;
}

void check(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

void setUpProcess(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The settings and the home folder are the process's own, as in the
    // test programs: a fuzzer must not read or change the user's.
    const std::filesystem::path& scratch = scratchFolder();
    setenv("ZOTA_HOME", (scratch / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (scratch / "cache").c_str(), 1);
    std::filesystem::create_directories(scratch / "home");
    // Lives as long as the process.
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    (void)app;
}

}

#pragma once
// One fuzz target per reader of outside data. A target is a function over
// one input that hands the bytes to the reader the way the programs do and
// uses what it read; it catches only the failures the reader documents, so
// that anything else (a crash, a sanitizer report, an exception nobody
// expects) is a finding.
//
//   ZOTA_FUZZ_TARGET(camera)
//   {
//       engine::TCamTrack track;
//       ...
//   }
//
// Each target registers itself under its name. A fuzzer program links one
// target with FuzzEntry.cpp (libFuzzer's entry points); the regression test
// links all of them and replays the inputs kept as fixtures.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace fuzz {

using Entry = void (*)(std::span<const uint8_t> data);

struct Target {
    const char* name;
    Entry run;
};

// Every target linked into the program, in no particular order.
const std::vector<Target>& targets();
const Target* findTarget(const std::string& name);

struct Registration {
    Registration(const char* name, Entry run);
};

// What the last input came to, for the regression test: empty when the
// reader took it, else what it refused it with ("record.field" of a read
// failure, the text of any other documented error).
std::string& outcome();
// Notes a documented refusal as the outcome.
void refused(const std::exception& error);

// A folder of this process's own, removed when it ends: a target whose
// reader takes a path writes its input there.
const std::filesystem::path& scratchFolder();
// Writes data as the file name in the scratch folder; returns its path.
std::filesystem::path writeScratch(const std::string& name, std::span<const uint8_t> data);

// Writes the demo home folder into the home folder once per process, so
// that the stored paths of seeds taken from it lead to its files.
void writeDemoHome();

// A property the reader promises that the input broke: a finding.
void check(bool holds, const char* what);

// Sets the process up as the programs run headless: offscreen platform,
// dummy audio, home and settings folders in the scratch folder, a
// QGuiApplication. The regression test's main has done so already.
void setUpProcess(int* argc, char*** argv);

}

#define ZOTA_FUZZ_TARGET(name)                                                                                                     \
    static void zotaFuzz_##name(std::span<const uint8_t> data);                                                                      \
    static const fuzz::Registration zotaFuzzRegistration_##name(#name, &zotaFuzz_##name);                                              \
    static void zotaFuzz_##name(std::span<const uint8_t> data)

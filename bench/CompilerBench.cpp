// Compiling a film into a cassette, as the film editor's compiler does it
// without its dialog: the demo film (tests/support/DemoHome.h: its three
// shots, a shot folder and two tapes of three actors each with a wave and a
// MIDI file, cut whole into three clips) repeated 1, 10, 30, 100 and 1000
// times (3 to 3,000 clips). One compile is the clip project read, the shots
// loaded, the media files and actors stored, every frame written, the blocks
// compressed, the cassette renamed into place.
//
// Beside it, in the same run, the zlib work the compile contains: the
// cassette's blocks, read back uncompressed, compressed again as a plain
// program does it at its fastest (one deflate stream at the compiler's
// level, reset between blocks, one output buffer). Compile and reference are
// counted in the thread's processor time, so that on a shared machine both
// meet the same load; zlib_ratio is the compile's time over zlib's.
//
// BM_CompileWarm compiles again and again in this process, the shot object
// kept across iterations, and times zlib after each compile. BM_CompileCold
// compiles once in a fresh process (this program started again) and times
// zlib's work on the same blocks once in another fresh process, in pairs over
// several rounds. Both report medians. ms_per_clip should fall or stay level
// as the film grows.
//
// Other figures: compile_wall_ms the compile's wall time; read_ms the part of
// compile_ms that reads the clip project, which the editor has done before
// its compile starts (zlib_ratio_without_read leaves it out); *_faults the
// page faults that first touches of memory cost (dear on a virtual
// machine); cassette_bytes the size of the cassette.

#include "bench/CoreBenchMain.h"
#include "bench/Median.h"
#include "engine/core/cassette/compStrm.h"
#include "engine/core/film/uclipFilm.h"
#include "engine/core/film/zocomplCompile.h"
#include "engine/core/shot/TapeServShot.h"
#include "platform/stream/Endian.h"
#include "platform/stream/Stream.h"
#include "tests/support/DemoHome.h"

#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Blocks = std::vector<std::vector<uint8_t>>;

const char* const kStoredHome = "c:\\zota\\";
const char* const kColdCompile = "--cold-compile";
const char* const kColdZlib = "--cold-zlib";
constexpr int kColdRounds = 7;

double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Page faults of this thread that needed no disk: memory touched for the
// first time since the process had it.
double threadFaults()
{
    rusage r {};
    getrusage(RUSAGE_THREAD, &r);
    return static_cast<double>(r.ru_minflt);
}

// One timed run: processor and wall seconds of this thread, its page faults,
// and for a compile the processor seconds of the clip project read.
struct Sample {
    double cpu = 0;
    double wall = 0;
    double faults = 0;
    double read = 0;
};

class Stopwatch {
public:
    Sample elapsed() const
    {
        return { threadSeconds() - m_cpu, std::chrono::duration<double>(Clock::now() - m_wall).count(), threadFaults() - m_faults, 0 };
    }

private:
    double m_cpu = threadSeconds();
    Clock::time_point m_wall = Clock::now();
    double m_faults = threadFaults();
};

// The samples of one side of a benchmark and their medians.
class Samples {
public:
    void add(const Sample& s) { m_samples.push_back(s); }
    Sample median() const
    {
        return { of(&Sample::cpu), of(&Sample::wall), of(&Sample::faults), of(&Sample::read) };
    }

private:
    double of(double Sample::*field) const
    {
        std::vector<double> values;
        for (const Sample& s : m_samples)
            values.push_back(s.*field);
        return ::median(values);
    }
    std::vector<Sample> m_samples;
};

std::string projectStored() { return testsupport::demoProjectStored(kStoredHome); }

// Writes the demo home under root and its clip project "Demo.zpj" holding
// the demo film repeated `repeats` times; returns the project folder.
fs::path writeFilm(const fs::path& root, int repeats)
{
    qputenv("ZOTA_HOME", QByteArray::fromStdString(root.string()));
    const testsupport::DemoHomePaths demo = testsupport::writeDemoHome(root, kStoredHome);
    const TFilm once = testsupport::demoFilm(kStoredHome);
    TFilm film;
    film.FileName = once.FileName;
    for (int r = 0; r < repeats; ++r)
        for (int i = 0; i < once.ClipCount(); ++i)
            film.AddClip(std::make_unique<TClip>(*once.GetClip(i)));
    film.SaveToFile();
    return demo.project;
}

// One compile of the clip project into "Demo.zot", the project read first;
// nothing when it failed.
std::optional<Sample> compileOnce(engine::TShot& shot)
{
    const Stopwatch watch;
    TFilm film;
    film.LoadFromFile(projectStored() + "Demo.zpj");
    const double read = watch.elapsed().cpu;
    TCassetteCompiler compiler;
    compiler.Shot = &shot;
    compiler.Film = &film;
    compiler.CassetteFile = projectStored() + "Demo.zot";
    if (!compiler.Compile())
        return std::nullopt;
    Sample s = watch.elapsed();
    s.read = read;
    return s;
}

// The uncompressed blocks of a cassette.
Blocks blocksOf(const fs::path& cassette)
{
    platform::MemoryStream file(platform::readWholeFile(cassette));
    Blocks blocks;
    for (;;) {
        platform::MemoryStream block;
        const engine::BlockResult r = engine::DecompressBlock(&file, &block);
        if (r.status != engine::BlockStatus::Ok)
            break;
        blocks.push_back(block.bytes());
        file.SetPosition(r.position);
    }
    return blocks;
}

// The blocks one after another, each behind its length, for the process
// that times zlib cold.
void saveBlocks(const Blocks& blocks, const fs::path& path)
{
    platform::ByteWriter out;
    for (const std::vector<uint8_t>& block : blocks) {
        out.u32(static_cast<uint32_t>(block.size()));
        out.bytes(block.data(), block.size());
    }
    platform::writeFileAtomically(path, out.data());
}

Blocks loadBlocks(const fs::path& path)
{
    const std::vector<uint8_t> bytes = platform::readWholeFile(path);
    Blocks blocks;
    for (size_t at = 0; bytes.size() - at >= 4;) {
        const uint32_t size = platform::getU32(bytes.data() + at);
        at += 4;
        if (size > bytes.size() - at)
            break;
        blocks.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    }
    return blocks;
}

// zlib's work on the blocks at its fastest: one deflate stream at the
// default level (the compiler's), reset between blocks, into one buffer
// sized for the largest block; nothing when zlib failed.
std::optional<Sample> zlibWork(const Blocks& blocks)
{
    const Stopwatch watch;
    z_stream z {};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK)
        return std::nullopt;
    uLong largest = 0;
    for (const std::vector<uint8_t>& block : blocks)
        largest = std::max(largest, deflateBound(&z, static_cast<uLong>(block.size())));
    const auto packed = std::make_unique_for_overwrite<uint8_t[]>(largest);
    bool ok = true;
    for (const std::vector<uint8_t>& block : blocks) {
        deflateReset(&z);
        z.next_in = const_cast<Bytef*>(block.data());
        z.avail_in = static_cast<uInt>(block.size());
        z.next_out = packed.get();
        z.avail_out = static_cast<uInt>(largest);
        ok = ok && deflate(&z, Z_FINISH) == Z_STREAM_END;
        benchmark::DoNotOptimize(packed.get());
    }
    deflateEnd(&z);
    if (!ok)
        return std::nullopt;
    return watch.elapsed();
}

// ----------------------------------------------------------- fresh processes

// What a fresh process prints: its sample, or nothing and a failure.
int printSample(const std::optional<Sample>& s)
{
    if (!s)
        return 1;
    std::printf("%.9f %.9f %.0f %.9f\n", s->cpu, s->wall, s->faults, s->read);
    return 0;
}

// In a fresh process: the one compile of the clip project under home.
int coldCompile(const char* home)
{
    qputenv("ZOTA_HOME", home);
    engine::TShot shot;
    return printSample(compileOnce(shot));
}

// In a fresh process: zlib's work on the blocks saved in path.
int coldZlib(const char* path) { return printSample(zlibWork(loadBlocks(path))); }

// Starts this program again with the arguments and reads its sample.
std::optional<Sample> freshProcess(const QStringList& arguments, std::string& error)
{
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = process.readAllStandardError().toStdString();
        return std::nullopt;
    }
    Sample s;
    if (std::sscanf(process.readAllStandardOutput().constData(), "%lf %lf %lf %lf", &s.cpu, &s.wall, &s.faults, &s.read) != 4) {
        error = "no sample";
        return std::nullopt;
    }
    return s;
}

// --------------------------------------------------------------- benchmarks

void countFigures(benchmark::State& state, int64_t clips, const Samples& compiles, const Samples& zlibs, const Blocks& blocks,
                  const fs::path& cassette)
{
    const Sample compile = compiles.median();
    const Sample zlib = zlibs.median();
    double blockBytes = 0;
    for (const auto& block : blocks)
        blockBytes += static_cast<double>(block.size());
    state.counters["clips"] = static_cast<double>(clips);
    state.counters["ms_per_clip"] = 1000.0 * compile.cpu / static_cast<double>(clips);
    state.counters["compile_ms"] = 1000.0 * compile.cpu;
    state.counters["compile_wall_ms"] = 1000.0 * compile.wall;
    state.counters["read_ms"] = 1000.0 * compile.read;
    state.counters["zlib_ms"] = 1000.0 * zlib.cpu;
    state.counters["zlib_ratio"] = compile.cpu / zlib.cpu;
    state.counters["zlib_ratio_without_read"] = (compile.cpu - compile.read) / zlib.cpu;
    state.counters["compile_faults"] = compile.faults;
    state.counters["zlib_faults"] = zlib.faults;
    state.counters["blocks"] = static_cast<double>(blocks.size());
    state.counters["block_bytes"] = blockBytes;
    state.counters["cassette_bytes"] = static_cast<double>(fs::file_size(cassette));
}

void BM_CompileWarm(benchmark::State& state)
{
    const int repeats = static_cast<int>(state.range(0));
    QTemporaryDir home;
    const fs::path project = writeFilm(home.path().toStdString(), repeats);

    engine::TShot shot;
    Samples compiles, zlibs;
    Blocks blocks;
    for (auto _ : state) {
        const std::optional<Sample> c = compileOnce(shot);
        if (!c) {
            state.SkipWithError("the compile failed");
            return;
        }
        state.PauseTiming();
        if (blocks.empty())
            blocks = blocksOf(project / "Demo.zot");
        const std::optional<Sample> z = zlibWork(blocks);
        if (!z) {
            state.SkipWithError("zlib failed");
            return;
        }
        compiles.add(*c);
        zlibs.add(*z);
        state.ResumeTiming();
    }
    countFigures(state, int64_t { repeats } * 3, compiles, zlibs, blocks, project / "Demo.zot");
}

void BM_CompileCold(benchmark::State& state)
{
    const int repeats = static_cast<int>(state.range(0));
    QTemporaryDir home;
    const fs::path project = writeFilm(home.path().toStdString(), repeats);
    const fs::path blockFile = fs::path(home.path().toStdString()) / "blocks.bin";
    const QStringList compileArgs { kColdCompile, home.path() };
    const QStringList zlibArgs { kColdZlib, QString::fromStdString(blockFile.string()) };

    Samples compiles, zlibs;
    Blocks blocks;
    for (auto _ : state) {
        std::string error;
        const std::optional<Sample> c = freshProcess(compileArgs, error);
        if (!c) {
            state.SkipWithError(("the compile failed: " + error).c_str());
            return;
        }
        state.PauseTiming();
        if (blocks.empty()) {
            blocks = blocksOf(project / "Demo.zot");
            saveBlocks(blocks, blockFile);
        }
        const std::optional<Sample> z = freshProcess(zlibArgs, error);
        if (!z) {
            state.SkipWithError(("zlib failed: " + error).c_str());
            return;
        }
        compiles.add(*c);
        zlibs.add(*z);
        state.ResumeTiming();
    }
    countFigures(state, int64_t { repeats } * 3, compiles, zlibs, blocks, project / "Demo.zot");
}

BENCHMARK(BM_CompileWarm)->ArgName("repeats")->Arg(1)->Arg(10)->Arg(30)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompileCold)
    ->ArgName("repeats")
    ->Arg(1)
    ->Arg(10)
    ->Arg(30)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(kColdRounds)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], kColdCompile) == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        QGuiApplication app(argc, argv);
        return coldCompile(argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], kColdZlib) == 0)
        return coldZlib(argv[2]);
    return runCoreBenchmarks(argc, argv);
}

// Compiling a film into a cassette, as the film editor's compiler does it
// without its dialog: the demo film (tests/support/DemoHome.h: its three
// shots, a shot folder and two tapes of three actors each with a wave and a
// MIDI file, cut whole into three clips) repeated 1, 10, 100 and 1000 times
// (3 to 3,000 clips). Each iteration is one whole compile: the clip project
// read, the shots loaded, the media files and actors stored, every frame
// written, the blocks compressed, the cassette renamed into place.
//
// Beside it, in the same run, the zlib work the compile contains: the
// cassette's blocks, read back uncompressed after the run, compressed again
// as the compiler compresses them. Both are counted in the thread's
// processor time (compile_wall_ms is the compile's wall time); zlib_ratio is
// the compile's time over zlib's; ms_per_clip shows that the compile grows
// linearly with the film.
// cassette_bytes is the size of the cassette written.

#include "bench/CoreBenchMain.h"
#include "engine/core/cassette/compStrm.h"
#include "engine/core/film/uclipFilm.h"
#include "engine/core/film/zocomplCompile.h"
#include "platform/stream/Stream.h"
#include "tests/support/DemoHome.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;

// Processor seconds of this thread: on a shared machine the compile and its
// reference meet the same load only when counted this way.
double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The uncompressed blocks of a cassette.
std::vector<std::vector<uint8_t>> blocksOf(const std::filesystem::path& cassette)
{
    platform::MemoryStream file(platform::readWholeFile(cassette));
    std::vector<std::vector<uint8_t>> blocks;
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

// Seconds zlib takes to compress the blocks as the compiler does.
double zlibSeconds(const std::vector<std::vector<uint8_t>>& blocks)
{
    std::vector<uint8_t> packed;
    const double start = threadSeconds();
    for (const std::vector<uint8_t>& block : blocks) {
        packed.resize(compressBound(static_cast<uLong>(block.size())));
        uLongf size = packed.size();
        compress(packed.data(), &size, block.data(), static_cast<uLong>(block.size()));
        benchmark::DoNotOptimize(packed.data());
    }
    return threadSeconds() - start;
}

void BM_CompileDemoFilm(benchmark::State& state)
{
    const int repeats = static_cast<int>(state.range(0));
    QTemporaryDir home;
    const std::filesystem::path root = home.path().toStdString();
    qputenv("ZOTA_HOME", home.path().toUtf8());
    const testsupport::DemoHomePaths demo = testsupport::writeDemoHome(root, "c:\\zota\\");
    const std::string project = testsupport::demoProjectStored("c:\\zota\\");
    {
        const TFilm once = testsupport::demoFilm("c:\\zota\\");
        TFilm film;
        film.FileName = once.FileName;
        for (int r = 0; r < repeats; ++r)
            for (int i = 0; i < once.ClipCount(); ++i)
                film.AddClip(std::make_unique<TClip>(*once.GetClip(i)));
        film.SaveToFile();
    }

    engine::TShot shot;
    int64_t frames = 0;
    int64_t clips = 0;
    double compile = 0;
    double compileWall = 0;
    double zlib = 0;
    double blockBytes = 0;
    double blockCount = 0;
    for (auto _ : state) {
        const Clock::time_point wall = Clock::now();
        const double start = threadSeconds();
        TFilm film;
        film.LoadFromFile(project + "Demo.zpj");
        TCassetteCompiler compiler;
        compiler.Shot = &shot;
        compiler.Film = &film;
        compiler.CassetteFile = project + "Demo.zot";
        if (!compiler.Compile()) {
            state.SkipWithError("the compile failed");
            break;
        }
        compile += threadSeconds() - start;
        compileWall += std::chrono::duration<double>(Clock::now() - wall).count();
        frames += compiler.Status().Frames + film.ClipCount();
        clips += film.ClipCount();
        state.PauseTiming();
        const auto blocks = blocksOf(demo.project / "Demo.zot");
        zlib += zlibSeconds(blocks);
        blockBytes = 0;
        for (const auto& block : blocks)
            blockBytes += static_cast<double>(block.size());
        blockCount = static_cast<double>(blocks.size());
        state.ResumeTiming();
    }
    state.counters["clips"] = static_cast<double>(clips) / static_cast<double>(state.iterations());
    state.counters["frames_per_second"] = static_cast<double>(frames) / compile;
    state.counters["ms_per_clip"] = 1000.0 * compile / static_cast<double>(clips);
    state.counters["compile_ms"] = 1000.0 * compile / static_cast<double>(state.iterations());
    state.counters["compile_wall_ms"] = 1000.0 * compileWall / static_cast<double>(state.iterations());
    state.counters["zlib_ms"] = 1000.0 * zlib / static_cast<double>(state.iterations());
    state.counters["zlib_ratio"] = compile / zlib;
    state.counters["blocks"] = blockCount;
    state.counters["block_bytes"] = blockBytes;
    state.counters["cassette_bytes"] = static_cast<double>(std::filesystem::file_size(demo.project / "Demo.zot"));
}

BENCHMARK(BM_CompileDemoFilm)->ArgName("repeats")->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}

int main(int argc, char** argv)
{
    return runCoreBenchmarks(argc, argv);
}

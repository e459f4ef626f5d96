// How playing and rendering a cassette grow with the film: the demo film
// (tests/support/DemoHome.h, three clips of 19, 9 and 15 frames) repeated 1,
// 10 and 100 times, compiled once, then
// - play: the cassette player steps it on its own clock (moved on by hand,
//   20 ms a step, so that every step composes) from its header to its end,
// - render: the player brought to every frame's position in turn and the
//   frame composed, as the AVI export's render visits them,
// at 392 x 276 with anti-aliasing 1. ms_per_frame stays the same when the
// time grows linearly with the film. The compile's growth is CompilerBench's.

#include "bench/CoreBenchMain.h"
#include "engine/core/cassette/clipXplayerCassette.h"
#include "engine/core/film/uclipFilm.h"
#include "engine/core/film/zocomplCompile.h"
#include "platform/clock/Clock.h"
#include "platform/stream/Stream.h"
#include "tests/support/DemoHome.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

using Clock = std::chrono::steady_clock;

// The cassette of the demo film repeated, compiled on first use.
const std::vector<uint8_t>& cassette(int repeats)
{
    static std::map<int, std::vector<uint8_t>> made;
    auto found = made.find(repeats);
    if (found != made.end())
        return found->second;
    QTemporaryDir home;
    qputenv("ZOTA_HOME", home.path().toUtf8());
    const testsupport::DemoHomePaths demo = testsupport::writeDemoHome(home.path().toStdString(), "c:\\zota\\");
    const TFilm once = testsupport::demoFilm("c:\\zota\\");
    TFilm film;
    for (int r = 0; r < repeats; ++r)
        for (int i = 0; i < once.ClipCount(); ++i)
            film.AddClip(std::make_unique<TClip>(*once.GetClip(i)));
    engine::TShot shot;
    TCassetteCompiler compiler;
    compiler.Shot = &shot;
    compiler.Film = &film;
    compiler.CassetteFile = testsupport::demoProjectStored("c:\\zota\\") + "Demo.zot";
    if (!compiler.Compile())
        return made[repeats];
    return made[repeats] = platform::readWholeFile(demo.project / "Demo.zot");
}

void setUp(engine::TCassettePlayer& player, platform::MemoryStream& stream)
{
    player.Composer().SetSize(392, 276);
    player.Composer().SetAAlias(1);
    player.SetStream(&stream);
    player.SetCassetteFull(true);
}

void BM_PlayFilm(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = cassette(static_cast<int>(state.range(0)));
    if (bytes.empty()) {
        state.SkipWithError("the film did not compile");
        return;
    }
    platform::ManualClock clock;
    platform::setClock(&clock);
    int64_t frames = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        platform::MemoryStream stream(bytes);
        engine::TCassettePlayer player;
        setUp(player, stream);
        bool finished = false;
        player.OnFinish = [&] { finished = true; };
        player.OnFrameReady = [&] { ++frames; };
        player.SetPlaying(true);
        while (!finished) {
            clock.advanceMs(20);
            if (player.Step() && !player.Playing())
                break;
        }
    }
    platform::setClock(nullptr);
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = 1000.0 * std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(frames);
}

void BM_RenderFilm(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = cassette(static_cast<int>(state.range(0)));
    if (bytes.empty()) {
        state.SkipWithError("the film did not compile");
        return;
    }
    int64_t frames = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        platform::MemoryStream stream(bytes);
        engine::TCassettePlayer player;
        setUp(player, stream);
        if (!player.ReadHeader()) {
            state.SkipWithError("no header");
            return;
        }
        for (int32_t frame = 0;; ++frame) {
            int32_t position = 20 * frame;
            if (!player.RenderAt(position)) {
                if (position < 0)
                    break;
                frame = -1;
                continue;
            }
            benchmark::DoNotOptimize(player.Composer().OutBitmap());
            ++frames;
        }
    }
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = 1000.0 * std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(frames);
}

BENCHMARK(BM_PlayFilm)->ArgName("repeats")->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderFilm)->ArgName("repeats")->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}

int main(int argc, char** argv)
{
    return runCoreBenchmarks(argc, argv);
}

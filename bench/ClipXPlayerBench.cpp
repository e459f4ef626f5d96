// The share of one core that a playing cassette takes: six walkers crossing
// the stage under a panning camera, one clip of 50 frames played in a loop
// for ten seconds at 392 x 276 on a shown player. Once stepped by an
// idle-loop timer of interval 0 on the main thread (the manager's player),
// once by the player's own worker thread (the AVI export's), each with
// anti-aliasing 0 and 1.
//
// core_share is the process's processor time over the wall time (1.0 is one
// core busy); frames_per_s the frames composed per second of wall time, from
// the display's paint hook.

#include "engine/core/actors/Actors.h"
#include "engine/core/actors/USlide.h"
#include "engine/core/timing/zotatimer.h"
#include "manager/clipXplayer.h"
#include "platform/app/Activation.h"
#include "platform/app/IdleSlot.h"
#include "tests/support/ActorFixture.h"
#include "tests/support/CassetteFixture.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using namespace engine;

constexpr int kWidth = 392;
constexpr int kHeight = 276;
constexpr int kWalkers = 6;
constexpr int kFrames = 50;
constexpr int kSeconds = 10;

double processSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Cassette {
    Cassette()
    {
        std::vector<testsupport::CassetteBuilder::Track> tracks;
        for (int w = 0; w < kWalkers; ++w) {
            walkers.push_back(testsupport::makeWalker(3));
            walkers.back()->FileName = "walker" + std::to_string(w) + ".act";
            tracks.push_back({ walkers.back().get(), tkActor });
        }
        std::vector<testsupport::CassetteBuilder::Frame> frames;
        for (int f = 0; f < kFrames; ++f) {
            testsupport::CassetteBuilder::Frame frame;
            frame.Camera = { static_cast<int16_t>(4 * f - 100), 0, 500, 300, 0, 0 };
            for (int w = 0; w < kWalkers; ++w) {
                auto slide = std::make_unique<tSlide>(TPoint3D { -900 + 150 * w + 12 * f, 0, 100 * w });
                slide->State = kActorVisible;
                slide->Size = 50;
                slide->Phase = static_cast<uint8_t>((f / 3 + w) % 3);
                frame.Slides.push_back(slide.get());
                slides.push_back(std::move(slide));
            }
            frames.push_back(frame);
        }
        builder.AddClip(tracks, frames);
        bytes = builder.Bytes();
    }

    std::vector<std::unique_ptr<tactor>> walkers;
    std::vector<std::unique_ptr<tSlide>> slides;
    testsupport::CassetteBuilder builder;
    std::vector<uint8_t> bytes;
};

void BM_PlayTenSeconds(benchmark::State& state)
{
    const bool worker = state.range(0) != 0;
    const int aalias = static_cast<int>(state.range(1));
    Cassette cassette;
    platform::MemoryStream stream(cassette.bytes);
    std::atomic<int64_t> frames { 0 };
    double cpu = 0;
    double wall = 0;

    for (auto _ : state) {
        platform::setApplicationActive(true);
        TZoTimer timer;
        timer.SetInterval(0);
        timer.SetActiveOnly(false);
        manager::TZoClipXPlayer player;
        player.resize(kWidth, kHeight);
        player.SetActive(true);
        player.SetAAlias(aalias);
        player.show();
        player.Onpaint = [&frames](manager::TZoClipXPlayer*, TRect&, QImage*) { ++frames; };
        if (!worker) {
            player.SetTimer(&timer);
            timer.Loaded();
        }
        player.SetLoop(true);
        player.SetStream(&stream);
        player.SetCassetteFull(true);
        player.SetPlaying(true);

        QEventLoop loop;
        QTimer::singleShot(kSeconds * 1000, &loop, &QEventLoop::quit);
        frames = 0;
        const double cpu0 = processSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        loop.exec();
        cpu = processSeconds() - cpu0;
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        player.SetStream(nullptr);
        platform::clearIdleHandler();
    }
    state.counters["core_share"] = cpu / wall;
    state.counters["frames_per_s"] = static_cast<double>(frames.load()) / wall;
}

BENCHMARK(BM_PlayTenSeconds)
    ->ArgNames({ "worker", "aa" })
    ->Args({ 0, 0 })
    ->Args({ 0, 1 })
    ->Args({ 1, 0 })
    ->Args({ 1, 1 })
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}

int main(int argc, char** argv) { return runWidgetBenchmarks(argc, argv); }

// Plays the demo home's walk shot in a player frame for ten seconds on the
// real clock, looping, with its display at 392 x 276 and anti-aliasing 1:
// the sub-steps played per second (asked for: 100), the timer calls and the
// composed frames per second, and the share of one core the process used.
// Beside it, in the same run, a plain repeating QTimer at the player's
// interval (10 ms), as any Qt program would start one, counting its ticks for
// ten seconds before and ten seconds after the player: qtimer_ticks_per_s,
// and steps_per_qtimer_tick the player's steps over its ticks.

#include "engine/controls/FramePointer.h"
#include "engine/controls/Graph3D.h"
#include "engine/controls/TapeServ.h"
#include "engine/controls/ZoPlayer.h"
#include "engine/core/timing/zotatimer.h"
#include "platform/app/Activation.h"
#include "platform/sound/SoundDevice.h"
#include "tests/support/DemoHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

namespace {

// Ticks per second of a plain QTimer of the given interval over ms.
double qtimerTicks(int interval, int ms)
{
    QTimer timer;
    timer.setInterval(interval);
    int64_t ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    QElapsedTimer wall;
    wall.start();
    timer.start();
    QTimer::singleShot(ms, Qt::PreciseTimer, QCoreApplication::instance(), [] { QCoreApplication::exit(); });
    QCoreApplication::exec();
    return static_cast<double>(ticks) / (static_cast<double>(wall.nsecsElapsed()) / 1e9);
}

void BM_PlayDemoShot(benchmark::State& state)
{
    QTemporaryDir home;
    const std::filesystem::path homePath(home.path().toStdString());
    const testsupport::DemoHomePaths demo = testsupport::writeDemoHome(homePath, homePath.string());
    platform::setApplicationActive(true);
    const int runMs = 10000;

    for (auto _ : state) {
        engine::TFramePtr framePtr;
        engine::TDisplay display;
        display.resize(392, 276);
        display.Composer().SetActive(true);
        display.Composer().SetAAlias(1);
        display.show();
        engine::TTapeServer server;
        server.SetFramePtr(&framePtr);
        server.SetDisplay(&display);
        engine::TZOTAPlayer player;
        player.resize(392, 52);
        player.show();
        player.SetTape(&server);
        player.Display = &display;
        player.Loop = true;
        player.LoadTape(demo.shots.front().string());

        int64_t steps = 0;
        int64_t calls = 0;
        int64_t frames = 0;
        const engine::TDXTimerEvent play = player.Timer.OnTimer;
        player.Timer.OnTimer = [&](engine::TZOTATimer* sender, int32_t lag) {
            steps += lag;
            ++calls;
            play(sender, lag);
        };
        display.Onpaint = [&](engine::TDisplay*, engine::TRect&, QImage*) { ++frames; };

        const double ticksBefore = qtimerTicks(10, runMs);
        QElapsedTimer wall;
        wall.start();
        const std::clock_t cpu0 = std::clock();
        player.SetPlaying(true);
        QTimer::singleShot(runMs, Qt::PreciseTimer, QCoreApplication::instance(), [] { QCoreApplication::exit(); });
        QCoreApplication::exec();
        const double seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
        const double cpu = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
        player.SetPlaying(false);

        state.counters["steps_per_s"] = static_cast<double>(steps) / seconds;
        state.counters["calls_per_s"] = static_cast<double>(calls) / seconds;
        state.counters["frames_per_s"] = static_cast<double>(frames) / seconds;
        state.counters["core_share_pct"] = 100.0 * cpu / seconds;
        const double ticks = (ticksBefore + qtimerTicks(10, runMs)) / 2;
        state.counters["qtimer_ticks_per_s"] = ticks;
        state.counters["steps_per_qtimer_tick"] = static_cast<double>(steps) / seconds / ticks;
    }
    platform::shutdownSound();
}
BENCHMARK(BM_PlayDemoShot)->Iterations(1)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv) { return runWidgetBenchmarks(argc, argv); }

// Steps per second and share of one core of an idle-loop timer left to run
// for a few seconds on the real clock, with a handler that returns at once:
// the cadence the player frame builds on (asked for: 100 steps a second at
// interval 10).

#include "engine/core/timing/zotatimer.h"
#include "platform/app/Activation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <ctime>

namespace {

void BM_IdleTimer(benchmark::State& state)
{
    const auto interval = static_cast<uint32_t>(state.range(0));
    const int runMs = 5000;
    platform::setApplicationActive(true);
    for (auto _ : state) {
        engine::TZoTimer timer;
        timer.SetInterval(interval);
        int64_t steps = 0;
        int64_t calls = 0;
        timer.OnTimer = [&](engine::TZOTATimer*, int32_t lag) {
            steps += lag;
            ++calls;
        };
        QElapsedTimer wall;
        wall.start();
        const std::clock_t cpu0 = std::clock();
        timer.Loaded();
        QTimer::singleShot(runMs, Qt::PreciseTimer, QCoreApplication::instance(), [] { QCoreApplication::exit(); });
        QCoreApplication::exec();
        const double seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
        const double cpu = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
        state.counters["steps_per_s"] = static_cast<double>(steps) / seconds;
        state.counters["calls_per_s"] = static_cast<double>(calls) / seconds;
        state.counters["core_share_pct"] = 100.0 * cpu / seconds;
    }
}
BENCHMARK(BM_IdleTimer)->Arg(10)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

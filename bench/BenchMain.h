#pragma once
// The main of a benchmark program that uses widgets: the headless platform
// and dummy audio unless the caller's environment chose others.

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

inline int runWidgetBenchmarks(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Compiling the demo film (tests/support/DemoHome.h: its three shots, a shot
// folder and two tapes of three actors each with a wave and a MIDI file, cut
// whole into three clips) into a cassette beside the clip project, as the
// film editor's compiler does it without its dialog. Each iteration is one
// whole compile: the clip project read and the shots loaded, the media files
// and actors stored, every frame written, the blocks compressed, the
// cassette renamed into place.
//
// frames_per_second counts the frames compiled (one frame record each, and
// the first frame of each clip) per second of wall time; cassette_bytes is
// the size of the cassette written.

#include "engine/core/film/uclipFilm.h"
#include "engine/core/film/zocomplCompile.h"
#include "tests/support/DemoHome.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

void BM_CompileDemoFilm(benchmark::State& state)
{
    QTemporaryDir home;
    const std::filesystem::path root = home.path().toStdString();
    qputenv("ZOTA_HOME", home.path().toUtf8());
    const testsupport::DemoHomePaths demo = testsupport::writeDemoHome(root, "c:\\zota\\");
    const std::string project = testsupport::demoProjectStored("c:\\zota\\");
    testsupport::demoFilm("c:\\zota\\").SaveToFile();

    engine::TShot shot;

    int64_t frames = 0;
    for (auto _ : state) {
        TFilm clips;
        clips.LoadFromFile(project + "Demo.zpj");
        TCassetteCompiler compiler;
        compiler.Shot = &shot;
        compiler.Film = &clips;
        compiler.CassetteFile = project + "Demo.zot";
        if (!compiler.Compile()) {
            state.SkipWithError("the compile failed");
            break;
        }
        frames += compiler.Status().Frames + clips.ClipCount();
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["cassette_bytes"] = static_cast<double>(std::filesystem::file_size(demo.project / "Demo.zot"));
}

BENCHMARK(BM_CompileDemoFilm)->Unit(benchmark::kMillisecond)->UseRealTime();

}

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Frames written per second when the demo film is exported to a 24-bit AVI
// at 320 x 200 and 640 x 480 (10 frames a second, smoothing "Rychlé", no
// motion blur), and where the time goes: render_share is the player stepping
// and composing the frames and the mixing, framefile_share the frames
// appended to the temporary frame file as BMP images, writer_share the AVI
// writer turning that file into the video. The three add up to the whole
// export; fps counts video frames over it.
//
// The demo film: the demo home folder's clip project (its three shots, each
// cut whole into one clip), compiled into a cassette as the film editor
// compiles it.

#include "bench/BenchMain.h"
#include "engine/core/film/uclipFilm.h"
#include "engine/core/film/zocomplCompile.h"
#include "manager/AviWriter.h"
#include "manager/avicFrames.h"
#include "manager/clipXplayer.h"
#include "tests/support/DemoHome.h"
#include "tests/support/TempDir.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

class PlayerFrames : public manager::AviFramePlayer {
public:
    explicit PlayerFrames(manager::TZoClipXPlayer& player) : m_player(player) { }
    bool RenderAt(int32_t& Position) override { return m_player.RenderAt(Position); }
    void Pause() override { m_player.Pause(); }
    const QImage& Compose(int32_t Width, int32_t Height) override
    {
        m_player.RenderTo({ 0, 0, Width, Height }, nullptr);
        return *m_player.OutBitmap();
    }

private:
    manager::TZoClipXPlayer& m_player;
};

// Writes the demo home into home and compiles its film; returns the cassette.
std::filesystem::path compileDemoFilm(const std::filesystem::path& home)
{
    qputenv("ZOTA_HOME", QByteArray::fromStdString(home.string()));
    testsupport::writeDemoHome(home, "c:\\zota\\");
    engine::TShot shot;
    TFilm film = testsupport::demoFilm("c:\\zota\\");
    const std::string project = testsupport::demoProjectStored("c:\\zota\\");
    TCassetteCompiler compiler;
    compiler.Shot = &shot;
    compiler.Film = &film;
    compiler.CassetteFile = project + "Demo.zot";
    if (!compiler.Compile())
        return {};
    return home / "Projects" / "Demo_Group" / "Demo_Project" / "Demo.zot";
}

void BM_ExportCassette(benchmark::State& state)
{
    const int32_t width = static_cast<int32_t>(state.range(0)), height = static_cast<int32_t>(state.range(1));
    testsupport::TempDir dir;
    const auto cassette = compileDemoFilm(dir.file("home"));
    if (cassette.empty()) {
        state.SkipWithError("the demo film did not compile");
        return;
    }
    manager::TZoClipXPlayer player;
    player.setFixedSize(width, height);
    player.SetAAlias(1);
    player.SetActive(true);
    double render = 0, frameFile = 0, writer = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        player.OpenFile(cassette.string());
        player.Restart();
        player.Pause();
        player.ReadHeader();
        manager::AviFrameFile file(dir.file("avi.tmp"));
        PlayerFrames source(player);
        manager::AviFrameRender run(source, { width, height, 10, 0, 2 });
        run.Begin();
        double appending = 0;
        for (;;) {
            const manager::AviFrameRender::Pass pass = run.Step();
            if (pass == manager::AviFrameRender::Pass::FrameDone) {
                const Clock::time_point t = Clock::now();
                file.Append(run.Frame());
                appending += since(t);
            } else if (pass == manager::AviFrameRender::Pass::Ended) {
                break;
            }
        }
        render += since(start) - appending;
        frameFile += appending;

        const Clock::time_point t = Clock::now();
        manager::TAviWriter avi;
        avi.SetWidth(width);
        avi.SetHeight(height);
        avi.SetFrameTime(100);
        avi.PixelFormat = manager::TPixelFormat::pf24bit;
        avi.SetFileName(QString::fromStdString(dir.file("Demo.avi").string()));
        avi.FrameSource = &file.Stream();
        avi.SaveAvi();
        writer += since(t);
        frames += run.FramesDone();
    }
    const double total = render + frameFile + writer;
    state.counters["fps"] = static_cast<double>(frames) / total;
    state.counters["render_share"] = render / total;
    state.counters["framefile_share"] = frameFile / total;
    state.counters["writer_share"] = writer / total;
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}

}

BENCHMARK(BM_ExportCassette)->Args({ 320, 200 })->Args({ 640, 480 })->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return runWidgetBenchmarks(argc, argv); }

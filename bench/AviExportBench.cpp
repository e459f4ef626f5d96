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
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"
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

// The AVI writer alone: 300 frames of 640 x 480 from a frame file, written
// as a 24-bit video. Beside it, in the same run, the same bytes as the
// video written by plain writes of 8 MB through the atomic writer that the
// video goes through, replacing the last copy as the video replaces the last
// video (both flushed to disk); writer_per_plain_write is the ratio.
void BM_AviWriter(benchmark::State& state)
{
    constexpr int32_t kWidth = 640, kHeight = 480, kFrames = 300;
    testsupport::TempDir dir;
    manager::AviFrameFile file(dir.file("avi.tmp"));
    QImage frame(kWidth, kHeight, QImage::Format_RGB32);
    for (int32_t i = 0; i < kFrames; ++i) {
        for (int32_t y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<QRgb*>(frame.scanLine(y));
            for (int32_t x = 0; x < kWidth; ++x)
                row[x] = qRgb((x + i) & 0xFF, (y + 2 * i) & 0xFF, (x ^ y) & 0xFF);
        }
        file.Append(frame);
    }
    const std::filesystem::path avi = dir.file("Demo.avi");
    const std::filesystem::path copy = dir.file("Plain.avi");
    double writer = 0, plain = 0;
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        Clock::time_point t = Clock::now();
        manager::TAviWriter w;
        w.SetWidth(kWidth);
        w.SetHeight(kHeight);
        w.SetFrameTime(100);
        w.PixelFormat = manager::TPixelFormat::pf24bit;
        w.SetFileName(QString::fromStdString(avi.string()));
        w.FrameSource = &file.Stream();
        w.SaveAvi();
        writer += since(t);

        state.PauseTiming();
        // Read once: each video is the same, and a buffer made anew would
        // hand its freed pages to the next video's file.
        if (bytes.empty())
            bytes = platform::readWholeFile(avi);
        t = Clock::now();
        {
            platform::AtomicFile out(copy);
            constexpr size_t kBlock = size_t { 8 } << 20;
            for (size_t at = 0; at < bytes.size(); at += kBlock)
                out.stream().WriteBuffer(bytes.data() + at, static_cast<int64_t>(std::min(kBlock, bytes.size() - at)));
            out.Commit();
        }
        plain += since(t);
        state.counters["avi_MB"] = static_cast<double>(bytes.size()) / 1e6;
        state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["writer_ms"] = 1000.0 * writer / n;
    state.counters["plain_write_ms"] = 1000.0 * plain / n;
    state.counters["writer_per_plain_write"] = writer / plain;
}

BENCHMARK(BM_AviWriter)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_ExportCassette)->Args({ 320, 200 })->Args({ 640, 480 })->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return runWidgetBenchmarks(argc, argv); }

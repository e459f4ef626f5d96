// Frames per second of the display composing a scene of ten figures in front
// of a background: either real actors (walkers of the test fixtures in their
// third phase, with a large walker on a background track; actors = 1) or a
// generated stand-in of a dozen outline shapes per figure (actors = 0) at 392 x 276 and 640 x 480 with anti-aliasing 0, 1 and 2, each frame
// copied into a window-sized picture as a paint copies it; and, beside it,
// the same figures drawn straight into a QImage of the render size with no
// display around them. The display's own cost is the ratio of the two
// (display_per_bare, from processor time; cpu_fps is the display's frames per
// second of processor time, fps those of wall time). With a still camera the display reuses its cached
// background and the bare drawing draws only the figures; with a moving
// camera both draw the background on every frame.
//
// Asked for: at 640 x 480 with anti-aliasing 1, at least 100 frames a second
// on one core, and no more than 1.3 times the bare drawing.
//
// peak_MB is the process's peak resident size during the run (reset before
// each benchmark where the kernel allows); pictures_MB what the display's
// off-screen pictures take.

#include "engine/controls/Graph3D.h"
#include "tests/support/ActorFixture.h"
#include "tests/support/SceneFixture.h"

#include <QApplication>
#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace {

constexpr int kFigures = 10;

void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double megabytes(const QImage* image)
{
    return image ? static_cast<double>(image->sizeInBytes()) / (1024.0 * 1024.0) : 0;
}

std::unique_ptr<engine::tgobject> makeScene(bool actors)
{
    if (actors)
        return testsupport::makeWalkerCrowd(kFigures);
    return std::make_unique<testsupport::GeneratedScene>(kFigures);
}

engine::TCameraPart cameraAt(int64_t frame, bool moving)
{
    engine::TCameraPart camera = engine::DefaultCamera;
    if (moving)
        camera.CX = static_cast<int16_t>(frame % 400 - 200);
    return camera;
}

// The arguments sizes() gives each run.
struct RunArgs {
    int w;
    int h;
    int aalias;
    bool moving;
    bool actors;
};

RunArgs argsOf(const benchmark::State& state)
{
    return { static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
             state.range(3) != 0, state.range(4) != 0 };
}

// The scene drawn straight into a picture through a plain projection view set
// up as a display of that render size sets itself up.
class BareDrawing {
public:
    BareDrawing(int renderWidth, int renderHeight)
        : m_image(renderWidth, renderHeight, QImage::Format_RGB32)
        , m_canvas(&m_image)
    {
        m_view.Canvas = &m_canvas;
        m_view.ViewWidth = renderWidth;
        m_view.ViewHeight = renderHeight;
        m_view.CentreX = renderWidth / 2;
        m_view.CentreY = renderHeight / 2;
        m_view.Scale = std::max(1, 30000 / m_view.CentreX);
    }

    void frame(engine::tgobject& scene, int64_t n, bool moving)
    {
        m_view.SetCamera(cameraAt(n, moving));
        m_view.zoom = static_cast<int32_t>(m_view.Camera.Zoom) * m_view.Camera.Zoom / 4 + 100;
        m_view.Tick = static_cast<int32_t>(n);
        m_image.fill(0xFFF0F0F0u);
        if (moving)
            scene.DrawBackground(&m_view);
        scene.Draw(&m_view);
        benchmark::DoNotOptimize(m_image.constBits());
    }

private:
    QImage m_image;
    platform::Canvas m_canvas;
    engine::tp3d m_view;
};

void BM_Display(benchmark::State& state)
{
    const auto [w, h, aalias, moving, actors] = argsOf(state);
    resetPeakMemory();

    const auto scenePtr = makeScene(actors);
    engine::tgobject& scene = *scenePtr;
    engine::TDisplay display;
    display.VirtualDisplay = true;
    display.resize(w, h);
    display.SetActive(true);
    display.SetAAlias(aalias);
    display.ActorList = &scene;
    QImage window(w, h, QImage::Format_RGB32);
    const engine::TRect rect { 0, 0, w, h };
    display.RenderTo(rect, &window);

    // The bare drawing of each frame runs beside the display's, outside the
    // timing, so that both meet the same load on the machine; the ratio is
    // taken from the thread's processor time.
    BareDrawing bare(w * (aalias + 1), h * (aalias + 1));
    double displayCpu = 0;
    double bareCpu = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        display.SetCamera(cameraAt(n, moving));
        display.Tick = static_cast<int32_t>(n);
        display.RenderTo(rect, &window);
        benchmark::DoNotOptimize(window.constBits());
        const double t1 = threadSeconds();
        state.PauseTiming();
        const double t2 = threadSeconds();
        bare.frame(scene, n, moving);
        bareCpu += threadSeconds() - t2;
        state.ResumeTiming();
        displayCpu += t1 - t0;
        ++n;
    }

    state.counters["fps"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
    state.counters["cpu_fps"] = static_cast<double>(n) / displayCpu;
    state.counters["bare_cpu_fps"] = static_cast<double>(n) / bareCpu;
    state.counters["display_per_bare"] = displayCpu / bareCpu;
    state.counters["pictures_MB"] = megabytes(display.BkgBitmap()) + megabytes(display.WorkBitmap()) + megabytes(display.AABitmap());
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_BareDraw(benchmark::State& state)
{
    const auto [w, h, aalias, moving, actors] = argsOf(state);
    resetPeakMemory();
    const auto scenePtr = makeScene(actors);
    engine::tgobject& scene = *scenePtr;
    BareDrawing bare(w * (aalias + 1), h * (aalias + 1));
    int64_t n = 0;
    for (auto _ : state)
        bare.frame(scene, n++, moving);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = peakMegabytes();
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({ "w", "h", "aa", "moving", "actors" });
    for (int actors : { 1, 0 })
        for (int moving : { 0, 1 })
            for (auto [w, h] : { std::pair { 392, 276 }, std::pair { 640, 480 } })
                for (int aa : { 0, 1, 2 })
                    b->Args({ w, h, aa, moving, actors });
}

BENCHMARK(BM_Display)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareDraw)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

}

int main(int argc, char** argv) { return runWidgetBenchmarks(argc, argv); }

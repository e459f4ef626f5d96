// Frames per second of the display composing a scene of figures in front of
// a background: either real actors (walkers of the test fixtures in their
// third phase, with a large walker on a background track; actors = 1) or a
// generated stand-in of a dozen outline shapes per figure (actors = 0), 10
// or 250 of them, at 392 x 276 and 640 x 480 with anti-aliasing 0, 1 and 2,
// each frame copied into a window-sized picture as a paint copies it. With a
// still camera the display reuses its cached background; with a moving
// camera it draws the background on every frame. One iteration is a block
// of frames (fps counts frames).
//
// Beside it, in the same run and on the same thread (processor time, so
// that both meet the same load), block by block: the display composes a
// block of frames, then each reference draws the same frames in turn:
// - qpainter: the very shapes the display drew in that frame (recorded from
//   its canvas by a twin display at anti-aliasing 0, the background copy
//   included) drawn by one plain QPainter with the calls a plain program
//   uses: polygons and polylines from their points, paths only for curves
//   and text, made from their points for every frame as a program whose
//   figures move makes them; display_per_qpainter at anti-aliasing 0, and
//   replay_same 1 when its picture is the twin's, pixel for pixel;
// - cairo (when the benchmarks were built with Cairo): the same shapes drawn
//   by Cairo straight from their points, one context per picture,
//   without anti-aliasing at anti-aliasing 0 and with its own anti-aliasing
//   otherwise; display_per_cairo;
// - qpainter_aa: the same shapes by QPainter with its own anti-aliasing;
// - bare: the scene drawn straight into a picture of the render size through
//   the canvas with no display around it, plus the reduction of that picture
//   (anti-aliasing 1 and 2); display_per_bare.
//
// Asked for at 640 x 480: anti-aliasing 0 no more than 1.1 times plain
// QPainter, anti-aliasing 1 no more than 1.3 times the bare drawing and its
// reduction, and faster than Cairo's own anti-aliasing.
//
// peak_MB is the process's peak resident size during the run (reset before
// each benchmark where the kernel allows); pictures_MB what the display's
// off-screen pictures take.

#include "engine/controls/Graph3D.h"
#include "engine/core/shot/ActList.h"
#include "tests/support/ActorFixture.h"
#include "tests/support/SceneFixture.h"

#include <QApplication>
#include <QPainterPath>
#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>

#if ZOTA_BENCH_CAIRO
#include <cairo.h>
#endif

#include <array>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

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

std::unique_ptr<engine::tgobject> makeScene(bool actors, int figures)
{
    if (actors)
        return testsupport::makeWalkerCrowd(figures);
    return std::make_unique<testsupport::GeneratedScene>(figures);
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
    int figures;
};

RunArgs argsOf(const benchmark::State& state)
{
    return { static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
             state.range(3) != 0, state.range(4) != 0, static_cast<int>(state.range(5)) };
}

// Calls move, line and curve for the figures of a recorded path, as a
// program that keeps its figures' points makes its path from them.
template <class Move, class Line, class Curve>
void walkPath(const QPainterPath& p, Move&& move, Line&& line, Curve&& curve)
{
    for (int i = 0; i < p.elementCount(); ++i) {
        const QPainterPath::Element e = p.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement: move(e.x, e.y); break;
        case QPainterPath::LineToElement: line(e.x, e.y); break;
        case QPainterPath::CurveToElement: {
            const QPainterPath::Element c2 = p.elementAt(i + 1);
            const QPainterPath::Element end = p.elementAt(i + 2);
            curve(e.x, e.y, c2.x, c2.y, end.x, end.y);
            i += 2;
            break;
        }
        default: break;
        }
    }
}

// The shapes a display's canvases drew in one frame, in order, on which of
// its pictures and by which painter call: a polygon or polyline from its
// points, or a path where the figure has curves or is text.
class ShapeRecord : public platform::CanvasRecorder {
public:
    enum class Kind { Points, FillPath, StrokePath };
    struct Shape {
        Kind kind = Kind::Points;
        bool background = false;
        std::vector<QPointF> points;
        bool closed = false;
        QPainterPath path;
        // The brush colour and pen, when the shape has them.
        std::optional<QColor> brush;
        std::optional<QPen> pen;
        Qt::FillRule rule = Qt::OddEvenFill;
        QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
        std::optional<QRegion> clip;
        // The clip differs from the one of the picture's shape before.
        bool newClip = false;
    };

    ShapeRecord(const engine::TDisplay& display)
        : m_display(display)
    {
    }

    void polygon(const QImage& target, std::span<const QPointF> points, bool closed, const QBrush* brush, const QPen* pen,
                 Qt::FillRule rule, QPainter::CompositionMode mode, const QRegion* clip) override
    {
        Shape& s = add(target, Kind::Points, mode, clip);
        s.points.assign(points.begin(), points.end());
        s.closed = closed;
        if (brush)
            s.brush = brush->color();
        if (pen)
            s.pen = *pen;
        s.rule = rule;
    }
    void fill(const QImage& target, const QPainterPath& area, const QColor& color, QPainter::CompositionMode mode,
              const QRegion* clip) override
    {
        Shape& s = add(target, Kind::FillPath, mode, clip);
        s.path = area;
        s.brush = color;
    }
    void stroke(const QImage& target, const QPainterPath& outline, const QPen& pen, QPainter::CompositionMode mode,
                const QRegion* clip) override
    {
        Shape& s = add(target, Kind::StrokePath, mode, clip);
        s.path = outline;
        s.pen = pen;
    }

    // Starts the next frame's record.
    void clear()
    {
        shapes.clear();
        m_clips = {};
    }

    std::vector<Shape> shapes;

private:
    Shape& add(const QImage& target, Kind kind, QPainter::CompositionMode mode, const QRegion* clip)
    {
        Shape& s = shapes.emplace_back();
        s.kind = kind;
        s.background = &target == m_display.Composer().BkgBitmap();
        s.mode = mode;
        if (clip)
            s.clip = *clip;
        std::optional<QRegion>& last = m_clips[s.background ? 1 : 0];
        s.newClip = s.clip != last;
        last = s.clip;
        return s;
    }

    const engine::TDisplay& m_display;
    // The last clip on the frame and on the background.
    std::array<std::optional<QRegion>, 2> m_clips;
};

// The recorded shapes drawn again by one plain QPainter with the calls a
// plain program uses (polygons and polylines, paths only for curves and
// text, made from their points), as the display composes them: the
// background shapes into a background picture, that copied into the frame,
// the figures over it.
class QPainterReplay {
public:
    QPainterReplay(int w, int h, bool antialias)
        : m_background(w, h, QImage::Format_RGB32)
        , m_frame(w, h, QImage::Format_RGB32)
        , m_antialias(antialias)
    {
        m_background.fill(0xFFF0F0F0u);
    }

    void frame(const std::vector<ShapeRecord::Shape>& shapes)
    {
        {
            QPainter painter(&m_background);
            draw(painter, shapes, true);
        }
        std::memcpy(m_frame.bits(), m_background.constBits(), static_cast<size_t>(m_frame.sizeInBytes()));
        QPainter painter(&m_frame);
        draw(painter, shapes, false);
    }

    const QImage& picture() const { return m_frame; }

private:
    void draw(QPainter& painter, const std::vector<ShapeRecord::Shape>& shapes, bool background)
    {
        painter.setRenderHint(QPainter::Antialiasing, m_antialias);
        for (const ShapeRecord::Shape& s : shapes) {
            if (s.background != background)
                continue;
            painter.setCompositionMode(s.mode);
            if (s.newClip) {
                if (s.clip)
                    painter.setClipRegion(*s.clip);
                else
                    painter.setClipping(false);
            }
            switch (s.kind) {
            case ShapeRecord::Kind::Points:
                painter.setPen(s.pen ? *s.pen : QPen(Qt::NoPen));
                painter.setBrush(s.brush ? QBrush(*s.brush) : QBrush());
                if (s.closed)
                    painter.drawPolygon(s.points.data(), static_cast<int>(s.points.size()), s.rule);
                else
                    painter.drawPolyline(s.points.data(), static_cast<int>(s.points.size()));
                break;
            case ShapeRecord::Kind::FillPath:
                painter.fillPath(built(s.path), *s.brush);
                break;
            case ShapeRecord::Kind::StrokePath:
                painter.setBrush(Qt::NoBrush);
                painter.setPen(*s.pen);
                painter.drawPath(built(s.path));
                break;
            }
        }
    }

    // The path made from its points, as a program whose figures move makes
    // it for every frame (and as the Cairo reference does), in one path kept
    // from shape to shape.
    const QPainterPath& built(const QPainterPath& recorded)
    {
        m_path.clear();
        m_path.setFillRule(recorded.fillRule());
        walkPath(
            recorded, [this](qreal x, qreal y) { m_path.moveTo(x, y); }, [this](qreal x, qreal y) { m_path.lineTo(x, y); },
            [this](qreal x1, qreal y1, qreal x2, qreal y2, qreal x, qreal y) { m_path.cubicTo(x1, y1, x2, y2, x, y); });
        return m_path;
    }

    QImage m_background;
    QImage m_frame;
    bool m_antialias;
    QPainterPath m_path;
};

#if ZOTA_BENCH_CAIRO
// The recorded shapes replayed by Cairo as a program that draws with Cairo
// would: one context on each picture for the whole run (Cairo's RGB24 is the
// 32-bit picture the display draws on), figures straight from their points,
// the clip set when it changes. Raster operations have no Cairo
// counterpart: every shape is painted over.
class CairoReplay {
public:
    CairoReplay(int w, int h, bool antialias)
        : m_background(w, h, QImage::Format_RGB32)
        , m_frame(w, h, QImage::Format_RGB32)
        , m_backgroundContext(contextOn(m_background, antialias))
        , m_frameContext(contextOn(m_frame, antialias))
    {
        m_background.fill(0xFFF0F0F0u);
    }
    ~CairoReplay()
    {
        cairo_destroy(m_backgroundContext);
        cairo_destroy(m_frameContext);
    }
    CairoReplay(const CairoReplay&) = delete;
    CairoReplay& operator=(const CairoReplay&) = delete;

    void frame(const std::vector<ShapeRecord::Shape>& shapes)
    {
        draw(m_backgroundContext, shapes, true);
        cairo_surface_flush(cairo_get_target(m_backgroundContext));
        std::memcpy(m_frame.bits(), m_background.constBits(), static_cast<size_t>(m_frame.sizeInBytes()));
        cairo_surface_mark_dirty(cairo_get_target(m_frameContext));
        draw(m_frameContext, shapes, false);
        cairo_surface_flush(cairo_get_target(m_frameContext));
    }

private:
    static cairo_t* contextOn(QImage& image, bool antialias)
    {
        cairo_surface_t* surface = cairo_image_surface_create_for_data(image.bits(), CAIRO_FORMAT_RGB24, image.width(), image.height(),
                                                                       static_cast<int>(image.bytesPerLine()));
        cairo_t* cr = cairo_create(surface);
        cairo_surface_destroy(surface);  // the context holds it
        cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        return cr;
    }

    static void points(cairo_t* cr, const ShapeRecord::Shape& s)
    {
        cairo_move_to(cr, s.points[0].x(), s.points[0].y());
        for (size_t i = 1; i < s.points.size(); ++i)
            cairo_line_to(cr, s.points[i].x(), s.points[i].y());
        if (s.closed)
            cairo_close_path(cr);
    }

    static void path(cairo_t* cr, const QPainterPath& p)
    {
        walkPath(
            p, [cr](qreal x, qreal y) { cairo_move_to(cr, x, y); }, [cr](qreal x, qreal y) { cairo_line_to(cr, x, y); },
            [cr](qreal x1, qreal y1, qreal x2, qreal y2, qreal x, qreal y) { cairo_curve_to(cr, x1, y1, x2, y2, x, y); });
    }

    static void setPen(cairo_t* cr, const QPen& pen)
    {
        const QColor c = pen.color();
        cairo_set_source_rgb(cr, c.redF(), c.greenF(), c.blueF());
        cairo_set_line_width(cr, std::max<qreal>(1, pen.widthF()));
        cairo_set_line_cap(cr, pen.capStyle() == Qt::RoundCap ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, pen.joinStyle() == Qt::RoundJoin ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
        const QList<qreal> dashes = pen.dashPattern();
        if (pen.style() == Qt::CustomDashLine && !dashes.isEmpty()) {
            std::vector<double> d(dashes.begin(), dashes.end());
            cairo_set_dash(cr, d.data(), static_cast<int>(d.size()), pen.dashOffset());
        } else {
            cairo_set_dash(cr, nullptr, 0, 0);
        }
    }

    static void setBrush(cairo_t* cr, const QColor& c, Qt::FillRule rule)
    {
        cairo_set_fill_rule(cr, rule == Qt::WindingFill ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        cairo_set_source_rgb(cr, c.redF(), c.greenF(), c.blueF());
    }

    void draw(cairo_t* cr, const std::vector<ShapeRecord::Shape>& shapes, bool background)
    {
        cairo_reset_clip(cr);
        for (const ShapeRecord::Shape& s : shapes) {
            if (s.background != background)
                continue;
            if (s.newClip) {
                cairo_reset_clip(cr);
                if (s.clip) {
                    for (const QRect& r : *s.clip)
                        cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
                    cairo_clip(cr);
                }
            }
            switch (s.kind) {
            case ShapeRecord::Kind::Points:
                points(cr, s);
                if (s.brush) {
                    setBrush(cr, *s.brush, s.rule);
                    if (s.pen)
                        cairo_fill_preserve(cr);
                    else
                        cairo_fill(cr);
                }
                if (s.pen) {
                    setPen(cr, *s.pen);
                    cairo_stroke(cr);
                }
                break;
            case ShapeRecord::Kind::FillPath:
                path(cr, s.path);
                setBrush(cr, *s.brush, s.path.fillRule());
                cairo_fill(cr);
                break;
            case ShapeRecord::Kind::StrokePath:
                path(cr, s.path);
                setPen(cr, *s.pen);
                cairo_stroke(cr);
                break;
            }
        }
    }

    QImage m_background;
    QImage m_frame;
    cairo_t* m_backgroundContext;
    cairo_t* m_frameContext;
};
#endif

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

    const QImage& picture() const { return m_image; }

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

// Processor seconds of f on this thread.
// Frames drawn by each in turn: the display's frames, then the same by each
// reference, so that each draws with its own pictures and data at hand as a
// player drawing frame after frame has them.
constexpr int kBlock = 8;

template <class F>
double cpuSeconds(F&& f)
{
    const double t = threadSeconds();
    f();
    return threadSeconds() - t;
}

void BM_Display(benchmark::State& state)
{
    const auto [w, h, aalias, moving, actors, figures] = argsOf(state);
    resetPeakMemory();

    const auto scenePtr = makeScene(actors, figures);
    engine::tgobject& scene = *scenePtr;
    const auto setUp = [&](engine::TDisplay& display, int aa) {
        display.VirtualDisplay = true;
        display.resize(w, h);
        display.Composer().SetActive(true);
        display.Composer().SetAAlias(aa);
        display.Composer().ActorList = &scene;
    };
    engine::TDisplay display;
    setUp(display, aalias);
    // The twin draws every frame at anti-aliasing 0 with its canvases
    // recorded: the shapes the references draw.
    engine::TDisplay twin;
    setUp(twin, 0);
    ShapeRecord record(twin);
    QImage window(w, h, QImage::Format_RGB32);
    const engine::TRect rect { 0, 0, w, h };
    display.RenderTo(rect, &window);
    twin.Composer().SetCanvasRecorder(&record);
    twin.RenderTo(rect, &window);
    twin.Composer().SetCanvasRecorder(nullptr);

    const int renderWidth = w * (aalias + 1), renderHeight = h * (aalias + 1);
    BareDrawing bare(renderWidth, renderHeight);
    QImage reduced(w, h, QImage::Format_RGB32);
    QPainterReplay plain(w + 2, h + 2, false);
    QPainterReplay plainAA(w + 2, h + 2, true);
#if ZOTA_BENCH_CAIRO
    CairoReplay cairo(w + 2, h + 2, aalias > 0);
    cairo.frame(record.shapes);
    double cairoCpu = 0;
#endif
    // The first frame's background, as the displays hold it now.
    plain.frame(record.shapes);
    plainAA.frame(record.shapes);
    double displayCpu = 0, bareCpu = 0, reduceCpu = 0, plainCpu = 0, plainAACpu = 0;
    bool sameAsPlain = true;
    int64_t n = 0;
    // The shapes of a block's frames, and the twin's last picture of the
    // first block.
    std::vector<std::vector<ShapeRecord::Shape>> shapes(kBlock);
    QImage twinPicture;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kBlock; ++i) {
            record.clear();
            twin.Composer().SetCanvasRecorder(&record);
            twin.Composer().SetCamera(cameraAt(n + i, moving));
            twin.Composer().Tick = static_cast<int32_t>(n + i);
            twin.Composer().ComposeFrame();
            twin.Composer().SetCanvasRecorder(nullptr);
            shapes[i].swap(record.shapes);
            if (n == 0 && i == kBlock - 1 && twin.Composer().OutBitmap())
                twinPicture = twin.Composer().OutBitmap()->copy();
        }
        state.ResumeTiming();
        displayCpu += cpuSeconds([&] {
            for (int i = 0; i < kBlock; ++i) {
                display.Composer().SetCamera(cameraAt(n + i, moving));
                display.Composer().Tick = static_cast<int32_t>(n + i);
                display.RenderTo(rect, &window);
                benchmark::DoNotOptimize(window.constBits());
            }
        });
        state.PauseTiming();
        for (int i = 0; i < kBlock; ++i) {
            bareCpu += cpuSeconds([&] { bare.frame(scene, n + i, moving); });
            if (aalias == 1)
                reduceCpu += cpuSeconds([&] { engine::HalveBitmap2x2(bare.picture(), reduced); });
            else if (aalias == 2)
                reduceCpu += cpuSeconds([&] { engine::ShrinkBitmap3x3(bare.picture(), reduced); });
        }
        plainCpu += cpuSeconds([&] {
            for (int i = 0; i < kBlock; ++i)
                plain.frame(shapes[i]);
        });
        if (n == 0)
            sameAsPlain = twinPicture == plain.picture();
        plainAACpu += cpuSeconds([&] {
            for (int i = 0; i < kBlock; ++i)
                plainAA.frame(shapes[i]);
        });
#if ZOTA_BENCH_CAIRO
        cairoCpu += cpuSeconds([&] {
            for (int i = 0; i < kBlock; ++i)
                cairo.frame(shapes[i]);
        });
#endif
        state.ResumeTiming();
        n += kBlock;
    }

    const auto ms = [&](double seconds) { return 1000.0 * seconds / static_cast<double>(n); };
    state.counters["fps"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
    state.counters["cpu_fps"] = static_cast<double>(n) / displayCpu;
    state.counters["display_ms"] = ms(displayCpu);
    state.counters["qpainter_ms"] = ms(plainCpu);
    state.counters["qpainter_aa_ms"] = ms(plainAACpu);
    state.counters["bare_ms"] = ms(bareCpu + reduceCpu);
    state.counters["display_per_bare"] = displayCpu / (bareCpu + reduceCpu);
    if (aalias == 0) {
        state.counters["display_per_qpainter"] = displayCpu / plainCpu;
        // The replay is the display's own frame, pixel for pixel.
        state.counters["replay_same"] = sameAsPlain ? 1 : 0;
    } else {
        state.counters["display_per_qpainter_aa"] = displayCpu / plainAACpu;
    }
#if ZOTA_BENCH_CAIRO
    state.counters["cairo_ms"] = ms(cairoCpu);
    state.counters["display_per_cairo"] = displayCpu / cairoCpu;
#endif
    state.counters["pictures_MB"] = megabytes(display.Composer().BkgBitmap()) + megabytes(display.Composer().WorkBitmap()) + megabytes(display.Composer().AABitmap());
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_BareDraw(benchmark::State& state)
{
    const auto [w, h, aalias, moving, actors, figures] = argsOf(state);
    resetPeakMemory();
    const auto scenePtr = makeScene(actors, figures);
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
    b->ArgNames({ "w", "h", "aa", "moving", "actors", "figures" });
    for (int figures : { 10, 250 })
        for (int actors : { 1, 0 })
            for (int moving : { 0, 1 })
                for (auto [w, h] : { std::pair { 392, 276 }, std::pair { 640, 480 } })
                    for (int aa : { 0, 1, 2 })
                        if (figures == 10 || w == 640)
                            b->Args({ w, h, aa, moving, actors, figures });
}

BENCHMARK(BM_Display)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareDraw)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

}

int main(int argc, char** argv) { return runWidgetBenchmarks(argc, argv); }

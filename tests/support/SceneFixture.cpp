#include "tests/support/SceneFixture.h"

#include "engine/core/geometry/MathfuncDraw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace testsupport {

namespace {

using engine::TColor;
using engine::TPoint;

constexpr int32_t kBezier = 0x01;
constexpr int32_t kOpen = 0x04;
constexpr int kShapesPerFigure = 12;
constexpr int kBackgroundShapes = 8;

// Full weight: the colour is drawn.
constexpr TColor solid(uint32_t rgb) { return 0xFF000000u | rgb; }

struct WorldPoint {
    double x;
    double y;
};

class Projector {
public:
    Projector(engine::tp3d& view, int32_t depth)
        : m_view(view)
    {
        view.Depth = depth;
    }
    TPoint operator()(WorldPoint p) const
    {
        return { m_view.ScreenX(static_cast<int32_t>(std::lround(p.x))), m_view.ScreenY(static_cast<int32_t>(std::lround(p.y))) };
    }
    int32_t width(int32_t w) const { return m_view.ScaleSize(w); }
    const engine::TDrawState& state() const { return m_view.State(); }

private:
    engine::tp3d& m_view;
};

// A closed Bezier ellipse: a start point and four segments.
std::array<WorldPoint, 13> ellipse(WorldPoint c, double rx, double ry)
{
    const double k = 0.5523;
    return { { { c.x, c.y + ry }, { c.x + k * rx, c.y + ry }, { c.x + rx, c.y + k * ry }, { c.x + rx, c.y },
               { c.x + rx, c.y - k * ry }, { c.x + k * rx, c.y - ry }, { c.x, c.y - ry },
               { c.x - k * rx, c.y - ry }, { c.x - rx, c.y - k * ry }, { c.x - rx, c.y },
               { c.x - rx, c.y + k * ry }, { c.x - k * rx, c.y + ry }, { c.x, c.y + ry } } };
}

template <size_t N>
void shape(const Projector& project, const std::array<WorldPoint, N>& world, TColor line, TColor fill, int32_t width,
           int32_t flags, platform::Canvas& canvas)
{
    std::array<TPoint, N> screen;
    for (size_t i = 0; i < N; ++i)
        screen[i] = project(world[i]);
    engine::DrawShapePath(canvas, project.state(), screen, static_cast<int32_t>(N), line, fill, project.width(width), flags, false);
}

WorldPoint swing(WorldPoint from, double length, double degrees)
{
    const double a = degrees * std::numbers::pi / 180;
    return { from.x + length * std::sin(a), from.y - length * std::cos(a) };
}

}

GeneratedScene::GeneratedScene(int figures)
{
    for (int i = 0; i < figures; ++i) {
        Figure f;
        f.x = -1400 + (figures > 1 ? 2800 * i / (figures - 1) : 1400);
        f.z = 40 + (i * 37) % 140;
        f.body = static_cast<uint32_t>((0x30 + 20 * i) % 256 | ((0x90 + 53 * i) % 256) << 8 | ((0xC0 + 97 * i) % 256) << 16);
        f.skin = 0x7FB2E6;
        f.phase = i * 29;
        m_figures.push_back(f);
    }
}

int GeneratedScene::shapesPerFigure() const { return kShapesPerFigure; }
int GeneratedScene::backgroundShapes() const { return kBackgroundShapes; }

void GeneratedScene::DrawBackground(engine::tp3d* display)
{
    ++backgroundCalls;
    platform::Canvas& canvas = *display->Canvas;
    display->SkeletonSize = 50;
    const Projector far(*display, 400);
    // Sky in three bands, hills, the ground, a sun.
    const TColor sky[3] = { 0xE0B070, 0xEAC890, 0xF2DDB5 };
    for (int band = 0; band < 3; ++band) {
        const double top = 9000 - band * 2700;
        shape(far, std::array<WorldPoint, 4> { { { -9000, top }, { 9000, top }, { 9000, top - 2700 }, { -9000, top - 2700 } } },
              solid(sky[band]), solid(sky[band]), 0, 0x08, canvas);
    }
    shape(far, ellipse({ 1800, 2300 }, 260, 260), solid(0x30C0F0), solid(0x60E0FF), 30, kBezier, canvas);
    shape(far, std::array<WorldPoint, 7> { { { -9000, 700 }, { -5000, 1700 }, { -1000, 1100 }, { 2000, 1600 }, { 5000, 1150 }, { 9000, 1500 }, { 9000, 700 } } },
          solid(0x3E7A4A), solid(0x5A9A62), 40, 0, canvas);
    shape(far, ellipse({ -2500, 800 }, 2600, 550), solid(0x2F6A3A), solid(0x4C8A55), 30, kBezier, canvas);
    shape(far, std::array<WorldPoint, 4> { { { -9000, 950 }, { 9000, 950 }, { 9000, -9000 }, { -9000, -9000 } } },
          solid(0x2A6E8C), solid(0x3C8FB0), 20, 0, canvas);
    const Projector near(*display, 60);
    shape(near, std::array<WorldPoint, 2> { { { -6000, -150 }, { 6000, -150 } } }, solid(0x1D4C60), solid(0x6CB3CF), 16, kOpen, canvas);
}

void GeneratedScene::Draw(engine::tp3d* display)
{
    ++drawCalls;
    std::vector<const Figure*> order;
    for (const Figure& f : m_figures)
        order.push_back(&f);
    std::stable_sort(order.begin(), order.end(), [](const Figure* a, const Figure* b) { return a->z > b->z; });
    for (const Figure* f : order)
        drawFigure(*display, *f);
}

void GeneratedScene::drawFigure(engine::tp3d& view, const Figure& f)
{
    platform::Canvas& canvas = *view.Canvas;
    view.SkeletonSize = 50;
    const Projector project(view, f.z);
    const double t = (view.Tick + f.phase) * 2 * std::numbers::pi / 40;
    const double stride = 28 * std::sin(t);
    const double x = f.x + 80 * std::sin(t / 3);
    const TColor line = solid(0x202020);
    const TColor body = solid(f.body);
    const TColor skin = solid(f.skin);

    const WorldPoint hip { x, 420 };
    const WorldPoint neck { x, 820 };
    const WorldPoint shoulderL { x - 90, 800 }, shoulderR { x + 90, 800 };
    const WorldPoint kneeL = swing(hip, 210, stride), kneeR = swing(hip, 210, -stride);
    const WorldPoint footL = swing(kneeL, 210, stride / 2), footR = swing(kneeR, 210, -stride / 2);
    const WorldPoint elbowL = swing(shoulderL, 170, -20 - stride), elbowR = swing(shoulderR, 170, 20 + stride);
    const WorldPoint handL = swing(elbowL, 160, -10 - 2 * stride), handR = swing(elbowR, 160, 10 + 2 * stride);

    // Limbs behind the body, then body, head and the rest.
    shape(project, std::array<WorldPoint, 3> { { hip, kneeL, footL } }, line, body, 34, kOpen, canvas);
    shape(project, std::array<WorldPoint, 3> { { shoulderL, elbowL, handL } }, line, body, 28, kOpen, canvas);
    shape(project, std::array<WorldPoint, 4> { { { x - 110, 830 }, { x + 110, 830 }, { x + 80, 400 }, { x - 80, 400 } } }, line, body, 8, 0, canvas);
    shape(project, std::array<WorldPoint, 3> { { hip, kneeR, footR } }, line, body, 34, kOpen, canvas);
    shape(project, std::array<WorldPoint, 3> { { shoulderR, elbowR, handR } }, line, body, 28, kOpen, canvas);
    shape(project, ellipse({ neck.x, neck.y + 120 }, 95, 115), line, skin, 8, kBezier, canvas);
    shape(project, ellipse(handL, 34, 34), line, skin, 5, kBezier, canvas);
    shape(project, ellipse(handR, 34, 34), line, skin, 5, kBezier, canvas);
    shape(project, std::array<WorldPoint, 3> { { footL, { footL.x + 90, footL.y - 20 }, { footL.x - 20, footL.y - 30 } } }, line, solid(0x303060), 5, 0, canvas);
    shape(project, std::array<WorldPoint, 3> { { footR, { footR.x + 90, footR.y - 20 }, { footR.x - 20, footR.y - 30 } } }, line, solid(0x303060), 5, 0, canvas);
    std::array<WorldPoint, 10> hat;
    for (size_t i = 0; i < hat.size(); ++i) {
        const double r = i % 2 ? 45 : 110;
        const double a = i * std::numbers::pi / 5 + t / 4;
        hat[i] = { neck.x + r * std::sin(a), neck.y + 300 + r * std::cos(a) };
    }
    shape(project, hat, line, solid(0x20C0F0), 5, 0, canvas);
    shape(project, std::array<WorldPoint, 2> { { { x - 85, 470 }, { x + 85, 470 } } }, line, solid(0x40E0E0), 12, kOpen, canvas);
}

}

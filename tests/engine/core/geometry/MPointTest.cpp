#include "engine/core/geometry/MPoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <random>
#include <vector>

using namespace engine;

namespace {

// A view whose perspective divisor D = (CamDist + Depth) * Scale is 2 and
// whose zoom is 3: x rounds, y truncates.
TProjection smallView()
{
    return { .Camera = { 0, 0, 2, 200, 0, 0 }, .Scale = 1, .Depth = 0, .CentreX = 0, .CentreY = 0, .zoom = 3 };
}

}

TEST(Projection, XRoundsYTruncates)
{
    tp3d v(smallView());
    struct Case { int32_t world, screenX, screenX2, screenY; };
    const Case cases[] = { { 1, 2, 1, -1 }, { -1, -2, -1, 1 }, { 2, 3, 3, -3 }, { 0, 0, 0, 0 } };
    for (const auto& c : cases) {
        EXPECT_EQ(v.ScreenX(c.world), c.screenX) << c.world;
        EXPECT_EQ(v.ScreenX2(c.world), c.screenX2) << c.world;
        EXPECT_EQ(v.ScreenY(c.world), c.screenY) << c.world;
        EXPECT_EQ(v.ScreenY2(c.world), c.screenY) << c.world;
    }
}

// A view projected before keeps nothing of its old camera: after any change
// of rotation, tilt, zoom or scale it projects as a new view of the same.
TEST(Projection, ChangedCameraProjectsAsANewView)
{
    const TProjection start { .Camera = { 0, 0, 100, 200, 30, -20 }, .Scale = 3, .Depth = 50, .CentreX = 320, .CentreY = 240, .zoom = 500 };
    const std::function<void(TProjection&)> changes[] = {
        [](TProjection& p) { p.Camera.Rotation = -45; },
        [](TProjection& p) { p.Camera.Tilt = 70; },
        [](TProjection& p) { p.zoom = 900; },
        [](TProjection& p) { p.Scale = 7; },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        tp3d used(start);
        (void)used.ScreenX(10);
        (void)used.ScreenY(10);
        changes[i](used);
        TProjection changed = start;
        changes[i](changed);
        tp3d fresh(changed);
        for (const int32_t w : { -400, 0, 10, 777 }) {
            EXPECT_EQ(used.ScreenX(w), fresh.ScreenX(w)) << i << " " << w;
            EXPECT_EQ(used.ScreenY(w), fresh.ScreenY(w)) << i << " " << w;
        }
    }
}

namespace {

// The points ScreenX and ScreenY give one at a time.
std::vector<TPoint> oneByOne(tp3d& v, const std::vector<TPoint>& world)
{
    std::vector<TPoint> out;
    for (const TPoint& p : world)
        out.push_back({ v.ScreenX(p.X), v.ScreenY(p.Y) });
    return out;
}

std::vector<TPoint> inOnePass(tp3d& v, std::vector<TPoint> world)
{
    v.ScreenPoints(world);
    return world;
}

// The ends of the range, the points either side of the camera's centre and
// of zero, and random ones of every magnitude.
std::vector<TPoint> testPoints(const TProjection& view)
{
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
    // The ends shifted by the camera's centre, where x - CX leaves 32 bits.
    const auto shifted = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, kMin, kMax)); };
    std::vector<int32_t> coords { kMin, kMin + 1, kMax, kMax - 1, -1, 0, 1, 2, -2, 3, 999, -1000, view.Camera.CX, view.Camera.CX + 1,
                                  view.Camera.CX - 1, -view.Camera.CY, -view.Camera.CY + 1, shifted(int64_t { kMax } + view.Camera.CX),
                                  shifted(int64_t { kMin } + view.Camera.CX) };
    std::mt19937 random(7);
    for (int i = 0; i < 400; ++i)
        coords.push_back(static_cast<int32_t>(random()) >> (random() % 32));
    std::vector<TPoint> points;
    for (size_t i = 0; i < coords.size(); ++i)
        points.push_back({ coords[i], coords[(i * 7 + 3) % coords.size()] });
    return points;
}

}

// One pass over a figure's points places each where ScreenX and ScreenY
// do, rounding, saturation and the off-surface value included, whatever the
// view: flat or not, behind the eye, a divisor of 0, negative or past 32
// bits, and sums past 32 bits.
TEST(Projection, OnePassPlacesPointsAsOneAtATime)
{
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
    const TProjection views[] = {
        smallView(),
        { .Camera = DefaultCamera, .Scale = 93, .Depth = 20, .CentreX = 320, .CentreY = 240, .zoom = 10100 },
        { .Camera = DefaultCamera, .Scale = 93, .Depth = 3765, .CentreX = 320, .CentreY = 240, .zoom = 10100 },
        { .Camera = { -150, -1000, 500, 200, 30, -20 }, .Scale = 46, .Depth = 400, .CentreX = 640, .CentreY = 480, .zoom = 10100 },
        { .Camera = { 3, 5, 2, 200, 7, -9 }, .Scale = -7, .Depth = 0, .CentreX = 10, .CentreY = 10, .zoom = 5 },
        { .Camera = DefaultCamera, .Scale = 0, .Depth = 50, .CentreX = 320, .CentreY = 240, .zoom = 10100 },
        { .Camera = DefaultCamera, .Scale = 93, .Depth = -500, .CentreX = 320, .CentreY = 240, .zoom = 10100 },
        { .Camera = { 500, -700, 9, 300, 40, 40 }, .Scale = 2, .Depth = 30, .CentreX = 10, .CentreY = 4, .zoom = 3, .FlatProjection = true },
        { .Camera = DefaultCamera, .Scale = 93, .Depth = -20, .CentreX = 320, .CentreY = 240, .zoom = 10100, .FlatProjection = true },
        { .Camera = DefaultCamera, .Scale = -4, .Depth = 30, .CentreX = 320, .CentreY = 240, .zoom = 10100, .FlatProjection = true },
        { .Camera = { 0, 0, 30000, 200, 0, 0 }, .Scale = kMax, .Depth = kMax - 30000, .CentreX = 0, .CentreY = 0, .zoom = kMax },
        { .Camera = { -32768, 32767, -32768, 0, -32768, 32767 }, .Scale = kMin, .Depth = kMax, .CentreX = kMax, .CentreY = kMin, .zoom = kMin },
        { .Camera = { 32767, -32768, 1, 0, 32767, -32768 }, .Scale = 1, .Depth = 0, .CentreX = kMin, .CentreY = kMax, .zoom = kMax },
        { .Camera = { 0, 0, 0, 0, 0, 0 }, .Scale = kMax, .Depth = kMax, .CentreX = -5, .CentreY = 5, .zoom = 1, .FlatProjection = true },
    };
    for (size_t i = 0; i < std::size(views); ++i) {
        tp3d v(views[i]);
        const std::vector<TPoint> world = testPoints(views[i]);
        const std::vector<TPoint> expected = oneByOne(v, world);
        const std::vector<TPoint> got = inOnePass(v, world);
        for (size_t k = 0; k < world.size(); ++k) {
            ASSERT_EQ(got[k], expected[k]) << "view " << i << " point " << world[k].X << ", " << world[k].Y << ": " << got[k].X << ", "
                                           << got[k].Y << " for " << expected[k].X << ", " << expected[k].Y;
        }
    }
}

// A view that projected a pass before projects the next one by its fields
// as they are then, whichever of them changed.
TEST(Projection, OnePassFollowsEveryChangeOfTheView)
{
    const TProjection start { .Camera = { 20, -300, 100, 200, 30, -20 }, .Scale = 3, .Depth = 50, .CentreX = 320, .CentreY = 240, .zoom = 500 };
    const std::function<void(TProjection&)> changes[] = {
        [](TProjection& p) { p.Camera.CX = -45; },
        [](TProjection& p) { p.Camera.CY = 70; },
        [](TProjection& p) { p.Camera.CamDist = 700; },
        [](TProjection& p) { p.Camera.Rotation = -45; },
        [](TProjection& p) { p.Camera.Tilt = 70; },
        [](TProjection& p) { p.Depth = 90; },
        [](TProjection& p) { p.Depth = -100; },
        [](TProjection& p) { p.Scale = 7; },
        [](TProjection& p) { p.zoom = 900; },
        [](TProjection& p) { p.CentreX = 11; },
        [](TProjection& p) { p.CentreY = 13; },
        [](TProjection& p) { p.FlatProjection = true; },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        tp3d v(start);
        const std::vector<TPoint> world = testPoints(start);
        (void)inOnePass(v, world);
        changes[i](v);
        EXPECT_EQ(inOnePass(v, world), oneByOne(v, world)) << i;
    }
}

TEST(Projection, DefaultDisplayPutsHeight1000OnCentreLine)
{
    tp3d v({ .Scale = 30000 / 196, .Depth = 50, .CentreX = 196, .CentreY = 138, .zoom = 200 * 200 / 4 + 100 });
    EXPECT_EQ(v.ScreenY(1000), 138);
    EXPECT_EQ(v.ScreenY(0), 138 + 10100 * 1000 / (550 * v.Scale));
    EXPECT_EQ(v.ScreenX(0), 196);
    EXPECT_EQ(v.WorldX(v.ScreenX(5000)), 4999);  // 600 pixels back, truncated
    EXPECT_NEAR(v.WorldY(v.ScreenY(400)), 400, 10);
}

TEST(Projection, PointAtOrBehindEyeIsOffSurface)
{
    tp3d v(smallView());
    v.Depth = -2;  // CamDist = -Depth
    EXPECT_EQ(v.ScreenX(5), kOffScreen);
    EXPECT_EQ(v.ScreenY(5), kOffScreen);
    EXPECT_EQ(v.ScreenX2(5), kOffScreen);
    EXPECT_EQ(v.ScaleSize(100), 0);

    // A foreground object at depth -20 has a flat divisor of 0.
    v.FlatProjection = true;
    v.Depth = -20;
    EXPECT_EQ(v.ScreenX(5), kOffScreen);
    EXPECT_EQ(v.ScreenY(5), kOffScreen);
}

TEST(Projection, FlatIgnoresCameraAndWorldInverts)
{
    TProjection p = smallView();
    p.Depth = 30;
    p.Scale = 2;
    p.CentreX = 10;
    p.Camera = { 500, -700, 9, 300, 40, 40 };
    p.FlatProjection = true;
    tp3d v(p);
    // 100 * 150 / (50 * 2) = 150
    EXPECT_EQ(v.ScreenX(150), 160);
    EXPECT_EQ(v.ScreenX(1), 11);   // 100/100 = 1
    EXPECT_EQ(v.ScreenX(-3), 7);   // -3 rounds away from zero
    EXPECT_EQ(v.WorldX(160), 150);
    EXPECT_EQ(v.WorldY(v.ScreenY(40)), 40);
}

TEST(Projection, LargeProductsDoNotWrapAndZoomZeroIsSafe)
{
    // D = 6e9, past 32 bits.
    tp3d v({ .Camera = { 0, 0, 30000, 200, 0, 0 }, .Scale = 100000, .Depth = 30000, .CentreX = 0, .zoom = 10100 });
    EXPECT_EQ(v.ScreenX(600000000), 1010);
    v.SkeletonSize = 50;
    EXPECT_EQ(v.ScaleSize(2000000000), 3366);  // z * S is 64 bits
    v.zoom = 0;
    EXPECT_EQ(v.WorldX(100), 0);
    EXPECT_EQ(v.WorldY(100), 0);
}

TEST(Projection, ScaleSizeUsesSkeletonSize)
{
    tp3d v(smallView());
    v.zoom = 100;
    v.SkeletonSize = 25;
    EXPECT_EQ(v.ScaleSize(10), 250);  // (100 * 10 div 2) * 25 / 50
}

TEST(ProjectionView, CameraSetterTracksDirty)
{
    tp3d v;
    EXPECT_TRUE(v.Dirty);
    EXPECT_TRUE(v.CameraChanged);
    v.Dirty = false;
    v.SetCamera(v.Camera);
    EXPECT_FALSE(v.Dirty);
    EXPECT_FALSE(v.CameraChanged);
    TAtmospherePart a;
    a.AtmAmount = 5;
    v.SetAtmosphere(a);
    EXPECT_TRUE(v.Dirty);
    EXPECT_FALSE(v.CameraChanged);

    v.SetCamera({ 0, 0, -700, 200, 0, 0 });
    v.Depth = 50;
    EXPECT_EQ(v.DepthDistance(), 500);
    v.SetCamera({ 0, 0, 100, 200, 0, 0 });
    EXPECT_EQ(v.DepthDistance(), 150);
}

TEST(SceneObject, ChangeFlagIgnoresLock)
{
    tgobject o;
    EXPECT_EQ(o.Flags, 0);
    o.Flags = static_cast<int16_t>(0x8000);
    EXPECT_TRUE(o.ChangeFlag(0x10, true));
    EXPECT_EQ(o.Flags & 0x10, 0x10);
    EXPECT_FALSE(SetFlag(o.Flags, 0x20, true));
    o.SetActive(true);
    EXPECT_TRUE(o.Active);
}

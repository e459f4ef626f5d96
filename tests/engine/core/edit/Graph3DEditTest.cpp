#include "engine/core/edit/Graph3DEdit.h"

#include "engine/core/actors/Actors.h"
#include "engine/core/geometry/DrawState.h"
#include "engine/core/shot/ActList.h"
#include "engine/core/geometry/Mathfunc.h"
#include "tests/support/ActorFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;
using namespace testsupport;

namespace {

// An editing view without a window: the edit view is the composer's
// edit-handle hooks and a repaint paints at once. WorldX can be made to throw,
// to see what a failing drawing leaves behind.
class EditComposer : public TFrameComposer {
public:
    EditComposer()
    {
        SetColor(0x00303030);
        SetSize(200, 150);
        SetActive(true);
        SetDrawMode(DrawSetOf(DmDrawDwg) | DrawSetOf(DmDrawSkelet) | DrawSetOf(DmDrawGrid));
    }

    void Repaint() override
    {
        ++repaints;
        if (paintOnRepaint)
            edit.Paint();
    }
    int32_t WorldX(int32_t sx) override
    {
        if (throwInWorld)
            throw std::runtime_error("world");
        return TFrameComposer::WorldX(sx);
    }
    int32_t ScreenX2(int32_t x) override
    {
        if (throwInWorld)
            throw std::runtime_error("screen");
        return TFrameComposer::ScreenX2(x);
    }

    TEditView edit { *this };
    int repaints = 0;
    // Off: a repaint is only counted, so that what an operation leaves in
    // the drawing state can be seen.
    bool paintOnRepaint = true;
    bool throwInWorld = false;
};

// A projection with a plain mapping for the grid: one pixel is
// unitsPerPixel world units across a view of width x height pixels centred
// on (cx, -cy).
TProjection plainView(int32_t width, int32_t height, int32_t unitsPerPixel, int16_t cx = 0, int16_t cy = 0)
{
    return { .Camera = { cx, cy, static_cast<int16_t>(unitsPerPixel * 100 - 50), 0, 0, 0 },
             .Scale = 1,
             .Depth = 50,
             .CentreX = width / 2,
             .CentreY = height / 2,
             .ViewWidth = width,
             .ViewHeight = height,
             .zoom = 100 };
}

uint32_t pixel(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0x00FFFFFF;
}

struct Walker {
    std::unique_ptr<TActList> list = std::make_unique<TActList>();
    tactor* actor = nullptr;

    explicit Walker(int32_t z = 100)
    {
        actor = list->AddChild(makeWalker(3));
        TPoint3D end;
        actor->SetDepth(z);
        actor->MoveStart(0, 0, end, z);
    }
};

}

// The camera's zoom word and the integer zoom the view reads back.
TEST(EditView, ZoomWordAndIntegerZoom)
{
    struct Case {
        int32_t set;
        int16_t word;
        int32_t zoom;
    };
    const Case cases[] = {
        { 1000, 1, 100 }, { 2, 2, 101 }, { 1, 1, 100 }, { -7, 1, 100 }, { 999, 999, 999 * 999 / 4 + 100 }, { 200, 200, 10100 },
    };
    EditComposer view;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        const int before = view.repaints;
        view.edit.Setzoom(c.set);
        EXPECT_EQ(view.Camera.Zoom, c.word);
        EXPECT_EQ(view.zoom, c.zoom);
        EXPECT_EQ(view.repaints, before + 1);
    }
    // A distance below 2 would put the eye on the scene.
    for (int16_t d : { int16_t { 1 }, int16_t { 0 }, int16_t { -300 } }) {
        view.edit.SetCamDist(d);
        EXPECT_EQ(view.edit.CamDist(), 1);
    }
    view.edit.SetCamDist(700);
    EXPECT_EQ(view.edit.CamDist(), 700);
}

// The grid's step grows tenfold until at most 400 lines cross the view.
TEST(EditView, GridStepKeepsAtMost400LinesAcross)
{
    struct Case {
        int32_t unitsPerPixel;  // over 500 pixels
        int32_t grid;
        int64_t step;
    };
    const Case cases[] = {
        { 8, 10, 100 },     // 4000 units: 40 lines
        { 80, 10, 100 },    // 40000 units: exactly 400
        { 100, 10, 1000 },  // 50000 units: 500 would be too many, 50
        { 100, 1, 1000 },   // 10, 100, then 1000
        { 2, 250, 2500 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unitsPerPixel * 500);
        tp3d view(plainView(500, 400, c.unitsPerPixel));
        const TGridPlan plan = PlanGrid(view, c.grid);
        EXPECT_EQ(plan.Step, c.step);
        EXPECT_EQ(plan.Major, c.step * 10);
    }
    tp3d view(plainView(500, 400, 100));
    EXPECT_TRUE(PlanGrid(view, 0).Lines.empty());
    EXPECT_TRUE(PlanGrid(view, -5).Lines.empty());
}

// Grid 10 over 50000 world units: 50 vertical lines 1000 apart, the ones on
// multiples of 10000 brighter, then the two axes.
TEST(EditView, GridOver50000UnitsDraws50LinesWithMajorsEvery10000)
{
    // World x from -24500 to 25500, so that no line falls on an edge.
    tp3d view(plainView(500, 400, 100, 500, -1000));
    const TGridPlan plan = PlanGrid(view, 10);
    ASSERT_GE(plan.Lines.size(), 2u);
    int vertical = 0;
    int majors = 0;
    for (size_t i = 0; i + 2 < plan.Lines.size(); ++i) {
        const TGridLine& line = plan.Lines[i];
        if (line.From.X != line.To.X)
            continue;
        ++vertical;
        EXPECT_EQ(line.From.X % 1000, 0);
        EXPECT_EQ(line.Colour, line.From.X % 10000 == 0 ? kGridMajorColour : kGridMinorColour);
        majors += line.Colour == kGridMajorColour;
    }
    EXPECT_EQ(vertical, 50);
    EXPECT_EQ(majors, 5);
    const TGridLine& yAxis = plan.Lines[plan.Lines.size() - 2];
    const TGridLine& xAxis = plan.Lines.back();
    EXPECT_EQ(yAxis.Colour, kGridAxisColour);
    EXPECT_EQ(yAxis.From.X, 0);
    EXPECT_EQ(yAxis.To.X, 0);
    EXPECT_EQ(xAxis.Colour, kGridAxisColour);
    EXPECT_EQ(xAxis.From.Y, 0);
    EXPECT_EQ(xAxis.From.X, view.WorldX(0));
    EXPECT_EQ(xAxis.To.X, view.WorldX(500));

    // Lines stay within the band -29999 .. 29999 however wide the view.
    view = tp3d(plainView(500, 400, 1000));
    for (const TGridLine& line : PlanGrid(view, 10).Lines) {
        if (line.Colour == kGridAxisColour)
            continue;
        const int32_t at = line.From.X == line.To.X ? line.From.X : line.From.Y;
        EXPECT_GE(at, kGridLow);
        EXPECT_LT(at, kGridHigh);
    }
}

// The grid draws at its own depth and projection and gives the view's back,
// also when the drawing throws.
TEST(EditView, DrawGridPutsDepthAndFlatProjectionBack)
{
    EditComposer view;
    view.edit.Setgrid(10);
    view.edit.GridDepth = 300;
    view.edit.GridFlat = true;
    for (bool throws : { false, true }) {
        SCOPED_TRACE(throws);
        view.Depth = 77;
        view.FlatProjection = false;
        view.throwInWorld = throws;
        if (throws)
            EXPECT_THROW(view.edit.DrawGrid(), std::runtime_error);
        else
            view.edit.DrawGrid();
        EXPECT_EQ(view.Depth, 77);
        EXPECT_FALSE(view.FlatProjection);
    }
    // The painting guard comes off a failed paint too: the next one paints.
    view.throwInWorld = true;
    EXPECT_THROW(view.edit.Paint(), std::runtime_error);
    view.throwInWorld = false;
    view.ViewCanvas().image()->fill(0x00FF00FF);
    view.edit.Paint();
    EXPECT_NE(pixel(*view.ViewCanvas().image(), 1, 1), 0x00FF00FFu);
}

// A disabled view, or one 5 pixels or less across, paints nothing, and
// paints again once it can.
TEST(EditView, DisabledOrTinyViewPaintsNothingUntilItCan)
{
    Walker scene;
    EditComposer view;
    view.ActorList = scene.list.get();
    QImage& window = *view.ViewCanvas().image();
    const auto painted = [&] {
        window.fill(0x00FF00FF);
        view.edit.Paint();
        return pixel(window, 1, 1) != 0x00FF00FFu;
    };
    view.Enabled = false;
    EXPECT_FALSE(painted());
    view.Enabled = true;
    EXPECT_TRUE(painted());
    view.ViewWidth = 5;
    EXPECT_FALSE(painted());
    view.ViewWidth = 6;
    EXPECT_TRUE(painted());
    EXPECT_EQ(pixel(window, 1, 1), 0x00303030u);
}

// Framing an actor: the zoom stays at 101 or more and the zoom word within
// what the view keeps, for any percentage, actor and view size (also an
// actor of no size and a view no pixels wide); auto-track, depth and flat
// projection are as before, also when the framing throws.
TEST(EditView, FocusVectKeepsZoomInRangeAndPutsSwitchesBack)
{
    struct Case {
        const char* name;
        int32_t percent;
        uint8_t size;      // the actor's Size
        int32_t viewWidth; // 0: as built
    };
    const Case cases[] = {
        { "half", 50, 50, 0 },      { "one percent", 1, 50, 0 }, { "zero percent", 0, 50, 0 },
        { "no size", 90, 0, 0 },    { "huge", 90, 255, 0 },      { "no width", 50, 50, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Walker scene(200);
        scene.actor->Size = c.size;
        EditComposer view;
        view.paintOnRepaint = false;
        view.ActorList = scene.list.get();
        view.edit.SetSelvect(scene.actor->Bones.size() > 1 ? dynamic_cast<tvect*>(scene.actor->Bones[1]) : nullptr);
        view.edit.SetAutoTrack(true);
        if (c.viewWidth < 0) {
            view.ViewWidth = 0;
            view.CentreX = 0;
        }
        int autoTracks = 0;
        view.edit.OnAutoTrack = [&] { ++autoTracks; };
        view.Depth = 33;
        view.FlatProjection = false;
        view.edit.FocusVect(scene.actor, c.percent);
        EXPECT_GE(view.zoom, 101);
        EXPECT_GE(view.Camera.Zoom, 2);
        EXPECT_LT(view.Camera.Zoom, kEditZoomLimit);
        EXPECT_TRUE(view.edit.AutoTrack());
        EXPECT_EQ(view.Depth, 33);
        EXPECT_FALSE(view.FlatProjection);
        EXPECT_GE(autoTracks, 1);
    }

    Walker scene(200);
    EditComposer view;
    view.paintOnRepaint = false;
    view.edit.SetSelvect(dynamic_cast<tvect*>(scene.actor->Bones[1]));
    view.edit.SetAutoTrack(true);
    view.throwInWorld = true;
    view.Depth = 33;
    // Measuring the framed actor goes through the projection.
    EXPECT_THROW(view.edit.FocusVect(scene.actor, 50), std::runtime_error);
    view.throwInWorld = false;
    EXPECT_TRUE(view.edit.AutoTrack());
    EXPECT_EQ(view.Depth, 33);
}

// The framed actor ends up in the middle of the view, filling about the
// percentage asked; an invisible actor leaves the camera alone; no actor
// only repaints.
TEST(EditView, FocusVectFramesTheActor)
{
    Walker scene(200);
    EditComposer view;
    view.ActorList = scene.list.get();
    view.edit.FocusVect(scene.actor, 50);
    TRect b;
    scene.actor->GetBounds(&view, b);
    b = OrderRect(b);
    view.Depth = scene.actor->Start.Z;
    const int32_t h = std::abs(view.ScreenY2(b.Bottom) - view.ScreenY2(b.Top));
    const int32_t w = std::abs(view.ScreenX2(b.Right) - view.ScreenX2(b.Left));
    // The larger share of the view is about half of it.
    const double share = std::max(static_cast<double>(h) / view.ViewHeight, static_cast<double>(w) / view.ViewWidth);
    EXPECT_NEAR(share, 0.5, 0.1);
    const int32_t midX = (view.ScreenX2(b.Left) + view.ScreenX2(b.Right)) / 2;
    const int32_t midY = (view.ScreenY2(b.Top) + view.ScreenY2(b.Bottom)) / 2;
    EXPECT_NEAR(midX, view.ViewWidth / 2, 3);
    EXPECT_NEAR(midY, view.ViewHeight / 2, 3);

    const TCameraPart framed = view.Camera;
    scene.actor->Flags = static_cast<int16_t>(scene.actor->Flags & ~kActorVisible);
    view.edit.FocusVect(scene.actor, 90);
    EXPECT_EQ(view.Camera, framed);
    const int before = view.repaints;
    view.edit.FocusVect(nullptr, 90);
    EXPECT_EQ(view.repaints, before + 1);
}

// Auto-track keeps the offsets the camera had from the bone when it was
// switched on, and every paint moves the camera with the bone.
TEST(EditView, AutoTrackFollowsTheSelectedBone)
{
    Walker scene(100);
    EditComposer view;
    view.ActorList = scene.list.get();
    view.SetCamera({ 300, -800, 600, 200, 0, 0 });
    std::vector<tvect*> selected;
    view.edit.OnSelvect = [&](tvect* v) { selected.push_back(v); };
    view.edit.SetSelvect(scene.actor);
    EXPECT_EQ(selected, std::vector<tvect*> { scene.actor });
    view.edit.SetAutoTrack(true);
    int autoTracks = 0;
    view.edit.OnAutoTrack = [&] { ++autoTracks; };

    TPoint3D end;
    scene.actor->MoveStart(150, 40, end, 100);
    scene.actor->SetDepth(160);
    view.edit.Paint();
    EXPECT_EQ(view.Camera.CX, 300 + 150);
    EXPECT_EQ(view.Camera.CY, -800 - 40);
    EXPECT_EQ(view.Camera.CamDist, 600 + 100 - 160);
    EXPECT_EQ(autoTracks, 1);

    // Switched off, the camera stays where it is.
    view.edit.SetAutoTrack(false);
    scene.actor->MoveStart(-500, 0, end, 160);
    view.edit.Paint();
    EXPECT_EQ(view.Camera.CX, 450);
}

// The mouse goes to the handles first: a press on a handle reports it, a
// drag moves it, the release reports it and puts auto-track back; a press
// beside every handle goes to the view's own handling; a position further
// out than 1000000 world units is dropped.
TEST(EditView, MouseGoesToTheHandlesFirst)
{
    Walker scene(100);
    EditComposer view;
    view.Switches.NoHandles = false;
    view.ActorList = scene.list.get();
    scene.actor->CreateHandles(&view, 0);
    ASSERT_GT(view.edit.Points().Count(), 0);
    tmpoint* head = dynamic_cast<tvect*>(scene.actor->Bones[wbHead])->Handle;
    ASSERT_NE(head, nullptr);
    view.edit.Paint();
    view.Depth = static_cast<int32_t>(head->Z);
    const int32_t hx = view.ScreenX(static_cast<int32_t>(head->X));
    const int32_t hy = view.ScreenY(static_cast<int32_t>(head->Y));

    std::vector<std::string> heard;
    view.edit.OnMPointDown = [&](tmpoint* p, int32_t, int32_t, int32_t, int32_t, TMouseButton, uint32_t) {
        heard.push_back(p == head ? "down head" : "down other");
    };
    view.edit.OnMPointMove = [&](tmpoint*, int32_t, int32_t, int32_t, int32_t, TMouseButton, uint32_t) { heard.push_back("move"); };
    view.edit.OnMPointUp = [&](tmpoint*, int32_t, int32_t, int32_t, int32_t, TMouseButton, uint32_t) { heard.push_back("up"); };
    view.edit.SetSelvect(scene.actor);
    view.edit.SetAutoTrack(true);

    EXPECT_TRUE(view.edit.MouseDown(TMouseButton::mbLeft, kShiftLeft, hx, hy));
    EXPECT_FALSE(view.edit.AutoTrack());
    const double headX = head->X;
    EXPECT_TRUE(view.edit.MouseMove(kShiftLeft, hx + 10, hy));
    EXPECT_NE(head->X, headX);
    EXPECT_TRUE(view.edit.MouseUp(TMouseButton::mbLeft, 0, hx + 10, hy));
    EXPECT_TRUE(view.edit.AutoTrack());
    EXPECT_EQ(heard, (std::vector<std::string> { "down head", "move", "up" }));

    // Beside every handle.
    view.edit.SetAutoTrack(false);
    view.edit.Points().ActivePoint = nullptr;
    view.edit.Points().HitPoint = nullptr;
    heard.clear();
    EXPECT_FALSE(view.edit.MouseDown(TMouseButton::mbLeft, kShiftLeft, 1, 1));
    EXPECT_FALSE(view.edit.MouseUp(TMouseButton::mbLeft, 0, 1, 1));
    EXPECT_TRUE(heard.empty());

    // Far out: a camera far from the scene and zoomed out.
    view.SetCamera({ 0, 0, 30000, 1, 0, 0 });
    view.zoom = 100;
    view.Depth = 50;
    EXPECT_TRUE(view.edit.MouseMove(kShiftLeft, 0, 0));
    EXPECT_EQ(view.edit.MouseWorld().X, 0);
    EXPECT_EQ(view.edit.MouseWorld().Y, 0);
    EXPECT_TRUE(heard.empty());

    scene.actor->RemoveHandles();
    EXPECT_EQ(view.edit.Points().Count(), 0);
}

// The handle hooks: deleting the active handle clears it; hiding keeps a
// handle hidden through Show; a handle brought to the front wins the hit
// test; without a handle the positions read 0.
TEST(EditView, HandleHooks)
{
    EditComposer view;
    tmpoint* a = view.Handles().NewPoint(nullptr, 255, 10, 10, 1, 0);
    tmpoint* b = view.Handles().NewPoint(nullptr, 255, 10, 10, 2, 0);
    ASSERT_EQ(view.edit.Points().Count(), 2);
    view.Depth = 0;
    const int32_t sx = view.ScreenX(10);
    const int32_t sy = view.ScreenY(10);
    EXPECT_EQ(view.edit.Points().HitTest(sx, sy), 2);
    view.edit.BringPointToFront(a);
    EXPECT_EQ(view.edit.Points().HitTest(sx, sy), 1);

    view.edit.SetPointHidden(b, true);
    view.edit.ShowPoint(b);
    EXPECT_TRUE(b->Hidden);
    EXPECT_FALSE(b->Visible);
    view.edit.SetPointHidden(b, false);
    EXPECT_TRUE(b->Visible);

    view.Handles().MovePoint(a, 1, 40, 50, 7, false);
    EXPECT_EQ(view.edit.PointX(a), 40);
    EXPECT_EQ(view.edit.PointY(a), 50);
    EXPECT_EQ(view.edit.PointX(nullptr), 0);

    view.edit.Points().ActivePoint = a;
    EXPECT_EQ(view.Handles().DeletePoint(a), nullptr);
    EXPECT_EQ(view.edit.Points().ActivePoint, nullptr);
    EXPECT_EQ(view.edit.Points().Count(), 1);
}

// The edit view is the composer's edit-handle hooks while it lives; before
// and after, the composer makes no handles.
TEST(EditView, IsTheComposersHooksWhileItLives)
{
    TFrameComposer composer;
    EXPECT_EQ(composer.Handles().NewPoint(nullptr, 255, 10, 10, 1, 0), nullptr);
    {
        TEditView edit(composer);
        EXPECT_NE(composer.Handles().NewPoint(nullptr, 255, 10, 10, 1, 0), nullptr);
        EXPECT_EQ(edit.Points().Count(), 1);
    }
    EXPECT_EQ(composer.Hooks, nullptr);
    EXPECT_EQ(composer.Points, nullptr);
    EXPECT_EQ(composer.Handles().NewPoint(nullptr, 255, 10, 10, 1, 0), nullptr);
}

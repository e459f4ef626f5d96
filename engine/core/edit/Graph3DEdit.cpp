#include "engine/core/edit/Graph3DEdit.h"

#include "engine/core/actors/Actors.h"
#include "engine/core/geometry/Mathfunc.h"
#include "platform/arith/Arith.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace engine {

namespace {

// A camera word from a wider value: stops at the 16-bit range instead of
// wrapping round to the other side of the scene.
int16_t word(int64_t v)
{
    return static_cast<int16_t>(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

int32_t clamp32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t buttonIndex(TMouseButton button)
{
    switch (button) {
    case TMouseButton::mbLeft: return 0;
    case TMouseButton::mbRight: return 1;
    case TMouseButton::mbMiddle: return 2;
    }
    return 0;
}

// A view whose projection does not move with x (a zoom of 0) would never
// get past its edges; no real grid takes this many steps.
constexpr int64_t kGridMaxSteps = int64_t { 1 } << 20;

constexpr TColor kWhite = 0xFFFFFF;

}

int32_t ZoomFactorOf(int16_t zoomWord)
{
    return int32_t { zoomWord } * zoomWord / 4 + 100;
}

TGridPlan PlanGrid(tp3d& view, int32_t grid)
{
    TGridPlan plan;
    if (grid < 1)
        return plan;
    const int32_t w = view.ViewWidth;
    const int32_t h = view.ViewHeight;
    const int32_t x0 = view.WorldX(0);
    const int32_t x1 = view.WorldX(w);
    const int32_t y0 = view.WorldY(0);
    const int32_t y1 = view.WorldY(h);
    int64_t step = int64_t { grid } * 10;
    while ((int64_t { x1 } - x0) / step > kGridMaxLines)
        step *= 10;
    const int64_t major = step * 10;
    plan.Step = step;
    plan.Major = major;

    int64_t x = x0 / step * step;
    int64_t y = y0 / step * step;
    for (int64_t n = 0; n < kGridMaxSteps; ++n) {
        if (x >= kGridLow && x < kGridHigh) {
            const auto at = static_cast<int32_t>(x);
            plan.Lines.push_back({ { at, y0 }, { at, y1 }, x % major == 0 ? kGridMajorColour : kGridMinorColour });
        }
        if (y >= kGridLow && y < kGridHigh) {
            const auto at = static_cast<int32_t>(y);
            plan.Lines.push_back({ { x0, at }, { x1, at }, y % major == 0 ? kGridMajorColour : kGridMinorColour });
        }
        x += step;
        y -= step;
        if (view.ScreenX2(clamp32(x)) > w && view.ScreenY2(clamp32(y)) > h)
            break;
        // Past the band no further line can come.
        if (x >= kGridHigh && y < kGridLow)
            break;
    }
    plan.Lines.push_back({ { 0, y0 }, { 0, y1 }, kGridAxisColour });
    plan.Lines.push_back({ { x0, 0 }, { x1, 0 }, kGridAxisColour });
    return plan;
}

TEditView::TEditView(TFrameComposer& view)
    : m_view(view)
    , m_points(std::make_unique<tmpoints>(&view))
{
    m_view.zoom = 1;
    m_view.Scale = 256;
    m_view.Points = m_points.get();
    m_view.Hooks = this;
}

TEditView::~TEditView()
{
    if (m_view.Points == m_points.get())
        m_view.Points = nullptr;
    if (m_view.Hooks == this)
        m_view.Hooks = nullptr;
}

// ------------------------------------------------------------------ camera

void TEditView::Setzoom(int32_t v)
{
    m_view.Camera.Zoom = static_cast<int16_t>(v < 2 || v >= kEditZoomLimit ? 1 : v);
    m_view.zoom = ZoomFactorOf(m_view.Camera.Zoom);
    m_view.Dirty = true;
    m_view.Repaint();
}

void TEditView::SetCamDist(int16_t v)
{
    m_view.Camera.CamDist = v < 2 ? 1 : v;
    m_view.Dirty = true;
    m_view.Repaint();
}

void TEditView::SetCX(int16_t v)
{
    m_view.Camera.CX = v;
    m_view.Dirty = true;
    m_view.Repaint();
}

void TEditView::SetCY(int16_t v)
{
    m_view.Camera.CY = v;
    m_view.Dirty = true;
    m_view.Repaint();
}

void TEditView::Setgrid(int32_t v)
{
    m_grid = v;
    m_view.Repaint();
}

void TEditView::SetSelvect(tvect* v)
{
    m_view.Selvect = v;
    if (OnSelvect)
        OnSelvect(v);
    if (v && static_cast<tgobject*>(v) != m_view.ActorList && dynamic_cast<tskelet*>(v->Root))
        m_view.Repaint();
}

void TEditView::SetAutoTrack(bool On)
{
    if (tvect* bone = Selvect(); bone && On != m_autoTrack) {
        const TCameraPart& c = m_view.Camera;
        m_trackOffset = { clamp32(int64_t { c.CX } - bone->Start.X), clamp32(int64_t { c.CY } + bone->Start.Y),
            clamp32(int64_t { c.CamDist } + bone->Start.Z) };
    }
    m_autoTrack = On;
}

void TEditView::FocusVect(tactor* Actor, int32_t Percent)
{
    if (Actor) {
        const ScopedValue noTracking(m_autoTrack, false);
        const ScopedValue depth(m_view.Depth, m_view.Depth);
        const ScopedValue flat(m_view.FlatProjection, m_view.FlatProjection);
        if (Actor->IsVisible())
            focus(*Actor, Percent);
    }
    m_view.Repaint();
}

void TEditView::focus(tactor& actor, int32_t percent)
{
    const int32_t z = actor.Start.Z;
    TCameraPart camera = DefaultCamera;
    if (int64_t { camera.CamDist } - z < 1)
        camera.CamDist = word(int64_t { z } + 500);
    camera.CX = word(actor.Start.X);
    camera.CY = word(actor.Start.Y);
    m_view.SetCamera(camera);
    Setzoom(500);

    TRect b;
    actor.GetBounds(&m_view, b);
    b = OrderRect(b);
    camera = m_view.Camera;
    camera.CX = word(int64_t { b.Right } - (int64_t { b.Right } - b.Left) / 2);
    camera.CY = word(int64_t { b.Top } - (int64_t { b.Bottom } - b.Top) / 2);
    m_view.SetCamera(camera);

    TRect b2;
    actor.GetBounds(&m_view, b2);
    b2 = OrderRect(b2);
    // The actor's size on the screen at its own depth.
    m_view.Depth = z;
    const int64_t h = std::max<int64_t>(1, std::llabs(int64_t { m_view.ScreenY2(b2.Bottom) } - m_view.ScreenY2(b2.Top)));
    const int64_t w = std::max<int64_t>(1, std::llabs(int64_t { m_view.ScreenX2(b2.Right) } - m_view.ScreenX2(b2.Left)));
    const double f = std::min(static_cast<double>(m_view.ViewHeight) / static_cast<double>(h),
        static_cast<double>(m_view.ViewWidth) / static_cast<double>(w));
    const double scaled = static_cast<double>(platform::Round64(m_view.zoom * f));
    const int64_t zoom = std::max<int64_t>(101, platform::Round64(percent * scaled / 100.0));
    // A tiny actor asks for more zoom than the camera's word holds; the
    // largest zoom the view keeps frames it instead of the widest view.
    const int64_t zoomWord = platform::Round64(std::sqrt(static_cast<double>(zoom - 100) * 4));
    Setzoom(static_cast<int32_t>(std::clamp<int64_t>(zoomWord, 2, kEditZoomLimit - 1)));
    SetCX(word(int64_t { b2.Left } + std::llabs(int64_t { b2.Right } - b2.Left) / 2));
    SetCY(word(-(int64_t { b2.Top } + std::llabs(int64_t { b2.Top } - b2.Bottom) / 2)));
    if (OnAutoTrack)
        OnAutoTrack();
}

// ---------------------------------------------------------------- painting

void TEditView::DrawGrid()
{
    const ScopedValue depth(m_view.Depth, GridDepth);
    const ScopedValue flat(m_view.FlatProjection, GridFlat);
    platform::Canvas& canvas = m_view.DrawingCanvas();
    platform::LogPen pen = canvas.pen();
    pen.style = platform::PS_SOLID;
    canvas.setPen(pen);
    if (m_grid < 1)
        return;
    const ScopeExit copyAgain([&canvas] {
        canvas.setBrush({ false, kWhite });
        canvas.setRop2(platform::R2_COPYPEN);
    });
    const TGridPlan plan = PlanGrid(m_view, m_grid);
    pen.width = 0;
    canvas.setPen(pen);
    canvas.setRop2(platform::R2_XORPEN);
    for (const TGridLine& line : plan.Lines) {
        m_view.MoveTo(line.From.X, line.From.Y);
        m_view.LineTo(line.To.X, line.To.Y, line.Colour);
    }
}

void TEditView::Paint()
{
    if (m_painting)
        return;
    const ScopedValue painting(m_painting, true);
    // The handles and anything that asks the view to draw afterwards draw on
    // the view picture, as on a window, also when painting throws.
    const ScopeExit onView([this] { m_view.Canvas = &m_view.ViewCanvas(); });
    paintScene();
}

void TEditView::paintScene()
{
    platform::Canvas& canvas = m_view.DrawingCanvas();
    m_view.zoom = ZoomFactorOf(m_view.Camera.Zoom);

    tvect* bone = Selvect();
    if (m_autoTrack && bone) {
        TCameraPart& c = m_view.Camera;
        c.CX = word(int64_t { bone->Start.X } + m_trackOffset.X);
        c.CY = word(int64_t { m_trackOffset.Y } - bone->Start.Y);
        c.CamDist = word(int64_t { m_trackOffset.Z } - bone->Start.Z);
        if (OnAutoTrack)
            OnAutoTrack();
        m_view.Dirty = true;
    }
    if (m_view.Dirty)
        m_view.UpdateBkg();

    const int32_t w = m_view.ViewWidth;
    const int32_t h = m_view.ViewHeight;
    if (!m_view.Enabled || w <= 5 || h <= 5)
        return;

    canvas.setBrush({ false, m_view.Color() });
    const QImage* background = m_view.Active() ? m_view.BkgBitmap() : nullptr;
    if (background && canvas.image() && canvas.image() != background) {
        QPainter painter(canvas.image());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), *background);
    }
    if (InDrawSet(m_view.DrawMode, DmBkgFill))
        canvas.setRop2(platform::R2_COPYPEN);
    m_view.Canvas = &canvas;
    if (InDrawSet(m_view.DrawMode, DmDrawDwg) && m_view.ActorList)
        m_view.ActorList->Draw(&m_view);
    if (draw)
        draw(&m_view, canvas);
    bone = Selvect();
    if (bone && InDrawSet(m_view.DrawMode, DmDrawSkelet) && bone->Kind == kBoneKind) {
        // The bone's figure says whether it is drawn flat, not whichever
        // actor was drawn last.
        bone->UseTrackProjection(&m_view);
        m_view.Depth = bone->Start.Z;
        bone->Draw(&m_view);
    }
    if (Extra)
        Extra->Draw(&m_view);
    if (InDrawSet(m_view.DrawMode, DmDrawGrid))
        DrawGrid();
    if (m_view.CameraChanged) {
        canvas.textOut(10, 10, "***");
        m_view.CameraChanged = false;
    }

    platform::Canvas& window = m_view.ViewCanvas();
    m_view.Canvas = &window;
    if (m_view.Active() && m_view.WorkBitmap() && window.image()) {
        QPainter painter(window.image());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), *m_view.WorkBitmap());
    }
    m_points->DrawAll(&m_view);
}

// ------------------------------------------------------------ edit handles

tmpoint* TEditView::NewPoint(tgobject* Owner, TColor Colour, double X, double Y, int16_t Id, uint8_t Kind)
{
    return m_points->NewPoint(Owner, Colour, X, Y, Id, Kind);
}

tmpoint* TEditView::DeletePoint(tmpoint* P)
{
    if (P && P == m_points->ActivePoint)
        m_points->ActivePoint = nullptr;
    m_points->DeletePoint(P);
    return nullptr;
}

void TEditView::MovePoint(tmpoint* P, int32_t Mode, double X, double Y, double Z, bool Repaint)
{
    if (!P)
        return;
    if (Mode == 0)
        P->MoveTo(Repaint, X, Y, Z);
    else if (Mode == 1 || Mode == 2)
        P->SetPosition(X, Y, Z);
}

void TEditView::SetPointHidden(tmpoint* P, bool Hidden)
{
    if (!P)
        return;
    P->Hidden = Hidden;
    if (Hidden)
        P->Hide();
    else
        P->Show();
}

void TEditView::ShowPoint(tmpoint* P)
{
    if (P)
        P->Show();
}

void TEditView::HidePoint(tmpoint* P)
{
    if (P)
        P->Hide();
}

double TEditView::PointX(tmpoint* P) const { return P ? P->X : 0; }

void TEditView::BringPointToFront(tmpoint* P) { m_points->BringToFront(P); }

double TEditView::PointY(tmpoint* P) const { return P ? P->Y : 0; }

// ------------------------------------------------------------------- mouse

void TEditView::worldPosition(int32_t x, int32_t y)
{
    // The mouse moves in the plane of the current handle.
    if (const tmpoint* p = m_points->ActivePoint) {
        m_view.Depth = platform::Round(p->Z);
        m_view.FlatProjection = p->Flat;
    }
    m_mouseWorld = { m_view.WorldX(x), m_view.WorldY(y) };
}

bool TEditView::MouseDown(TMouseButton Button, uint32_t Shift, int32_t X, int32_t Y)
{
    worldPosition(X, Y);
    if (!m_pressed)
        m_savedAutoTrack = m_autoTrack;
    m_pressed = true;
    m_autoTrack = false;
    if (m_points->MouseDown(&m_view, X, Y, buttonIndex(Button)) == -1)
        return false;
    if (OnMPointDown)
        OnMPointDown(m_points->ActivePoint, X, Y, m_mouseWorld.X, m_mouseWorld.Y, Button, Shift);
    return true;
}

bool TEditView::MouseMove(uint32_t Shift, int32_t X, int32_t Y)
{
    worldPosition(X, Y);
    if (std::abs(int64_t { m_mouseWorld.X }) > kMouseWorldLimit || std::abs(int64_t { m_mouseWorld.Y }) > kMouseWorldLimit) {
        m_mouseWorld = {};
        return true;
    }
    if (m_points->MouseMove(&m_view, m_mouseWorld.X, m_mouseWorld.Y, Shift) == -1)
        return false;
    if (OnMPointMove)
        OnMPointMove(m_points->ActivePoint, X, Y, m_mouseWorld.X, m_mouseWorld.Y, TMouseButton::mbLeft, Shift);
    return true;
}

bool TEditView::MouseUp(TMouseButton Button, uint32_t Shift, int32_t X, int32_t Y)
{
    worldPosition(X, Y);
    const bool handled = m_points->MouseUp(&m_view) != -1;
    if (handled && OnMPointUp)
        OnMPointUp(m_points->ActivePoint, X, Y, m_mouseWorld.X, m_mouseWorld.Y, Button, Shift);
    if (m_pressed) {
        m_autoTrack = m_savedAutoTrack;
        m_pressed = false;
    }
    m_view.Repaint();
    return handled;
}

}

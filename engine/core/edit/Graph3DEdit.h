#pragma once
// The editing view's model: what the 3D editing screen's view adds to a frame
// composer. It paints straight into the composer's pictures rather than
// through ComposeFrame: the cached background, the actors, a drawing hook,
// the selected bone, a grid with its axes, and over the finished picture the
// edit handles. It lets the camera follow a selected bone (auto-track), aims
// and zooms the camera at an actor, is the composer's edit-handle hooks
// (working on a handle list) while it lives, and routes the mouse to the
// handles. The editing view widget (engine/controls/Graph3DEdit.h) holds one
// over itself; any composer can hold one, whose Repaint then calls Paint.
//
// Units: world units for positions and the grid (a grid step of 1 is ten
// world units); pixels of the composer's render size for the mouse.
//
// Ownership: the edit view owns its handle list (the composer's Points
// points at it, and its Hooks at the edit view, while the edit view lives)
// and the extra drawable. The composer is the caller's and outlives the edit
// view; scene objects give their handles back (RemoveHandles) before the
// edit view goes. Main thread only.

#include "engine/core/compose/Graph3DCompose.h"
#include "engine/core/geometry/MPointHandles.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class tactor;
class tvect;

// Shift-state bits of the mouse and key events (left button as the handle
// list reads it).
inline constexpr uint32_t kShiftShift = 1;
inline constexpr uint32_t kShiftAlt = 2;
inline constexpr uint32_t kShiftCtrl = 4;
inline constexpr uint32_t kShiftLeft = kShiftLeftButton;
inline constexpr uint32_t kShiftRight = 16;
inline constexpr uint32_t kShiftMiddle = 32;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// The grid draws at most this many lines across the view.
inline constexpr int32_t kGridMaxLines = 400;
// Grid lines exist only within -29999 .. 29999 world units.
inline constexpr int32_t kGridLow = -29999;
inline constexpr int32_t kGridHigh = 30000;
inline constexpr TColor kGridMajorColour = 0x004F4F;
inline constexpr TColor kGridMinorColour = 0x002F0F;
inline constexpr TColor kGridAxisColour = 0xFFFF00;
// A mouse position further out than this in world units is dropped.
inline constexpr int32_t kMouseWorldLimit = 1000000;
// Camera zoom words from 2 up to below this are kept; others become 1.
inline constexpr int32_t kEditZoomLimit = 1000;

// The projection's integer zoom factor of a camera zoom word.
int32_t ZoomFactorOf(int16_t zoomWord);

struct TGridLine {
    TPoint From;  // world
    TPoint To;
    TColor Colour = 0;
};

struct TGridPlan {
    int64_t Step = 0;   // world units between lines
    int64_t Major = 0;  // world units between the brighter lines
    // The grid lines in drawing order (vertical and horizontal by turns),
    // then the two axes.
    std::vector<TGridLine> Lines;
};

// The grid of step grid over the view's render size at the view's current
// depth and projection: nothing for a step below 1. The step grows tenfold
// until at most kGridMaxLines lines cross the view; every tenth step is a
// major line.
TGridPlan PlanGrid(tp3d& view, int32_t grid);

class TEditView final : public THandleHooks {
public:
    // Drawing hook, called while painting with the view and the canvas the
    // scene is drawn on.
    using TDrawHook = std::function<void(tp3d* pd, platform::Canvas& cn)>;
    // A handle was pressed, dragged or released: Sender the handle list's
    // current handle, (X, Y) the mouse in pixels, (PX, PY) in world units.
    using TMPointEvent = std::function<void(tmpoint* Sender, int32_t X, int32_t Y, int32_t PX, int32_t PY, TMouseButton Button, uint32_t Shift)>;
    using TNotifyEvent = std::function<void()>;
    using TSelVectEvent = std::function<void(tvect* v)>;

    explicit TEditView(TFrameComposer& view);
    ~TEditView();
    TEditView(const TEditView&) = delete;
    TEditView& operator=(const TEditView&) = delete;

    TFrameComposer& View() const { return m_view; }
    tmpoints& Points() const { return *m_points; }

    // The camera's zoom word := v, or 1 outside 2 .. kEditZoomLimit - 1; the
    // view's integer zoom follows (read it from the view's zoom); repaints.
    void Setzoom(int32_t v);
    int16_t CamDist() const { return m_view.Camera.CamDist; }
    // Below 2 the distance is 1.
    void SetCamDist(int16_t v);
    int16_t CX() const { return m_view.Camera.CX; }
    void SetCX(int16_t v);
    int16_t CY() const { return m_view.Camera.CY; }
    void SetCY(int16_t v);
    // The grid step (0: no grid).
    int32_t grid() const { return m_grid; }
    void Setgrid(int32_t v);
    // The selected bone: drawn over the scene, followed by auto-track.
    tvect* Selvect() const { return m_view.Selvect; }
    void SetSelvect(tvect* v);
    // While on, every paint moves the camera with the selected bone, keeping
    // the offsets it had when auto-track was switched on.
    bool AutoTrack() const { return m_autoTrack; }
    void SetAutoTrack(bool On);
    // Aims the camera at the actor and zooms so that it fills Percent of the
    // view (at least the integer zoom 101, at most the largest zoom word the
    // view keeps); auto-track is off meanwhile and as it was afterwards.
    // Repaints, also without an actor.
    void FocusVect(tactor* Actor, int32_t Percent);
    // The grid at GridDepth, flat when GridFlat, on the drawing canvas; the
    // view's depth and flat projection come back on every exit.
    void DrawGrid();
    // Paints the scene into the composer's view picture: nothing while a
    // paint is running, and nothing but the background when the view is
    // disabled or its render size is 5 pixels or less.
    void Paint();

    // The edit-handle hooks, and what else the editing screen does with a
    // handle.
    tmpoint* NewPoint(tgobject* Owner, TColor Colour, double X, double Y, int16_t Id, uint8_t Kind) override;
    tmpoint* DeletePoint(tmpoint* P) override;
    void MovePoint(tmpoint* P, int32_t Mode, double X, double Y, double Z, bool Repaint) override;
    void SetPointHidden(tmpoint* P, bool Hidden);
    void ShowPoint(tmpoint* P);
    void HidePoint(tmpoint* P);
    double PointX(tmpoint* P) const;
    void BringPointToFront(tmpoint* P);
    double PointY(tmpoint* P) const;

    // Mouse at (X, Y) in pixels. Each returns false when no handle took the
    // event, which then goes to the view's own mouse handling.
    bool MouseDown(TMouseButton Button, uint32_t Shift, int32_t X, int32_t Y);
    bool MouseMove(uint32_t Shift, int32_t X, int32_t Y);
    bool MouseUp(TMouseButton Button, uint32_t Shift, int32_t X, int32_t Y);
    // The world position of the last mouse event.
    TPoint MouseWorld() const { return m_mouseWorld; }

    // Depth and projection of the grid; the editing screen sets them from
    // its current actor.
    int32_t GridDepth = 0;
    bool GridFlat = false;
    // Drawn after the selected bone when set.
    std::unique_ptr<tgobject> Extra;

    TDrawHook draw;
    TMPointEvent OnMPointDown;
    TMPointEvent OnMPointMove;
    TMPointEvent OnMPointUp;
    // The camera was moved to follow or frame the selection.
    TNotifyEvent OnAutoTrack;
    TSelVectEvent OnSelvect;

private:
    void worldPosition(int32_t x, int32_t y);
    void focus(tactor& actor, int32_t percent);
    void paintScene();

    TFrameComposer& m_view;
    std::unique_ptr<tmpoints> m_points;
    int32_t m_grid = 0;
    bool m_painting = false;
    bool m_autoTrack = false;
    bool m_savedAutoTrack = false;
    bool m_pressed = false;
    TPoint m_mouseWorld;
    // Camera minus the bone's start (CX - X, CY + Y, CamDist + Z).
    TPoint3D m_trackOffset;
};

}

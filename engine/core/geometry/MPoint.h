#pragma once
// The two roots of the scene model: tp3d, the projection view that turns
// world coordinates into screen pixels and back, and tgobject, the base of
// every scene object. A view is used by one thread at a time: projections
// read the view's Depth and FlatProjection, which each object sets just
// before it projects, and the shapes draw with the view's drawing state.

#include "engine/core/geometry/DrawState.h"
#include "engine/core/geometry/Types.h"
#include "engine/core/geometry/VectCnst.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace platform {
class Canvas;
}

namespace engine {

class tp3d;
class tmpoint;
class tmpoints;
class tvect;
class tvPoint;

// Off-surface coordinate for points at or behind the eye.
inline constexpr int32_t kOffScreen = 9999999;

class tgobject {
public:
    virtual ~tgobject() = default;

    virtual void HandleMoved(int16_t id, tp3d* display, double& x, double& y, double& z);
    virtual void Reserved();
    virtual void DrawOutline(tp3d* display);
    virtual void Draw(tp3d* display);
    virtual void DrawBackground(tp3d* display);
    virtual tvPoint* PrevPoint(tvPoint* p);
    virtual tvPoint* NextPoint(tvPoint* p);
    virtual void SetActive(bool value);
    // The bone this object is, or nullptr: asked for every vertex drawn, so
    // it answers without a cast through the hierarchy.
    virtual tvect* AsBone() { return nullptr; }

    // Sets or clears mask regardless of the lock bit.
    bool ChangeFlag(int32_t mask, bool value);

    int16_t Flags = 0;
    int16_t Kind = 0;
    // The actor's bone list (index 0 the actor) for bones, skeletons and
    // shapes; not owned.
    std::vector<tgobject*>* Owner = nullptr;
    TPoint3D Start;
    int16_t Id = 0;
    bool Active = false;
};

// Where a view looks from and how world units become its pixels, with what
// it draws and when: plain data, copied freely. A test or a tool builds one
// field by field and makes a view of it.
struct TProjection {
    TCameraPart Camera = DefaultCamera;
    TAtmospherePart Atmosphere = DefaultAtmosphere;
    tdrawSet DrawMode = 0;
    int32_t Scale = 100;
    int32_t Depth = 50;
    int32_t CentreX = 5;
    int32_t CentreY = 5;
    int32_t ViewWidth = 10;
    int32_t ViewHeight = 10;
    TRect ViewRect {};
    uint8_t SkeletonSize = 20;
    int32_t zoom = 0;
    // 20 ticks per frame: frame = Tick / 20, sub-step = Tick % 20.
    int32_t Tick = 0;
    // Set while a foreground track or a flat edit handle is drawn:
    // projections then ignore the camera and use a fixed distance.
    bool FlatProjection = false;
};

// A view's projection as it stands, worked out once for all the points a
// figure projects: each point gives what ScreenX and ScreenY give, to the
// unit, with the checks and the divisor settled beforehand.
class ScreenProjection {
public:
    ScreenProjection() = default;
    // shiftX, shiftY: the camera's screen shift of the view.
    ScreenProjection(const TProjection& view, int32_t shiftX, int32_t shiftY);

    // Made for these fields of a view.
    bool madeFor(const TProjection& view) const
    {
        return m_made && m_flat == view.FlatProjection && m_depth == view.Depth && m_scale == view.Scale && m_zoom == view.zoom &&
               m_centreX == view.CentreX && m_centreY == view.CentreY && m_camera == view.Camera;
    }

    TPoint operator()(TPoint world) const
    {
        if (m_offScreen)
            return { kOffScreen, kOffScreen };
        const int64_t bx = static_cast<int64_t>(world.X) - m_cx;
        const int64_t by = -static_cast<int64_t>(world.Y) - m_cy;
        if (bx != static_cast<int32_t>(bx) || by != static_cast<int32_t>(by))
            return wide(bx, by);
        // Both factors within 32 bits: the products and half the divisor
        // stay below 2^63.
        const int64_t px = m_factor * bx;
        const int64_t py = m_factor * by;
        const uint64_t qx = (magnitude(px) + m_halfDivisor) / m_divisor;
        const uint64_t qy = magnitude(py) / m_divisor;
        const int64_t sx = (px < 0) != m_negative ? -static_cast<int64_t>(qx) : static_cast<int64_t>(qx);
        const int64_t sy = (py < 0) != m_negative ? -static_cast<int64_t>(qy) : static_cast<int64_t>(qy);
        return { saturate(static_cast<int64_t>(saturate(sx)) + m_offsetX), saturate(static_cast<int64_t>(saturate(sy)) + m_offsetY) };
    }

private:
    static int32_t saturate(int64_t v)
    {
        return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    }
    static uint64_t magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }
    // A point whose factors pass 32 bits, by the wide division.
    TPoint wide(int64_t bx, int64_t by) const;

    // What it was made for.
    TCameraPart m_camera {};
    int32_t m_depth = 0;
    int32_t m_scale = 0;
    int32_t m_zoom = 0;
    int32_t m_centreX = 0;
    int32_t m_centreY = 0;
    bool m_flat = false;
    bool m_made = false;

    // screen x = round(factor * (x - cx) / divisor) + offsetX, screen y =
    // trunc(factor * (-y - cy) / divisor) + offsetY; 0 for a divisor of 0.
    bool m_offScreen = true;
    bool m_negative = false;
    int64_t m_factor = 0;
    int64_t m_cx = 0;
    int64_t m_cy = 0;
    int64_t m_offsetX = 0;
    int64_t m_offsetY = 0;
    int64_t m_signedDivisor = 0;
    uint64_t m_halfDivisor = 0;
    uint64_t m_divisor = 1;
};

// How scene objects make, move and give back the edit handles they are
// edited by. Only the editing view implements them; a view without them
// makes no handles.
class THandleHooks {
public:
    virtual tmpoint* NewPoint(tgobject* owner, TColor colour, double x, double y, int16_t id, uint8_t kind) = 0;
    virtual tmpoint* DeletePoint(tmpoint* p) = 0;
    // Mode 0 drags (the owner corrects the position), 1 and 2 place.
    virtual void MovePoint(tmpoint* p, int32_t mode, double x, double y, double z, bool repaint) = 0;

protected:
    ~THandleHooks() = default;
};

// The projection view: the drawing context that every Draw is given. It
// projects through its projection, draws on Canvas with its own drawing
// state, and reaches the edit handles through its hooks. A composer derives
// from it and points Canvas at its work picture; here it is a plain object
// so that the scene model and its tests need no widget.
class tp3d : public TProjection {
public:
    tp3d();
    explicit tp3d(const TProjection& projection);
    virtual ~tp3d() = default;

    void SetCamera(const TCameraPart& c);
    void SetAtmosphere(const TAtmospherePart& a);
    // min(|CamDist + Depth|, 500): the depth the colour shading uses.
    int32_t DepthDistance() const;

    virtual int32_t ScreenX(int32_t x);
    virtual int32_t ScreenY(int32_t y);
    // Replaces world points by their screen points, as ScreenX and ScreenY
    // place them: a view that projects otherwise overrides all three.
    virtual void ScreenPoints(std::span<TPoint> points);
    virtual int32_t ScreenX2(int32_t x);
    virtual int32_t ScreenY2(int32_t y);
    virtual int32_t ScaleSize(int32_t size);
    virtual int32_t WorldX(int32_t sx);
    virtual int32_t WorldY(int32_t sy);
    virtual int32_t WorldDX(int32_t d);

    // Redraws the view at once; nothing here.
    virtual void Repaint();

    // The edit-handle hooks: the editing view's, or ones that make no
    // handle and ignore the rest.
    THandleHooks& Handles() const;
    // What the shapes set before they draw and the drawing routines read.
    TDrawState& State() { return m_state; }
    const TDrawState& State() const { return m_state; }

    platform::Canvas* Canvas = nullptr;  // not owned
    // Not owned; nullptr for a view that makes no handles.
    THandleHooks* Hooks = nullptr;
    tmpoints* Points = nullptr;  // not owned here
    tvect* Selvect = nullptr;    // not owned
    // The background picture must be drawn again; the camera moved.
    bool Dirty = true;
    bool CameraChanged = true;
    TDrawSwitches Switches;

private:
    bool behindEye(bool flat) const;
    // The screen shift of the camera's rotation and tilt, the same for
    // every point of a frame: worked out again only when what it is made of
    // changes.
    struct CameraShift {
        int16_t rotation = 0;
        int16_t tilt = 0;
        int32_t zoom = 0;
        int32_t scale = 0;
        int32_t x = 0;
        int32_t y = 0;
        bool valid = false;
    };
    const CameraShift& cameraShift();

    TDrawState m_state;
    CameraShift m_shift;
    ScreenProjection m_projection;
};

}

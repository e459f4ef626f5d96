#pragma once
// The drawing state: what the shapes, actors and edit handles set before
// they draw, and what the path and text routines (MathfuncDraw.h) and the
// projections (MPoint.h) read. It belongs to the drawing, not to the
// process: each thread has its own, so a worker that composes frames never
// sees what the main thread sets for a thumbnail or a preview meanwhile, and
// the other way round. Within one thread the drawings take turns: whoever
// draws sets what it needs first, and a value it sets for a while only (the
// rubber band, a hit test, the ghost) is set through ScopedValue, which puts
// the old value back on every way out, exceptions included.
//
// Two switches are the program's choice rather than a drawing's: NoHandles
// and GhostEnabled. SetDrawSwitches sets them for the whole process; a
// thread's state takes them the first time the thread uses its state, and
// keeps its own copy from then on (a test or a view may change its copy).
// The programs set them once at start-up, before any other thread draws, so
// every thread they draw on sees the value they chose.

#include "engine/core/geometry/Types.h"
#include "platform/canvas/Canvas.h"

#include <QRegion>

#include <cstdint>
#include <type_traits>
#include <utility>

namespace engine {

// The switches every thread's drawing state starts from.
struct TDrawSwitches {
    // While set, actors make and remove no edit handles.
    bool NoHandles = true;
    // While set, CreateHandles at level 0 or 11 also makes the onion-skin
    // ghost.
    bool GhostEnabled = false;
};

struct TDrawState {
    // Pen style of the outer and inner pens and of the text pen (0 solid,
    // 2 dotted).
    int32_t PenStyle = platform::PS_SOLID;
    // Rubber-band mode: DrawShapePath draws a one-pixel XOR outline only.
    bool OutlineXor = false;
    // Colour of the rubber band and of the pen that builds regions.
    TColor OutlineColor = 0x00FFFFFF;
    // Raster operation (ROP2 code) for normal drawing.
    int32_t RopMode = platform::R2_COPYPEN;
    // While set, a shape's Draw builds the region of its outline instead of
    // painting (path shapes) or besides painting (picture shapes), and leaves
    // it in ShapeRegion. Whoever sets RegionMode takes the region and clears
    // it.
    bool RegionMode = false;
    QRegion ShapeRegion;
    // Set while a foreground track or a flat edit handle is drawn:
    // projections then ignore the camera and use a fixed distance. It keeps
    // its last value until the next skeleton or handle sets it; it is the
    // thread's rather than a view's because a skeleton sets it when asked
    // for its track kind, with no view at hand.
    bool FlatProjection = false;
    // From TDrawSwitches.
    bool NoHandles = true;
    bool GhostEnabled = false;
};

// The calling thread's drawing state.
TDrawState& DrawState();

// Sets the process-wide switches, and the calling thread's copy with them.
void SetDrawSwitches(const TDrawSwitches& switches);
TDrawSwitches DrawSwitches();

// Gives a variable a value for as long as the guard lives; the old value
// comes back when the guard goes, also when the drawing in between throws.
template <class T>
class [[nodiscard]] ScopedValue {
public:
    ScopedValue(T& target, std::type_identity_t<T> value)
        : m_target(target)
        , m_saved(std::exchange(target, std::move(value)))
    {
    }
    ~ScopedValue() { m_target = std::move(m_saved); }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& m_target;
    T m_saved;
};

// Runs an action when it goes: for state that a setter puts back (a
// canvas's pen, a view's size).
template <class F>
class [[nodiscard]] ScopeExit {
public:
    explicit ScopeExit(F action)
        : m_action(std::move(action))
    {
    }
    ~ScopeExit() { m_action(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F m_action;
};

}

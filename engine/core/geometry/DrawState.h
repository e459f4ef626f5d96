#pragma once
// The drawing state: what the shapes, actors and edit handles set before
// they draw, and what the path and text routines (MathfuncDraw.h) read. It
// belongs to the drawing context that draws (tp3d, MPoint.h: each composer
// and view has its own), never to a thread or the process, so that two
// composers drawing on two threads at once never see each other's values.
// Whoever draws sets what it needs first; a value it sets for a while only
// (the rubber band, a hit test, the ghost) is set under a saver guard
// (SavedDrawState for the whole state, ScopedValue for one value), which
// puts the old value back on every way out, exceptions included.

#include "engine/core/geometry/Types.h"
#include "platform/canvas/Canvas.h"

#include <QRegion>

#include <cstdint>
#include <type_traits>
#include <utility>

namespace engine {

// The program's choices for the views it makes: a view is constructed with
// the defaults and the program changes them on the views it wants otherwise.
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
};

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

// Saves a drawing state when it is made and puts the whole of it back when
// it goes, as a painter's save and restore do.
class [[nodiscard]] SavedDrawState {
public:
    explicit SavedDrawState(TDrawState& state)
        : m_state(state)
        , m_saved(state)
    {
    }
    ~SavedDrawState() { m_state = std::move(m_saved); }
    SavedDrawState(const SavedDrawState&) = delete;
    SavedDrawState& operator=(const SavedDrawState&) = delete;

private:
    TDrawState& m_state;
    TDrawState m_saved;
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

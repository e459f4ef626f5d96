#pragma once
// Edit handles of the editing view: small markers drawn over the picture that
// the user drags to move bone ends, shape vertices and Bezier control points.
// A tmpoint is one handle; a tmpoints is the view's list of them, hit-tested
// from the top (last) down, with the view's current selection.
//
// Ownership: a tmpoints owns its handles. Scene objects keep raw pointers to
// the handles they made (through the view's NewPoint hook) and must give them
// back (RemoveHandles, through the view's DeletePoint hook) before the list
// goes. Main thread only.

#include "engine/core/geometry/MPoint.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// Where the short guide marks of the handles are drawn: nothing moves them
// from 0, so the marks sit at the top and left edges.
inline constexpr int32_t GuideHeight = 0;
inline constexpr int32_t GuideWidth = 0;

inline constexpr double kHandleLimit = 99999.0;
// Pen style of link and guide lines (dotted).
inline constexpr uint8_t kDottedGuide = 2;
// Mouse state bit of the left button in MouseMove's shift argument.
inline constexpr uint32_t kShiftLeftButton = 8;

class tmpoint {
public:
    // Kinds: 0 diamond; 1 narrow rectangle with a vertical guide; 2 flat
    // rectangle with a horizontal guide; 3 diamond with a cross. The colour
    // arrives as a signed 16-bit value; callers set other colours on the
    // field afterwards. list: the list that holds the handle; not owned.
    tmpoint(tgobject* owner, double x, double y, int16_t colour, int16_t id, uint8_t kind, tmpoints* list);
    tmpoint(const tmpoint&) = delete;
    tmpoint& operator=(const tmpoint&) = delete;

    // Mode 0 draws; a positive mode draws in XOR (to erase or move).
    void Draw(int32_t mode);
    void Show();
    void Hide();
    void ShowLinks();
    void HideLinks();
    // A drag step: clamps to the limits, carries the links along and lets the
    // owner correct the position.
    void MoveTo(bool repaint, double x, double y, double z);
    // Placement by the program: no owner call, moves a locked handle too.
    void SetPosition(double x, double y, double z);
    void MoveBy(double dx, double dy, double dz);
    void SetLimits(double minX, double maxX, double minY, double maxY);
    void Resize(int16_t halfWidth, int16_t halfHeight);
    // Whether the screen point lies on the marker (right and bottom edges
    // excluded); sets the view's depth and ScreenPos.
    bool HitTest(int32_t x, int32_t y);

    tp3d* Display = nullptr;  // not owned
    double X = 0;
    double Y = 0;
    double Z = 0;
    double MinX = -kHandleLimit;
    double MaxX = kHandleLimit;
    double MinY = -kHandleLimit;
    double MaxY = kHandleLimit;
    TPoint ScreenPos;
    int32_t HalfWidth = 5;
    int32_t HalfHeight = 5;
    TColor Colour = 0;
    uint8_t GuideStyle = 0;
    int16_t Id = 0;
    bool Visible = true;
    bool Enabled = true;
    bool VGuide = false;
    bool HGuide = false;
    tgobject* Owner = nullptr;  // not owned
    uint8_t Shape = 0;          // 0 diamond, 3 rectangle
    bool Hidden = false;
    bool Locked = false;
    bool Cross = false;
    tmpoint* Leader = nullptr;             // not owned
    std::array<tmpoint*, 4> Links {};      // not owned; held by the same list
    tmpoints* OwnerList = nullptr;         // not owned
    uint8_t Kind = 0;
    // Belongs to a foreground figure: its projections are flat.
    bool Flat = false;

private:
    TPoint screenPoint();
};

// Gives a handle back to the view that made it (its DeletePoint hook) and
// clears the reference.
void ReleaseHandle(tmpoint*& handle);

class tmpoints {
public:
    explicit tmpoints(tp3d* display = nullptr);
    ~tmpoints();
    tmpoints(const tmpoints&) = delete;
    tmpoints& operator=(const tmpoints&) = delete;

    int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
    tmpoint* Items(int32_t index) const;
    int32_t IndexOf(const tmpoint* p) const;

    void SetDisplay(tp3d* view);
    // Takes p into the list; returns it, or nullptr for nullptr.
    tmpoint* AddOnce(std::unique_ptr<tmpoint> p);
    tmpoint* NewPoint(tgobject* owner, TColor colour, double x, double y, int16_t id, uint8_t kind);
    // Frees a listed handle and, through the view, its links; every reference
    // the list and its handles hold to it is cleared. Nothing for nullptr.
    void DeletePoint(tmpoint* p);
    // Moves a listed handle to the end, where hit tests find it first.
    void BringToFront(tmpoint* p);
    void DrawAll(tp3d* view);
    // The id of the topmost handle under the screen point, or -1.
    int16_t HitTest(int32_t x, int32_t y);
    // button 0 is the left button.
    int16_t MouseDown(tp3d* view, int32_t x, int32_t y, int32_t button);
    // x, y in world units; drags the hit handle while the left button is down.
    int16_t MouseMove(tp3d* view, int32_t x, int32_t y, uint32_t shift);
    int16_t MouseUp(tp3d* view);

    int16_t PressedIndex = -1;
    int16_t LastIndex = -1;
    tp3d* Display = nullptr;           // not owned
    tmpoint* HitPoint = nullptr;       // the handle being dragged
    tmpoint* ShapeHandleA = nullptr;
    tmpoint* ShapeHandleB = nullptr;
    tmpoint* ActivePoint = nullptr;    // its links are shown; drawn red

private:
    void forget(const tmpoint* p);
    std::vector<std::unique_ptr<tmpoint>> m_items;
};

}

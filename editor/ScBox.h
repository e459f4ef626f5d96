#pragma once
// The designer's point markers and its selection box. A point marker is a
// small square that drags (snapped through its mapping) together with its
// two control points; the selection box has eight grips that move and size
// a rectangle on a grid step and hand it to a linked control on release.
// Positions are in the parent's coordinates; the linked control shares the
// box's parent. Main thread only.

#include "editor/drawObj.h"
#include "engine/core/geometry/Types.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class QPainter;

enum tPtMode { ptnone, ptNormal, ptBezi, ptSmooth, pt90, pt270, ptFX };

// Sender, the point's X and Y, and 0 on press, 1 while dragging, 2 on release.
using MovePT = std::function<void(QObject* Sender, int32_t X, int32_t Y, int32_t Mode)>;

class tScPoint : public QWidget {
    Q_OBJECT

public:
    // A point of 8 x 8 pixels centred on (0, 0) of parent.
    explicit tScPoint(QWidget* parent);
    ~tScPoint() override;

    engine::TColor Color() const { return m_color; }
    void SetColor(engine::TColor Value);
    // ptNormal removes the control points; ptBezi to ptFX make the missing
    // ones at the point's centre.
    tPtMode Mode() const { return m_mode; }
    void SetMode(tPtMode Value);
    // Red and with its control points shown when on, white and without them
    // when off.
    bool Active() const { return m_active; }
    void SetActive(bool Value);
    // The direction from control point A to the point, whole degrees in
    // 0..359 (the bone angle convention); 0 without A. Setting it turns A
    // about the point at its present distance.
    int32_t Angle() const;
    void SetAngle(int32_t Value);
    // Not owned; null: the point drags without snapping.
    TScr* Scr() const { return m_scr; }
    void SetScr(TScr* Value) { m_scr = Value; }

    tScPoint* ControlPointA() const { return m_a; }
    tScPoint* ControlPointB() const { return m_b; }
    // The point a control point belongs to; null for a point.
    tScPoint* OwnerPoint() const { return m_ownerPoint; }
    int32_t X() const { return m_x; }
    int32_t Y() const { return m_y; }

    virtual engine::TPoint GetCenter() const;
    virtual void SetCenter(const engine::TPoint& P);
    // The centre through Scr (the screen position itself without one).
    TWorldPoint GetWorldPos() const;
    void SetWorldPos(const TWorldPoint& P);
    // Draws the marker onto a painter in the parent's coordinates, outlined
    // in LineColor.
    virtual void DrawOn(QPainter& Canvas, engine::TColor LineColor);

    MovePT OnMove;

protected:
    // Idle in black; while dragging as an exclusive-or rubber band.
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    void fireMove(int32_t Mode);
    // The drag state: 0 idle, 1 dragging.
    int32_t m_drag = 0;
    int32_t m_pressX = 0;
    int32_t m_pressY = 0;
    int32_t m_x = 0;
    int32_t m_y = 0;

private:
    tScPoint* makeControlPoint();
    void moveBy(int32_t DX, int32_t DY);
    void mirrorSibling();

    engine::TColor m_color = 0xFFFFFF;
    tPtMode m_mode = ptnone;
    bool m_active = false;
    TScr* m_scr = nullptr;
    tScPoint* m_ownerPoint = nullptr;
    QPointer<tScPoint> m_a;
    QPointer<tScPoint> m_b;
};

class TScBox : public tScPoint {
    Q_OBJECT

public:
    explicit TScBox(QWidget* parent);
    ~TScBox() override;

    // Grip size; the control reaches half a grip beyond the box on each side.
    int32_t PtSize() const { return m_ptSize; }
    void SetPtSize(int32_t Value);
    // Not owned. Linking disables the control and attaches the box to it;
    // the control linked before is enabled again.
    QWidget* lcontrol() const { return m_lcontrol; }
    void Setlcontrol(QWidget* Value);
    // Grid step of the box's edges; 0 or 1: no snapping.
    int32_t step() const { return m_step; }
    void Setstep(int32_t Value) { m_step = Value; }

    // The box's top-left (X, Y).
    engine::TPoint GetCenter() const override;
    void SetCenter(const engine::TPoint& P) override;
    // The focus rectangle of the box being edited and its eight grips.
    void DrawOn(QPainter& Canvas, engine::TColor LineColor) override;

    // The first grip 1..8 that holds (X, Y), in the parent's coordinates, 0
    // for none; a hit also takes the press offset from the grip's top-left.
    int32_t HitGrip(int32_t X, int32_t Y);
    // Moves the edges that the active grip drags to (X, Y) (grip 0 moves the
    // whole box there), puts every edge on the step and lays the grips out
    // around the result.
    void LayoutGrips(int32_t X, int32_t Y);
    // The control's bounds := R enlarged by half a grip.
    void SetBoxRect(const engine::TRect& R);
    // The control's bounds less half a grip.
    engine::TRect GetBoxRect() const;
    // With a linked control: in front, shown, around the control.
    void AttachToControl();
    // The linked control's bounds := the box.
    void ApplyToControl();

    // -1 none, 0 the whole box, 1..8 a grip: 1 top-left, 2 left, 3
    // bottom-left, 4 bottom, 5 bottom-right, 6 right, 7 top-right, 8 top.
    int32_t ActiveGrip() const { return m_activeGrip; }
    void SetActiveGrip(int32_t Value) { m_activeGrip = Value; }
    // The box being edited and its grips, in the parent's coordinates.
    const engine::TRect& BoxRect() const { return m_box; }
    const std::array<engine::TRect, 8>& Grips() const { return m_grips; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // The resize notification: grips around the control's present bounds.
    void boundsChanged();
    // Shows the rubber band of the box being edited while dragging.
    void paintRubberBand();
    static std::array<engine::TRect, 8> gripsAround(const engine::TRect& Box, int32_t Half);

    int32_t m_ptSize = 8;
    int32_t m_half = 4;
    int32_t m_step = 0;
    int32_t m_activeGrip = -1;
    QPointer<QWidget> m_lcontrol;
    engine::TRect m_box;
    std::array<engine::TRect, 8> m_grips {};
    // Owned by the box's parent; exists while dragging.
    QPointer<QWidget> m_rubberBand;
};

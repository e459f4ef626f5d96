#pragma once
// The editing view: the display of the 3D editing screen. It paints the
// scene itself (engine/core/edit/Graph3DEdit.h: the background, the actors,
// the selected bone, a grid and the edit handles) rather than through the
// display's composition, adds the camera's distance and pan and a grid step,
// follows or frames the selection with the camera, and gives the edit
// handles of the scene objects their working form: they are made on its
// handle list, drawn over the picture and dragged with the mouse.
//
// Every change repaints at once into the view picture, and the window shows
// that picture. Main thread only.

#include "engine/controls/Graph3D.h"
#include "engine/core/edit/Graph3DEdit.h"

#include <functional>

namespace engine {

class tactor;
class tvect;

class TGraph3D : public TDisplay {
    Q_OBJECT

public:
    using TMouseEvent = std::function<void(TGraph3D* Sender, TMouseButton Button, uint32_t Shift, int32_t X, int32_t Y)>;

    explicit TGraph3D(QWidget* parent = nullptr);
    ~TGraph3D() override;

    // The editing model the view paints and routes the mouse through.
    TEditView& Edit() { return m_edit; }

    // The integer zoom is the view's zoom field; Setzoom writes the camera's
    // zoom word (1 outside 2..999).
    void Setzoom(int32_t v) { m_edit.Setzoom(v); }
    int16_t CamDist() const { return m_edit.CamDist(); }
    void SetCamDist(int16_t v) { m_edit.SetCamDist(v); }
    int16_t CX() const { return m_edit.CX(); }
    void SetCX(int16_t v) { m_edit.SetCX(v); }
    int16_t CY() const { return m_edit.CY(); }
    void SetCY(int16_t v) { m_edit.SetCY(v); }
    int32_t grid() const { return m_edit.grid(); }
    void Setgrid(int32_t v) { m_edit.Setgrid(v); }
    void SetSelvect(tvect* v) { m_edit.SetSelvect(v); }
    bool AutoTrack() const { return m_edit.AutoTrack(); }
    void SetAutoTrack(bool On) { m_edit.SetAutoTrack(On); }
    void FocusVect(tactor* Actor, int32_t Percent) { m_edit.FocusVect(Actor, Percent); }
    void DrawGrid() { m_edit.DrawGrid(); }

    // Stores the set and repaints.
    void SetDrawMode(tdrawSet Value) override;
    void SetColor(TColor Value) override;
    // Paints the scene now and shows it.
    void Repaint() override;

private:
    // Before the references into it below; the view's edit-handle hooks.
    TEditView m_edit { Composer() };

public:
    // The editing model's events (TEditView).
    TEditView::TDrawHook& draw = m_edit.draw;
    TEditView::TMPointEvent& OnMPointDown = m_edit.OnMPointDown;
    TEditView::TMPointEvent& OnMPointMove = m_edit.OnMPointMove;
    TEditView::TMPointEvent& OnMPointUp = m_edit.OnMPointUp;
    TEditView::TNotifyEvent& OnAutoTrack = m_edit.OnAutoTrack;
    TEditView::TSelVectEvent& OnSelvect = m_edit.OnSelvect;
    // Mouse events that no edit handle took.
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseMove;
    TMouseEvent OnMouseUp;

protected:
    void Paint(QPainter& painter, const QRegion& area) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The shift state of a mouse event: keys and the buttons held.
uint32_t ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
TMouseButton MouseButtonOf(Qt::MouseButton button);

}

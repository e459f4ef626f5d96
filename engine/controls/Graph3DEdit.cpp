#include "engine/controls/Graph3DEdit.h"

#include "engine/controls/PictureCopy.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace engine {

uint32_t ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    uint32_t shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= kShiftShift;
    if (modifiers & Qt::AltModifier)
        shift |= kShiftAlt;
    if (modifiers & Qt::ControlModifier)
        shift |= kShiftCtrl;
    if (buttons & Qt::LeftButton)
        shift |= kShiftLeft;
    if (buttons & Qt::RightButton)
        shift |= kShiftRight;
    if (buttons & Qt::MiddleButton)
        shift |= kShiftMiddle;
    return shift;
}

TMouseButton MouseButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton: return TMouseButton::mbRight;
    case Qt::MiddleButton: return TMouseButton::mbMiddle;
    default: return TMouseButton::mbLeft;
    }
}

TGraph3D::TGraph3D(QWidget* parent)
    : TDisplay(parent)
{
    setMouseTracking(true);
}

TGraph3D::~TGraph3D() = default;

void TGraph3D::SetDrawMode(tdrawSet Value)
{
    Composer().TFrameComposer::SetDrawMode(Value);
    Repaint();
}

void TGraph3D::SetColor(TColor Value)
{
    Composer().TFrameComposer::SetColor(Value);
    Repaint();
}

void TGraph3D::Repaint()
{
    Resize();
    // The control's own switch, as forms set it.
    Composer().Enabled = !testAttribute(Qt::WA_ForceDisabled);
    m_edit.Paint();
    update();
}

void TGraph3D::Paint(QPainter& painter, const QRegion& area)
{
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), platform::toQColor(Composer().Color()));
    if (const QImage* picture = Composer().ViewCanvas().image())
        CopyPicture(painter, area, *picture, picture->rect());
}

void TGraph3D::resizeEvent(QResizeEvent* event)
{
    TDisplay::resizeEvent(event);
    Repaint();
}

void TGraph3D::showEvent(QShowEvent* event)
{
    TDisplay::showEvent(event);
    Repaint();
}

void TGraph3D::changeEvent(QEvent* event)
{
    TDisplay::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        Repaint();
}

// ------------------------------------------------------------------- mouse

namespace {

// The mouse in render pixels (the projection's), from the widget's.
QPoint renderPoint(const QMouseEvent* event, int32_t aalias)
{
    return event->position().toPoint() * (aalias + 1);
}

}

void TGraph3D::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = renderPoint(event, Composer().AAlias());
    const TMouseButton button = MouseButtonOf(event->button());
    const uint32_t shift = ShiftStateOf(event->modifiers(), event->buttons());
    if (!m_edit.MouseDown(button, shift, p.x(), p.y()) && OnMouseDown)
        OnMouseDown(this, button, shift, p.x(), p.y());
}

void TGraph3D::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = renderPoint(event, Composer().AAlias());
    const uint32_t shift = ShiftStateOf(event->modifiers(), event->buttons());
    if (!m_edit.MouseMove(shift, p.x(), p.y()) && OnMouseMove)
        OnMouseMove(this, TMouseButton::mbLeft, shift, p.x(), p.y());
}

void TGraph3D::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = renderPoint(event, Composer().AAlias());
    const TMouseButton button = MouseButtonOf(event->button());
    const uint32_t shift = ShiftStateOf(event->modifiers(), event->buttons());
    if (!m_edit.MouseUp(button, shift, p.x(), p.y()) && OnMouseUp)
        OnMouseUp(this, button, shift, p.x(), p.y());
}

}

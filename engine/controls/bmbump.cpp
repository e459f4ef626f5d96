#include "engine/controls/bmbump.h"

#include "engine/core/compose/FontOf.h"

#include "platform/arith/Arith.h"
#include "platform/codepage/Cp1250.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace engine {

tEmptyFrame::tEmptyFrame(QWidget* parent)
    : QWidget(parent)
{
    m_textColor = fontColor();
}

TColor tEmptyFrame::fontColor() const
{
    return platform::fromQColor(palette().color(QPalette::WindowText));
}

void tEmptyFrame::PaintTo(platform::Canvas& canvas, const TRect& rect)
{
    if (isHidden())
        return;
    canvas.setFont(LogFontOf(font(), PointsOf(font())));
    m_textColor = fontColor();
    canvas.setTextAlign(platform::TA_LEFT | platform::TA_TOP);

    canvas.setRop2(platform::R2_MASKPEN);
    canvas.setBrush({ false, 0x00AAAAAA });
    canvas.rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom);

    canvas.setRop2(platform::R2_COPYPEN);
    canvas.setTransparentBackground(true);
    canvas.setTextColor(m_textColor);
    const int32_t shift = height() / 6;
    const int32_t top = rect.Top + shift;
    const int32_t bottom = rect.Bottom + shift;
    const QSize extent = canvas.textExtent(m_caption);
    canvas.textOut(rect.Left + (rect.Right - rect.Left - extent.width()) / 2,
                   top + (bottom - top - extent.height()) / 2, m_caption);

    if (m_images && m_imageIndex >= 0 && m_imageIndex < static_cast<int32_t>(m_images->size()) && canvas.image()
        && !canvas.image()->isNull()) {
        const int at = (height() - 16) / 2;
        QPainter painter(canvas.image());
        painter.drawImage(QPoint(at, at), (*m_images)[static_cast<size_t>(m_imageIndex)]);
    }
}

void tEmptyFrame::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    if (OnMouseDown)
        OnMouseDown(this, event->button(), event->modifiers(), event->position().toPoint().x(), event->position().toPoint().y());
}

void tEmptyFrame::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (OnMouseUp)
        OnMouseUp(this, event->button(), event->modifiers(), event->position().toPoint().x(), event->position().toPoint().y());
    if (click && OnClick)
        OnClick(this);
}

}

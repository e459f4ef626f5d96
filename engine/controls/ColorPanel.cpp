#include "engine/controls/ColorPanel.h"

#include "platform/arith/Arith.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace engine {

QColor ToQColor(TColor c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

TColor ScaleColor(TColor c, double f)
{
    TColor out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t v = std::clamp(platform::Round(static_cast<double>((c >> shift) & 0xFF) * f), 0, 255);
        out |= static_cast<TColor>(v) << shift;
    }
    return out;
}

TColorPanel::TColorPanel(QWidget* parent)
    : QWidget(parent)
{
    // Every paint covers the whole panel.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TColorPanel::SetColor(TColor value)
{
    m_color = value;
    update();
}

void TColorPanel::SetCaption(const QString& value)
{
    m_caption = value;
    update();
}

void TColorPanel::SetAlignment(TAlignment value)
{
    m_alignment = value;
    update();
}

void TColorPanel::SetBevelOuter(TBevelCut value)
{
    m_bevelOuter = value;
    update();
}

void TColorPanel::SetBevelInner(TBevelCut value)
{
    m_bevelInner = value;
    update();
}

void TColorPanel::SetBevelWidth(int32_t value)
{
    m_bevelWidth = std::max(value, 0);
    update();
}

void TColorPanel::SetBorderWidth(int32_t value)
{
    m_borderWidth = std::max(value, 0);
    update();
}

void TColorPanel::SetTag(int32_t value)
{
    m_tag = value;
    update();
}

void TColorPanel::Setdepth(double value)
{
    m_depth = value;
    update();
}

void TColorPanel::SetImage(const QImage& value)
{
    m_image = value;
    update();
}

void TColorPanel::SetDrawMode(TDmd value)
{
    m_drawMode = value;
    update();
}

// Rings from the outside in; each ring's shading moves from the bevel's
// light or dark factor towards the plain colour.
void TColorPanel::drawBevel(QPainter& p, QRect r, TBevelCut kind) const
{
    if (kind == TBevelCut::bvNone)
        return;
    double light = 1.5;
    double dark = 0.5;
    if (m_depth > 0) {
        light = m_depth * 0.9;
        dark = 1 / (m_depth * 3);
    }
    const double k1 = kind == TBevelCut::bvLowered ? dark : light;
    const double k2 = kind == TBevelCut::bvLowered ? light : dark;
    const int left = r.left();
    const int top = r.top();
    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();
    for (int i = 0; i < m_bevelWidth; ++i) {
        const double t = static_cast<double>(i + 1) / (m_bevelWidth + 1);
        const QColor topLeft = ToQColor(ScaleColor(m_color, t + (1 - t) * k1));
        const QColor bottomRight = ToQColor(ScaleColor(m_color, t + (1 - t) * k2));
        const int l = left + i;
        const int tp = top + i;
        const int rt = right - 1 - i;
        const int bt = bottom - 1 - i;
        if (rt < l || bt < tp)
            break;
        p.fillRect(QRect(QPoint(l, tp), QPoint(rt, tp)), topLeft);
        p.fillRect(QRect(QPoint(l, tp), QPoint(l, bt)), topLeft);
        p.fillRect(QRect(QPoint(l, bt), QPoint(rt, bt)), bottomRight);
        p.fillRect(QRect(QPoint(rt, tp), QPoint(rt, bt)), bottomRight);
    }
}

QImage TColorPanel::Render() const
{
    QImage image(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
    QPainter p(&image);
    paint(p);
    return image;
}

// Straight onto the widget: panels frame large areas, and a picture of the
// whole panel made for every paint cost more than the painting itself.
void TColorPanel::paint(QPainter& p) const
{
    const int w = std::max(width(), 1);
    const int h = std::max(height(), 1);
    p.fillRect(QRect(0, 0, w, h), ToQColor(m_color));
    if (!m_caption.isEmpty()) {
        const int inset = m_bevelWidth + m_borderWidth;
        QRect area(inset, 0, w - 2 * inset, 0);
        const int textHeight = QFontMetrics(font()).height();
        area.setTop((h - textHeight) / 2);
        area.setHeight(textHeight);
        int flags = Qt::TextExpandTabs | Qt::AlignVCenter | Qt::TextSingleLine;
        switch (m_alignment) {
        case TAlignment::taLeftJustify: flags |= Qt::AlignLeft; break;
        case TAlignment::taRightJustify: flags |= Qt::AlignRight; break;
        case TAlignment::taCenter: flags |= Qt::AlignHCenter; break;
        }
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(area, flags, m_caption);
    }
    if (!m_image.isNull() && m_image.width() > 0 && m_image.height() > 0) {
        switch (m_drawMode) {
        case mdPaint:
            p.drawImage(0, 0, m_image);
            break;
        case MdStretch:
            p.drawImage(QRect(0, 0, w, h), m_image);
            break;
        case MdTile:
            for (int row = 0; row < h / m_image.height(); ++row)
                for (int col = 0; col < w / m_image.width(); ++col)
                    p.drawImage(col * m_image.width(), row * m_image.height(), m_image);
            break;
        }
    }
    const QRect r(0, 0, w, h);
    drawBevel(p, r, m_bevelOuter);
    const int inset = m_borderWidth + (m_bevelOuter != TBevelCut::bvNone ? m_bevelWidth : 0);
    drawBevel(p, r.adjusted(inset, inset, -inset, -inset), m_bevelInner);
    if (m_tag != 0) {
        const int step = std::abs(m_tag) + 1;
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        for (int y = 0; y < h; y += step)
            p.fillRect(QRect(0, y, w, 1), QColor(0x08, 0x08, 0x08));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}

void TColorPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p);
}

void TColorPanel::mousePressEvent(QMouseEvent* event)
{
    // Taken here so that the release comes back to this panel.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TColorPanel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click && OnClick)
        OnClick(this);
}

}

#pragma once
// The 14 x 14 pictures of the transport buttons that the time line and the
// player frame share: light ink on transparency, with the arrow and bar
// strokes both draw from.

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace engine {

class ButtonGlyph {
public:
    ButtonGlyph()
        : m_pixmap(14, 14)
    {
        m_pixmap.fill(Qt::transparent);
        m_painter.begin(&m_pixmap);
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(ink);
    }

    // An arrow head 5 wide from x, pointing right or left.
    void triangle(double x, bool right)
    {
        QPainterPath path;
        path.moveTo(right ? x : x + 5, 3);
        path.lineTo(right ? x + 5 : x, 7);
        path.lineTo(right ? x : x + 5, 11);
        path.closeSubpath();
        m_painter.drawPath(path);
    }
    void bar(double x) { m_painter.drawRect(QRectF(x, 3, 1.5, 8)); }

    QPainter& painter() { return m_painter; }
    QIcon icon()
    {
        m_painter.end();
        return QIcon(m_pixmap);
    }

    const QColor ink { 230, 230, 230 };

private:
    QPixmap m_pixmap;
    QPainter m_painter;
};

}

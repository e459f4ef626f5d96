#include "manager/ManagerImages.h"

#include "platform/canvas/FontMatch.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <algorithm>
#include <cmath>

namespace manager {

namespace {

void clapperboard(QPainter& p, bool light)
{
    p.setPen(QPen(QColor(20, 20, 20), 1));
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(QRectF(2.5, 8.5, 15, 9));
    // The striped clapper.
    p.save();
    p.translate(2.5, 7.5);
    p.rotate(-14);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(0, -3, 15, 3));
    p.setBrush(QColor(20, 20, 20));
    for (int i = 0; i < 3; ++i)
        p.drawPolygon(QPolygonF({ QPointF(2 + i * 5, -3), QPointF(4.5 + i * 5, -3), QPointF(2.5 + i * 5, 0), QPointF(0 + i * 5, 0) }));
    p.restore();
    p.setPen(QPen(QColor(220, 220, 220), 1));
    p.drawLine(QPointF(5, 12), QPointF(15, 12));
    p.drawLine(QPointF(5, 14.5), QPointF(12, 14.5));
    if (light) {
        p.setPen(QPen(QColor(90, 0, 0), 1));
        p.setBrush(QColor(255, 40, 30));
        p.drawEllipse(QPointF(15, 4), 3, 3);
    }
}

void folder(QPainter& p, QColor body, QPointF at)
{
    p.setPen(QPen(body.darker(220), 1));
    p.setBrush(body.darker(130));
    QPainterPath tab;
    tab.addRect(QRectF(at.x(), at.y(), 6, 3));
    p.drawPath(tab);
    QLinearGradient g(at, at + QPointF(0, 11));
    g.setColorAt(0, body.lighter(130));
    g.setColorAt(1, body);
    p.setBrush(g);
    p.drawRect(QRectF(at.x(), at.y() + 2, 14, 10));
}

void draw(QPainter& p, int index)
{
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case 0: clapperboard(p, false); break;
    case 5: clapperboard(p, true); break;
    case 1: {  // clip project: a sheet with a film strip
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(QColor(245, 245, 235));
        p.drawRect(QRectF(3.5, 1.5, 12, 17));
        p.setBrush(QColor(40, 40, 40));
        p.drawRect(QRectF(6.5, 4.5, 6, 11));
        p.setBrush(QColor(120, 200, 255));
        for (int i = 0; i < 3; ++i)
            p.drawRect(QRectF(8, 5.5 + i * 3.3, 3, 2.3));
        break;
    }
    case 2: {  // cassette
        p.setPen(QPen(QColor(20, 20, 20), 1));
        p.setBrush(QColor(70, 70, 80));
        p.drawRoundedRect(QRectF(1.5, 4.5, 17, 11), 1.5, 1.5);
        p.setBrush(QColor(240, 200, 60));
        p.drawRect(QRectF(4, 6, 12, 5));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(7, 8.5), 1.6, 1.6);
        p.drawEllipse(QPointF(13, 8.5), 1.6, 1.6);
        p.setBrush(QColor(40, 40, 45));
        p.drawRect(QRectF(6, 12.5, 8, 3));
        break;
    }
    case 3: folder(p, QColor(240, 190, 60), QPointF(3, 4)); break;
    case 4:
        folder(p, QColor(120, 170, 230), QPointF(1, 2));
        folder(p, QColor(240, 190, 60), QPointF(5, 6));
        break;
    case 6: {  // video camera
        p.setPen(QPen(QColor(20, 20, 20), 1));
        p.setBrush(QColor(90, 90, 100));
        p.drawRoundedRect(QRectF(1.5, 7.5, 12, 8), 1.5, 1.5);
        p.drawPolygon(QPolygonF({ QPointF(13.5, 11.5), QPointF(18.5, 8.5), QPointF(18.5, 14.5) }));
        p.setBrush(QColor(60, 60, 70));
        p.drawEllipse(QPointF(4.5, 4.5), 2.5, 2.5);
        p.drawEllipse(QPointF(10, 4.5), 2.5, 2.5);
        p.setBrush(QColor(255, 60, 40));
        p.drawEllipse(QPointF(4, 10), 1, 1);
        break;
    }
    default: break;
    }
}

}

QPixmap ManagerImage(int index)
{
    if (index < 0 || index >= ManagerImageCount)
        return {};
    // Kept in the application's pixmap cache, which goes with the
    // application: a pixmap must not outlive it.
    const QString key = QStringLiteral("corvanta-image-%1").arg(index);
    QPixmap pm;
    if (!QPixmapCache::find(key, &pm)) {
        QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        draw(p, index);
        p.end();
        pm = QPixmap::fromImage(image);
        QPixmapCache::insert(key, pm);
    }
    return pm;
}

QImage ManagerLogo(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A reel of film beside the program's name.
    const double r = height * 0.36;
    const QPointF c(r + 6, height / 2.0);
    p.setPen(QPen(QColor(200, 200, 200), 1.5));
    p.setBrush(QColor(40, 60, 90));
    p.drawEllipse(c, r, r);
    p.setBrush(QColor(20, 20, 20));
    for (int i = 0; i < 5; ++i) {
        const double a = i * 2 * 3.14159265358979 / 5;
        p.drawEllipse(c + QPointF(std::cos(a) * r * 0.55, std::sin(a) * r * 0.55), r * 0.2, r * 0.2);
    }
    p.drawEllipse(c, r * 0.12, r * 0.12);
    QFont f(platform::matchFontFamily("Arial"));
    f.setPixelSize(std::max(10, height / 3));
    f.setBold(true);
    f.setItalic(true);
    p.setFont(f);
    p.setPen(QColor(230, 180, 60));
    p.drawText(QRectF(c.x() + r + 6, 0, width - c.x() - r - 6, height), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Corvanta"));
    p.end();
    return image;
}

}

#include "editor/SkinButton.h"

#include "platform/canvas/FontMatch.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>

#include <array>

namespace {

constexpr int kIconSide = 20;
constexpr int kFaceSide = 36;

QImage blank(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QPolygonF triangle(QPointF a, QPointF b, QPointF c)
{
    return QPolygonF({ a, b, c });
}

// A film frame with a strip of perforations, used in several icons.
void drawFilm(QPainter& p, const QRectF& r, const QColor& colour)
{
    p.setPen(QPen(QColor(20, 20, 20), 1));
    p.setBrush(colour);
    p.drawRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 20));
    for (qreal y = r.top() + 2; y < r.bottom() - 1; y += 3) {
        p.drawRect(QRectF(r.left() + 1, y, 1.5, 1.5));
        p.drawRect(QRectF(r.right() - 2.5, y, 1.5, 1.5));
    }
}

QImage drawIcon(TToolIcon icon)
{
    QImage image = blank(kIconSide);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor film(120, 200, 230);
    const QColor arrow(250, 220, 60);
    const QColor red(230, 60, 50);
    const QColor green(80, 210, 90);
    const QPen outline(QColor(30, 30, 30), 1);
    switch (icon) {
    case TToolIcon::DeleteClip:
        drawFilm(p, QRectF(4.5, 2.5, 11, 15), film);
        p.setPen(QPen(red, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 6), QPointF(15, 14));
        p.drawLine(QPointF(15, 6), QPointF(5, 14));
        break;
    case TToolIcon::AddClip:
        drawFilm(p, QRectF(4.5, 2.5, 11, 15), film);
        p.setPen(QPen(green, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 5), QPointF(10, 15));
        p.drawLine(QPointF(5, 10), QPointF(15, 10));
        break;
    case TToolIcon::DuplicateClip:
        drawFilm(p, QRectF(2.5, 1.5, 10, 13), film.darker(130));
        drawFilm(p, QRectF(7.5, 5.5, 10, 13), film);
        break;
    case TToolIcon::MoveUp:
    case TToolIcon::MoveDown: {
        const bool up = icon == TToolIcon::MoveUp;
        p.setPen(outline);
        p.setBrush(arrow);
        const qreal tip = up ? 2 : 18;
        const qreal base = up ? 10 : 10;
        p.drawPolygon(triangle(QPointF(10, tip), QPointF(3, base), QPointF(17, base)));
        p.drawRect(QRectF(7, up ? 10 : 3, 6, 7));
        break;
    }
    case TToolIcon::Compile:
    case TToolIcon::Cassette:
        p.setPen(outline);
        p.setBrush(QColor(60, 60, 70));
        p.drawRoundedRect(QRectF(1.5, 4.5, 17, 11), 2, 2);
        p.setBrush(QColor(230, 230, 230));
        p.drawRect(QRectF(4.5, 6.5, 11, 4));
        p.setBrush(QColor(40, 40, 40));
        p.drawEllipse(QPointF(7, 8.5), 1.5, 1.5);
        p.drawEllipse(QPointF(13, 8.5), 1.5, 1.5);
        if (icon == TToolIcon::Compile) {
            p.setPen(QPen(arrow, 2));
            p.drawLine(QPointF(10, 12), QPointF(10, 19));
            p.setBrush(arrow);
            p.setPen(Qt::NoPen);
            p.drawPolygon(triangle(QPointF(6, 15), QPointF(14, 15), QPointF(10, 20)));
        }
        break;
    case TToolIcon::CutStart:
    case TToolIcon::CutEnd: {
        const bool start = icon == TToolIcon::CutStart;
        p.setPen(QPen(green, 2.5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        const qreal x = start ? 6 : 14;
        const qreal d = start ? 5 : -5;
        p.drawPolyline(QPolygonF({ QPointF(x + d, 3), QPointF(x, 3), QPointF(x, 17), QPointF(x + d, 17) }));
        p.setPen(Qt::NoPen);
        p.setBrush(arrow);
        const qreal from = start ? 17 : 3;
        p.drawPolygon(triangle(QPointF(from, 6), QPointF(from, 14), QPointF(start ? 10 : 10, 10)));
        break;
    }
    case TToolIcon::FastBack:
    case TToolIcon::StepBack:
    case TToolIcon::StepForward:
    case TToolIcon::FastForward: {
        const bool back = icon == TToolIcon::FastBack || icon == TToolIcon::StepBack;
        const bool fast = icon == TToolIcon::FastBack || icon == TToolIcon::FastForward;
        p.setPen(outline);
        p.setBrush(arrow);
        auto one = [&](qreal x) {
            if (back)
                p.drawPolygon(triangle(QPointF(x, 10), QPointF(x + 7, 4), QPointF(x + 7, 16)));
            else
                p.drawPolygon(triangle(QPointF(x + 7, 10), QPointF(x, 4), QPointF(x, 16)));
        };
        if (fast) {
            one(3);
            one(10);
        } else {
            one(6.5);
        }
        break;
    }
    case TToolIcon::Paste:
        p.setPen(outline);
        p.setBrush(QColor(190, 150, 90));
        p.drawRoundedRect(QRectF(3.5, 3.5, 13, 15), 1.5, 1.5);
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(7.5, 1.5, 5, 4));
        drawFilm(p, QRectF(6.5, 7.5, 8, 9), film);
        break;
    }
    return image;
}

QImage drawFace(TButtonFace face)
{
    QImage image = blank(kFaceSide);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QColor top(78, 82, 104);
    QColor bottom(34, 36, 52);
    QColor rim(110, 116, 150);
    if (face == TButtonFace::Hot) {
        top = QColor(98, 110, 150);
        bottom = QColor(44, 50, 76);
        rim = QColor(150, 170, 220);
    } else if (face == TButtonFace::Pressed) {
        top = QColor(24, 26, 38);
        bottom = QColor(70, 74, 100);
        rim = QColor(90, 200, 230);
    }
    QLinearGradient g(0, 1, 0, 34);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(rim, 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1.5, 1.5, 32, 32), 5, 5);
    return image;
}

}

QImage ToolIcon(TToolIcon Icon)
{
    static const std::array<QImage, kToolIconCount> icons = [] {
        std::array<QImage, kToolIconCount> all;
        for (int i = 0; i < kToolIconCount; ++i)
            all[static_cast<size_t>(i)] = drawIcon(static_cast<TToolIcon>(i));
        return all;
    }();
    return icons[static_cast<size_t>(Icon)];
}

QImage ButtonFace(TButtonFace Face)
{
    static const std::array<QImage, 3> faces = { drawFace(TButtonFace::Pressed), drawFace(TButtonFace::Hot),
                                                 drawFace(TButtonFace::Normal) };
    return faces[static_cast<size_t>(Face)];
}

QImage ListPicture(int Index)
{
    QImage image = blank(24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    if (Index == 0) {
        p.setBrush(QColor(230, 190, 80));
        p.drawRect(QRectF(2.5, 5.5, 8, 4));
        p.drawRect(QRectF(2.5, 7.5, 19, 13));
    } else {
        drawFilm(p, QRectF(4.5, 2.5, 15, 19), QColor(120, 200, 230));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 90, 140));
        p.drawPolygon(triangle(QPointF(9, 8), QPointF(9, 16), QPointF(16, 12)));
    }
    return image;
}

QImage UnloadableShotThumbnail(int Width, int Height, bool Missing)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(QColor(40, 8, 8));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 40, 40), 3));
    p.drawLine(QPointF(4, 4), QPointF(Width - 4, Height - 4));
    p.drawLine(QPointF(Width - 4, 4), QPointF(4, Height - 4));
    QFont font(platform::matchFontFamily("Arial"));
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(255, 230, 120));
    p.drawText(image.rect(), Qt::AlignCenter, Missing ? QStringLiteral("záběr\nchybí") : QStringLiteral("záběr\nvadný"));
    return image;
}

TSkinButton::TSkinButton(QWidget* parent, TToolIcon Icon, const QString& Hint, int Width, int Height)
    : QToolButton(parent)
    , m_icon(Icon)
    , m_hasIcon(true)
{
    setFixedSize(Width, Height);
    setToolTip(Hint);
    setStatusTip(Hint);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
}

TSkinButton::TSkinButton(QWidget* parent, int Width, int Height, bool Separator)
    : QToolButton(parent)
    , m_separator(Separator)
{
    setFixedSize(Width, Height);
    setEnabled(false);
    setFocusPolicy(Qt::NoFocus);
}

void TSkinButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_separator) {
        p.fillRect(rect(), parentWidget() ? parentWidget()->palette().color(QPalette::Window) : QColor());
        return;
    }
    if (!isEnabled() || !m_hasIcon)
        return;
    QImage face = ButtonFace(TButtonFace::Normal);
    int offset = 0;
    if (underMouse()) {
        face = ButtonFace(TButtonFace::Hot);
        offset = -1;
    }
    if (isDown() || isChecked()) {
        face = ButtonFace(TButtonFace::Pressed);
        offset = 1;
    }
    p.drawImage(-1, -1, face);
    p.drawImage(7 + offset, 7 + offset, ToolIcon(m_icon));
}

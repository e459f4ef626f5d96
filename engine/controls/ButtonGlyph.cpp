#include "engine/controls/ButtonGlyph.h"

#include <QPainter>
#include <QPainterPath>

namespace engine {

namespace {

enum class GlyphSet { Transport, Spin, ActorToggle, TapeTool };

GlyphSet setOf(ButtonGlyph glyph)
{
    if (glyph <= ButtonGlyph::Wider)
        return GlyphSet::Transport;
    if (glyph <= ButtonGlyph::SpinReset)
        return GlyphSet::Spin;
    if (glyph <= ButtonGlyph::Mirror)
        return GlyphSet::ActorToggle;
    return GlyphSet::TapeTool;
}

int sideOf(GlyphSet set)
{
    switch (set) {
    case GlyphSet::Transport: return 14;
    case GlyphSet::Spin: return 12;
    case GlyphSet::ActorToggle: return 20;
    case GlyphSet::TapeTool: return 24;
    }
    return 0;
}

void drawTransport(QPainter& p, ButtonGlyph glyph)
{
    const QColor ink(230, 230, 230);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // An arrow head 5 wide from x.
    auto arrow = [&](double x, bool right) {
        QPainterPath path;
        path.moveTo(right ? x : x + 5, 3);
        path.lineTo(right ? x + 5 : x, 7);
        path.lineTo(right ? x : x + 5, 11);
        path.closeSubpath();
        p.drawPath(path);
    };
    auto right = [&](double x) { arrow(x, true); };
    auto left = [&](double x) { arrow(x, false); };
    auto bar = [&](double x) { p.drawRect(QRectF(x, 3, 1.5, 8)); };
    auto bracket = [&](double x, bool opening, QColor c) {
        p.setBrush(c);
        p.drawRect(QRectF(x, 2, 1.5, 10));
        const double arm = opening ? x : x - 2.5;
        p.drawRect(QRectF(arm, 2, 4, 1.5));
        p.drawRect(QRectF(arm, 10.5, 4, 1.5));
        p.setBrush(ink);
    };
    const QColor green(0, 220, 0);
    const QColor red(255, 60, 60);
    switch (glyph) {
    case ButtonGlyph::ToStart: bar(2); left(4); left(8); break;
    case ButtonGlyph::Rewind: left(2); left(7); break;
    case ButtonGlyph::StepBack: left(4); break;
    case ButtonGlyph::Play: right(4); break;
    case ButtonGlyph::FastForward: right(2); right(7); break;
    case ButtonGlyph::ToEnd: right(1); right(5); bar(10.5); break;
    case ButtonGlyph::Loop: {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 1.6));
        p.drawArc(QRectF(2.5, 3, 9, 8), 30 * 16, 300 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        QPainterPath head;
        head.moveTo(9, 1.5);
        head.lineTo(13, 4.5);
        head.lineTo(9, 6.5);
        head.closeSubpath();
        p.drawPath(head);
        break;
    }
    case ButtonGlyph::ToClipStart: left(1); bracket(9, true, green); break;
    case ButtonGlyph::ToClipStop: bracket(4, false, red); right(7); break;
    case ButtonGlyph::ClipStart: bracket(4, true, green); break;
    case ButtonGlyph::ClipStop: bracket(9, false, red); break;
    case ButtonGlyph::ClipNone:
        p.setPen(QPen(ink, 1.6));
        p.drawLine(QPointF(3.5, 3.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 3.5), QPointF(3.5, 10.5));
        break;
    case ButtonGlyph::Narrower: left(1); right(8); break;
    case ButtonGlyph::Wider: right(1); left(8); break;
    default: break;
    }
}

// Arrows pointing up the scale; the steps down are their mirror images.
void drawSpin(QPainter& p, ButtonGlyph glyph)
{
    const QColor ink(32, 32, 32);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    if (glyph == ButtonGlyph::SpinDoubleDown || glyph == ButtonGlyph::SpinDown) {
        p.translate(12, 0);
        p.scale(-1, 1);
    }
    auto arrow = [&](double x) {
        QPainterPath path;
        path.moveTo(x, 2);
        path.lineTo(x + 5, 6);
        path.lineTo(x, 10);
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (glyph) {
    case ButtonGlyph::SpinDoubleDown:
    case ButtonGlyph::SpinDoubleUp:
        arrow(1);
        arrow(6);
        break;
    case ButtonGlyph::SpinDown:
    case ButtonGlyph::SpinUp:
        arrow(3.5);
        break;
    case ButtonGlyph::SpinReset:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 1.5));
        p.drawEllipse(QRectF(2.5, 2.5, 7, 7));
        break;
    default: break;
    }
}

void drawActorToggle(QPainter& p, ButtonGlyph glyph)
{
    const QColor ink(30, 30, 30);
    p.setPen(QPen(ink, 1.5));
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case ButtonGlyph::EyeOpen:
    case ButtonGlyph::EyeShut: {
        QPainterPath eye;
        eye.moveTo(2, 10);
        eye.quadTo(10, 2, 18, 10);
        eye.quadTo(10, 18, 2, 10);
        p.drawPath(eye);
        if (glyph == ButtonGlyph::EyeOpen) {
            p.setBrush(QColor(20, 110, 200));
            p.drawEllipse(QPointF(10, 10), 3, 3);
        } else {
            p.setPen(QPen(QColor(200, 30, 30), 2));
            p.drawLine(QPointF(3, 17), QPointF(17, 3));
        }
        break;
    }
    case ButtonGlyph::Unlocked:
    case ButtonGlyph::Locked:
        p.setBrush(glyph == ButtonGlyph::Locked ? QColor(210, 160, 20) : QColor(200, 200, 200));
        p.drawRect(QRectF(4, 9, 12, 8));
        p.setBrush(Qt::NoBrush);
        if (glyph == ButtonGlyph::Locked)
            p.drawArc(QRectF(6, 3, 8, 12), 0, 180 * 16);
        else
            p.drawArc(QRectF(10, 2, 8, 12), 0, 180 * 16);
        break;
    case ButtonGlyph::Mirror: {
        p.drawLine(QPointF(10, 2), QPointF(10, 18));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        QPainterPath left;
        left.moveTo(8, 5);
        left.lineTo(2, 10);
        left.lineTo(8, 15);
        left.closeSubpath();
        p.drawPath(left);
        p.setBrush(QColor(140, 140, 140));
        QPainterPath right;
        right.moveTo(12, 5);
        right.lineTo(18, 10);
        right.lineTo(12, 15);
        right.closeSubpath();
        p.drawPath(right);
        break;
    }
    default: break;
    }
}

void drawTapeTool(QPainter& p, ButtonGlyph glyph)
{
    p.setPen(QPen(QColor(30, 30, 30), 1.5));
    switch (glyph) {
    case ButtonGlyph::AddTrack:
    case ButtonGlyph::RemoveTrack:
        p.setBrush(QColor(0, 200, 255));
        p.drawRect(QRectF(3, 6, 18, 12));
        p.setPen(QPen(glyph == ButtonGlyph::AddTrack ? QColor(0, 140, 0) : QColor(200, 0, 0), 3));
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        if (glyph == ButtonGlyph::AddTrack)
            p.drawLine(QPointF(12, 8), QPointF(12, 16));
        break;
    case ButtonGlyph::PictureTrack: {
        p.setBrush(QColor(250, 250, 230));
        p.drawRect(QRectF(3, 4, 18, 16));
        QPainterPath hill;
        hill.moveTo(4, 19);
        hill.lineTo(10, 11);
        hill.lineTo(14, 15);
        hill.lineTo(17, 12);
        hill.lineTo(20, 19);
        hill.closeSubpath();
        p.setBrush(QColor(60, 160, 60));
        p.drawPath(hill);
        p.setBrush(QColor(240, 200, 0));
        p.drawEllipse(QPointF(16, 8), 2, 2);
        break;
    }
    case ButtonGlyph::Pin:
        p.setBrush(QColor(220, 40, 40));
        p.drawEllipse(QPointF(12, 8), 4, 4);
        p.drawLine(QPointF(12, 12), QPointF(12, 21));
        break;
    default: break;
    }
}

}

QPixmap ButtonGlyphPixmap(ButtonGlyph glyph)
{
    const GlyphSet set = setOf(glyph);
    const int side = sideOf(set);
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (set) {
    case GlyphSet::Transport: drawTransport(p, glyph); break;
    case GlyphSet::Spin: drawSpin(p, glyph); break;
    case GlyphSet::ActorToggle: drawActorToggle(p, glyph); break;
    case GlyphSet::TapeTool: drawTapeTool(p, glyph); break;
    }
    p.end();
    return pixmap;
}

QIcon ButtonGlyphIcon(ButtonGlyph glyph) { return QIcon(ButtonGlyphPixmap(glyph)); }

}

#include "platform/canvas/Canvas.h"

#include "platform/canvas/FontMatch.h"
#include "platform/canvas/KeptTable.h"
#include "platform/codepage/Cp1250.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <vector>

namespace platform {

QColor toQColor(ColorRef c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

ColorRef fromQColor(const QColor& c)
{
    return ColorRef(c.red()) | ColorRef(c.green()) << 8 | ColorRef(c.blue()) << 16;
}

namespace {

struct DcState {
    LogPen pen;
    LogBrush brush;
    LogFont font;
    int rop2 = R2_COPYPEN;
    int fillMode = ALTERNATE;
    bool transparent = false;
    ColorRef backgroundColor = 0x00FFFFFF;
    ColorRef textColor = 0;
    unsigned textAlign = TA_LEFT | TA_TOP;
    std::optional<QRegion> clip;
    QPoint position;
};

enum class PathState { None, Open, Ready };

// The composition mode of a binary raster operation; none for R2_NOP. Asked
// for by every fill and stroke: a table, not a branch per operation.
std::optional<QPainter::CompositionMode> compositionOf(int rop)
{
    using M = QPainter::CompositionMode;
    static constexpr M kModes[] = {
        M::RasterOp_ClearDestination,           // R2_BLACK
        M::RasterOp_NotSourceAndNotDestination, // R2_NOTMERGEPEN
        M::RasterOp_NotSourceAndDestination,    // R2_MASKNOTPEN
        M::RasterOp_NotSource,                  // R2_NOTCOPYPEN
        M::RasterOp_SourceAndNotDestination,    // R2_MASKPENNOT
        M::RasterOp_NotDestination,             // R2_NOT
        M::RasterOp_SourceXorDestination,       // R2_XORPEN
        M::RasterOp_NotSourceOrNotDestination,  // R2_NOTMASKPEN
        M::RasterOp_SourceAndDestination,       // R2_MASKPEN
        M::RasterOp_NotSourceXorDestination,    // R2_NOTXORPEN
        M::CompositionMode_SourceOver,          // R2_NOP (none)
        M::RasterOp_NotSourceOrDestination,     // R2_MERGENOTPEN
        M::CompositionMode_SourceOver,          // R2_COPYPEN
        M::RasterOp_SourceOrNotDestination,     // R2_MERGEPENNOT
        M::RasterOp_SourceOrDestination,        // R2_MERGEPEN
        M::RasterOp_SetDestination,             // R2_WHITE
    };
    if (rop == R2_NOP)
        return std::nullopt;
    if (rop < R2_BLACK || rop > R2_WHITE)
        return M::CompositionMode_SourceOver;
    return kModes[rop - R2_BLACK];
}

// The width a pen draws at: 0 for one pixel, else the clamped size.
int drawnWidth(const LogPen& pen)
{
    const int64_t w = std::min<int64_t>(std::abs(static_cast<int64_t>(pen.width)), kMaxPenWidth);
    return w <= 1 ? 0 : static_cast<int>(w);
}

// On and off runs of the dash styles of one-pixel pens, in pixels.
const QList<qreal>& dashesOf(int style)
{
    static const QList<qreal> none, dash { 18, 6 }, dot { 3, 3 }, dashDot { 9, 6, 3, 6 }, dashDotDot { 9, 3, 3, 3, 3, 3 };
    switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    default: return none;
    }
}

// Whether a one-pixel pen of the style draws dashes: asked for at every
// stroke, so without reaching for the runs.
bool dashed(int style)
{
    return style >= PS_DASH && style <= PS_DASHDOTDOT;
}

Qt::FillRule fillRuleOf(int mode)
{
    return mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
}

QPointF pointF(const QPoint& p)
{
    return QPointF(p.x(), p.y());
}

QPainterPath openFigure(const QPoint* points, int count)
{
    QPainterPath figure(pointF(points[0]));
    for (int i = 1; i < count; ++i)
        figure.lineTo(pointF(points[i]));
    return figure;
}

QPainterPath bezierFigure(const QPoint* points, int count)
{
    QPainterPath figure(pointF(points[0]));
    for (int i = 1; i + 2 < count; i += 3)
        figure.cubicTo(pointF(points[i]), pointF(points[i + 1]), pointF(points[i + 2]));
    return figure;
}

// Clips a closed polygon to a rectangle edge by edge. Inside the rectangle
// the winding numbers stay as they were, so either fill rule still holds.
QPolygonF clipPolygon(QPolygonF polygon, const QRectF& r)
{
    for (int edge = 0; edge < 4 && !polygon.isEmpty(); ++edge) {
        const auto inside = [&](const QPointF& p) {
            switch (edge) {
            case 0: return p.x() >= r.left();
            case 1: return p.x() <= r.right();
            case 2: return p.y() >= r.top();
            default: return p.y() <= r.bottom();
            }
        };
        const auto crossing = [&](const QPointF& a, const QPointF& b) {
            if (edge < 2) {
                const double x = edge == 0 ? r.left() : r.right();
                return QPointF(x, a.y() + (x - a.x()) / (b.x() - a.x()) * (b.y() - a.y()));
            }
            const double y = edge == 2 ? r.top() : r.bottom();
            return QPointF(a.x() + (y - a.y()) / (b.y() - a.y()) * (b.x() - a.x()), y);
        };
        QPolygonF clipped;
        for (qsizetype i = 0; i < polygon.size(); ++i) {
            const QPointF& prev = polygon[(i + polygon.size() - 1) % polygon.size()];
            const QPointF& cur = polygon[i];
            if (inside(cur)) {
                if (!inside(prev))
                    clipped << crossing(prev, cur);
                clipped << cur;
            } else if (inside(prev)) {
                clipped << crossing(prev, cur);
            }
        }
        polygon = clipped;
    }
    return polygon;
}

}

struct Canvas::State {
    QImage* image = nullptr;
    DcState dc;
    std::vector<DcState> saved;
    PathState pathState = PathState::None;
    QPainterPath path;
    // The path came from widening: its outlines overlap and fill by winding.
    bool pathWidened = false;
    // End of the open figure in the path, where a lineTo continues it.
    std::optional<QPoint> figureEnd;
    // Sees what this canvas fills and strokes; not owned.
    CanvasRecorder* recorder = nullptr;

    // One painter stays open on the image from the first drawing call until
    // release(): beginning and ending a painter for every fill and stroke
    // cost more than the drawing. Each call brings the painter's composition
    // mode and clip to the canvas's own; pens and brushes are set by the
    // calls that use them.
    QPainter painter;
    bool painting = false;
    int paintMode = -1;
    // Counts the clip's changes, so that the painter takes a clip only when
    // it is not the one it has.
    uint64_t clipVersion = 0;
    uint64_t paintClipVersion = 0;

    QPainter* begin(QPainter::CompositionMode mode)
    {
        if (!image || image->isNull())
            return nullptr;
        if (!painting) {
            if (!painter.begin(image))
                return nullptr;
            painting = true;
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform, false);
            paintMode = -1;
            paintClipVersion = clipVersion - 1;
        }
        if (paintMode != mode) {
            painter.setCompositionMode(mode);
            paintMode = mode;
        }
        if (paintClipVersion != clipVersion) {
            if (dc.clip)
                painter.setClipRegion(*dc.clip);
            else
                painter.setClipping(false);
            paintClipVersion = clipVersion;
        }
        return &painter;
    }

    void release()
    {
        if (painting)
            painter.end();
        painting = false;
    }

    // Pens and brushes handed to the painter, kept by what they are made of:
    // making a QPen or QBrush allocates, and a frame asks for the same few
    // thousand again (each figure's colours at its own scaled widths). The
    // painter also skips a pen or brush that shares the one it holds. When
    // more are kept than a frame uses, they are dropped and made again.
    struct PenKey {
        ColorRef color = 0;
        int width = 0;
        int style = PS_SOLID;
        bool gaps = false;
        bool operator==(const PenKey&) const = default;
    };
    static uint64_t bitsOf(const PenKey& k)
    {
        return (uint64_t(uint32_t(k.width)) << 32 | k.color) ^ (uint64_t(uint32_t(k.style)) << 24) ^ (uint64_t { k.gaps } << 31);
    }
    static constexpr size_t kKept = 4096;
    KeptTable<PenKey, QPen, kKept> pens;
    KeptTable<ColorRef, QBrush, kKept> brushes;

    // Reused from shape to shape so that drawing a figure allocates
    // nothing: its points, and the last Bezier figure built, drawn again as
    // it is when the next call brings the same points (the fill and the two
    // pens of one shape do).
    std::vector<QPointF> points;
    std::vector<QPoint> bezierPoints;

    // What the canvas drew on since takeTouched(), grown by a margin that
    // covers pens and rounding; everything once the image was handed out.
    // Kept as plain bounds: every shape drawn widens them.
    struct Bounds {
        double left = 0, top = 0, right = 0, bottom = 0;
        bool empty = true;
    } touched;
    bool touchedAll = false;

    void touch(const QRectF& area, double margin)
    {
        const double l = std::min(area.left(), area.right()) - margin, r = std::max(area.left(), area.right()) + margin;
        const double t = std::min(area.top(), area.bottom()) - margin, b = std::max(area.top(), area.bottom()) + margin;
        // A figure wholly off the image drew nothing there: it must not
        // widen what a composer restores and copies out.
        if (image && (r < 0 || b < 0 || l > image->width() || t > image->height()))
            return;
        if (touched.empty) {
            touched = { l, t, r, b, false };
            return;
        }
        touched.left = std::min(touched.left, l);
        touched.top = std::min(touched.top, t);
        touched.right = std::max(touched.right, r);
        touched.bottom = std::max(touched.bottom, b);
    }
    // The margin a stroke with the canvas's pen needs beyond its points.
    double penMargin() const { return drawnWidth(dc.pen) / 2.0 + 2; }
    QPainterPath bezier;
    bool bezierBuilt = false;

    // A one-pixel pen (width 0) with a dash style, or the pen of the gaps
    // between its dashes; wider pens are solid with round ends.
    const QPen& penOf(ColorRef color, int width, int style, bool gaps)
    {
        const PenKey key { color, width, width > 0 || !dashed(style) ? PS_SOLID : style, gaps };
        const uint64_t bits = bitsOf(key);
        if (const QPen* kept = pens.find(key, bits))
            return *kept;
        QPen& qpen = pens.keep(key, bits, QPen());
        if (width > 0) {
            qpen = QPen(toQColor(color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            return qpen;
        }
        // One pixel wide; the flat cap leaves out the far end pixel.
        qpen = QPen(toQColor(color), 0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        const QList<qreal>& dashes = dashesOf(style);
        if (dashes.isEmpty())
            return qpen;
        if (!gaps) {
            qpen.setDashPattern(dashes);
            return qpen;
        }
        // The gaps: the same runs shifted by one, starting where the first
        // dash ends.
        QList<qreal> shifted = dashes.mid(1);
        shifted << dashes.first();
        qpen.setDashPattern(shifted);
        qreal period = 0;
        for (qreal run : dashes)
            period += run;
        qpen.setDashOffset(period - dashes.first());
        return qpen;
    }

    const QBrush& brushOf(ColorRef color)
    {
        if (const QBrush* kept = brushes.find(color, color))
            return *kept;
        return brushes.keep(color, color, QBrush(toQColor(color)));
    }

    void fill(const QPainterPath& area, Qt::FillRule rule)
    {
        const auto mode = compositionOf(dc.rop2);
        if (dc.brush.hollow || !mode)
            return;
        QPainter* painter = begin(*mode);
        if (!painter)
            return;
        touch(area.controlPointRect(), 2);
        if (area.fillRule() == rule) {
            painter->fillPath(area, brushOf(dc.brush.color));
            if (recorder)
                recorder->fill(*image, area, toQColor(dc.brush.color), *mode, dc.clip ? &*dc.clip : nullptr);
            return;
        }
        QPainterPath filled = area;
        filled.setFillRule(rule);
        painter->fillPath(filled, brushOf(dc.brush.color));
        if (recorder)
            recorder->fill(*image, filled, toQColor(dc.brush.color), *mode, dc.clip ? &*dc.clip : nullptr);
    }

    // Strokes with the canvas's pen, and for a dashed one-pixel pen in the
    // opaque background mode the gaps in the background colour: draw draws
    // the outline with the pen the painter holds and no brush.
    template <class Draw>
    void strokeWith(Draw&& draw)
    {
        const auto mode = compositionOf(dc.rop2);
        if (dc.pen.style == PS_NULL || !mode)
            return;
        QPainter* painter = begin(*mode);
        if (!painter)
            return;
        painter->setBrush(Qt::NoBrush);
        const int width = drawnWidth(dc.pen);
        painter->setPen(penOf(dc.pen.color, width, dc.pen.style, false));
        draw(*painter, *mode);
        if (width > 0 || !dashed(dc.pen.style) || dc.transparent)
            return;
        painter->setPen(penOf(dc.backgroundColor, 0, dc.pen.style, true));
        draw(*painter, *mode);
    }

    void stroke(const QPainterPath& outline)
    {
        if (dc.pen.style != PS_NULL)
            touch(outline.controlPointRect(), penMargin());
        strokeWith([&](QPainter& painter, QPainter::CompositionMode mode) {
            painter.drawPath(outline);
            if (recorder)
                recorder->stroke(*image, outline, painter.pen(), mode, dc.clip ? &*dc.clip : nullptr);
        });
    }

    // Takes the points of a polyline or polygon into `points` as a path of
    // them would hold them: a point equal to the one before adds nothing,
    // and a polygon that comes back to its start closes there. False when
    // too few are left to draw straight from the points.
    bool takePoints(const QPoint* from, int count, bool closed)
    {
        points.clear();
        pointsBox = QRectF();
        if (count < 1)
            return false;
        // Compared as the integers they are: QPointF compares fuzzily.
        int left = from[0].x(), right = left, top = from[0].y(), bottom = top;
        QPoint last = from[0];
        points.push_back(pointF(last));
        for (int i = 1; i < count; ++i) {
            const QPoint p = from[i];
            if (p != last)
                points.push_back(pointF(p));
            last = p;
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
        if (closed && points.size() > 1 && last == from[0])
            points.pop_back();
        pointsBox = QRectF(QPointF(left, top), QPointF(right, bottom));
        return points.size() >= (closed ? 3u : 2u);
    }
    // The box of the points taken, found while taking them.
    QRectF pointsBox;

    // Draws the points taken by takePoints: a polygon filled with the brush
    // by the fill mode and outlined, or a polyline. The painter draws them
    // without building a path, which is what most of a shape's time went on.
    void drawPoints(bool closed)
    {
        const int n = static_cast<int>(points.size());
        touch(pointsBox, penMargin());
        const auto mode = compositionOf(dc.rop2);
        if (!mode)
            return;
        const bool filled = closed && !dc.brush.hollow;
        const bool stroked = dc.pen.style != PS_NULL;
        const int width = drawnWidth(dc.pen);
        const bool plainPen = width > 0 || !dashed(dc.pen.style) || dc.transparent;
        if (filled && (!stroked || plainPen)) {
            // The painter fills and then outlines, as fill and stroke do.
            QPainter* painter = begin(*mode);
            if (!painter)
                return;
            if (stroked)
                painter->setPen(penOf(dc.pen.color, width, dc.pen.style, false));
            else
                painter->setPen(Qt::NoPen);
            painter->setBrush(brushOf(dc.brush.color));
            painter->drawPolygon(points.data(), n, fillRuleOf(dc.fillMode));
            recordPoints(true, &painter->brush(), stroked ? &painter->pen() : nullptr, *mode);
            return;
        }
        if (filled) {
            QPainter* painter = begin(*mode);
            if (!painter)
                return;
            painter->setPen(Qt::NoPen);
            painter->setBrush(brushOf(dc.brush.color));
            painter->drawPolygon(points.data(), n, fillRuleOf(dc.fillMode));
            recordPoints(true, &painter->brush(), nullptr, *mode);
        }
        strokeWith([&](QPainter& painter, QPainter::CompositionMode mode) {
            if (closed)
                painter.drawPolygon(points.data(), n);
            else
                painter.drawPolyline(points.data(), n);
            recordPoints(closed, nullptr, &painter.pen(), mode);
        });
    }

    void recordPoints(bool closed, const QBrush* brush, const QPen* pen, QPainter::CompositionMode mode)
    {
        if (recorder)
            recorder->polygon(*image, points, closed, brush, pen, fillRuleOf(dc.fillMode), mode, dc.clip ? &*dc.clip : nullptr);
    }

    // The Bezier figure of the points, built again only when they differ
    // from the last ones.
    const QPainterPath& bezierOf(const QPoint* from, int count)
    {
        if (bezierBuilt && bezierPoints.size() == static_cast<size_t>(count) && std::equal(bezierPoints.begin(), bezierPoints.end(), from))
            return bezier;
        bezierBuilt = true;
        bezierPoints.assign(from, from + count);
        bezier.clear();
        bezier.setFillRule(fillRuleOf(dc.fillMode));
        bezier.moveTo(pointF(from[0]));
        for (int i = 1; i + 2 < count; i += 3)
            bezier.cubicTo(pointF(from[i]), pointF(from[i + 1]), pointF(from[i + 2]));
        return bezier;
    }

    // Adds a figure to the open path, or draws it: filled when closed.
    void figure(const QPainterPath& figure, bool closed)
    {
        if (pathState == PathState::Open) {
            path.addPath(figure);
            figureEnd.reset();
            if (!closed)
                figureEnd = figure.currentPosition().toPoint();
            return;
        }
        if (closed)
            fill(figure, fillRuleOf(dc.fillMode));
        stroke(figure);
    }

    // The figure of a rectangle or ellipse: right and bottom edges excluded,
    // an inside-frame pen kept within the box.
    std::optional<QRectF> frame(int left, int top, int right, int bottom) const
    {
        double l = std::min(left, right), r = std::max(left, right);
        double t = std::min(top, bottom), b = std::max(top, bottom);
        QRectF box(l, t, r - 1 - l, b - 1 - t);
        const int width = drawnWidth(dc.pen);
        if (dc.pen.style == PS_INSIDEFRAME && width > 1 && pathState != PathState::Open)
            box.adjust(width / 2.0, width / 2.0, 1 - width / 2.0, 1 - width / 2.0);
        if (!(box.width() > 0) || !(box.height() > 0))
            return std::nullopt;
        return box;
    }

    // Takes the ready path away for an operation that uses it up.
    std::optional<QPainterPath> takePath()
    {
        if (pathState != PathState::Ready)
            return std::nullopt;
        pathState = PathState::None;
        QPainterPath taken = std::move(path);
        path = QPainterPath();
        if (pathWidened)
            taken.setFillRule(Qt::WindingFill);
        else
            taken.setFillRule(fillRuleOf(dc.fillMode));
        return taken;
    }
};

Canvas::Canvas(QImage* image)
    : m(std::make_unique<State>())
{
    m->image = image;
    if (image && !image->isNull()) {
        if (image->format() == QImage::Format_ARGB32)
            image->convertTo(QImage::Format_ARGB32_Premultiplied);
        else if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied)
            image->convertTo(QImage::Format_RGB32);
    }
}

Canvas::~Canvas() = default;

QImage* Canvas::image() const
{
    m->release();
    m->touchedAll = true;
    return m->image;
}

void Canvas::release() { m->release(); }

void Canvas::setRecorder(CanvasRecorder* recorder) { m->recorder = recorder; }

QRect Canvas::takeTouched()
{
    QRect area;
    if (m->image && !m->image->isNull()) {
        const auto& t = m->touched;
        const QRectF touched = t.empty ? QRectF() : QRectF(QPointF(t.left, t.top), QPointF(t.right, t.bottom));
        area = m->touchedAll ? m->image->rect() : (touched & QRectF(m->image->rect())).toAlignedRect() & m->image->rect();
    }
    m->touched = {};
    m->touchedAll = false;
    return area;
}

const LogPen& Canvas::pen() const { return m->dc.pen; }
void Canvas::setPen(const LogPen& pen) { m->dc.pen = pen; }
const LogBrush& Canvas::brush() const { return m->dc.brush; }
void Canvas::setBrush(const LogBrush& brush) { m->dc.brush = brush; }
const LogFont& Canvas::font() const { return m->dc.font; }
void Canvas::setFont(const LogFont& font) { m->dc.font = font; }
int Canvas::rop2() const { return m->dc.rop2; }

void Canvas::setRop2(int rop)
{
    if (rop >= R2_BLACK && rop <= R2_WHITE)
        m->dc.rop2 = rop;
}

int Canvas::polyFillMode() const { return m->dc.fillMode; }

void Canvas::setPolyFillMode(int mode)
{
    if (mode == ALTERNATE || mode == WINDING)
        m->dc.fillMode = mode;
}

bool Canvas::transparentBackground() const { return m->dc.transparent; }
void Canvas::setTransparentBackground(bool transparent) { m->dc.transparent = transparent; }
ColorRef Canvas::backgroundColor() const { return m->dc.backgroundColor; }
void Canvas::setBackgroundColor(ColorRef c) { m->dc.backgroundColor = c; }
ColorRef Canvas::textColor() const { return m->dc.textColor; }
void Canvas::setTextColor(ColorRef c) { m->dc.textColor = c; }
unsigned Canvas::textAlign() const { return m->dc.textAlign; }
void Canvas::setTextAlign(unsigned align) { m->dc.textAlign = align; }

void Canvas::saveState() { m->saved.push_back(m->dc); }

void Canvas::restoreState()
{
    if (m->saved.empty())
        return;
    m->dc = std::move(m->saved.back());
    m->saved.pop_back();
    ++m->clipVersion;
}

void Canvas::setClipRegion(const QRegion* region)
{
    if (region)
        m->dc.clip = *region;
    else
        m->dc.clip.reset();
    ++m->clipVersion;
}

void Canvas::moveTo(int x, int y)
{
    m->dc.position = QPoint(x, y);
}

void Canvas::lineTo(int x, int y)
{
    const QPoint from = m->dc.position;
    const QPoint to(x, y);
    m->dc.position = to;
    if (m->pathState == PathState::Open) {
        if (m->figureEnd != from)
            m->path.moveTo(pointF(from));
        m->path.lineTo(pointF(to));
        m->figureEnd = to;
        return;
    }
    QPainterPath line(pointF(from));
    line.lineTo(pointF(to));
    m->stroke(line);
}

QPoint Canvas::currentPosition() const { return m->dc.position; }

void Canvas::polyline(const QPoint* points, int count)
{
    if (!points || count < 2)
        return;
    if (m->pathState != PathState::Open && m->takePoints(points, count, false)) {
        m->drawPoints(false);
        return;
    }
    m->figure(openFigure(points, count), false);
}

void Canvas::polygon(const QPoint* points, int count)
{
    if (!points || count < 2)
        return;
    if (m->pathState != PathState::Open && m->takePoints(points, count, true)) {
        m->drawPoints(true);
        return;
    }
    QPainterPath figure = openFigure(points, count);
    figure.closeSubpath();
    m->figure(figure, true);
}

void Canvas::polyBezier(const QPoint* points, int count)
{
    if (!points || count < 4 || (count - 1) % 3 != 0)
        return;
    if (m->pathState != PathState::Open) {
        m->stroke(m->bezierOf(points, count));
        return;
    }
    m->figure(bezierFigure(points, count), false);
}

void Canvas::fillPolyBezier(const QPoint* points, int count)
{
    // As a path of the figure would: whatever path there was goes.
    if (m->pathState != PathState::None) {
        m->pathState = PathState::None;
        m->path = QPainterPath();
    }
    m->pathWidened = false;
    if (!points || count < 4 || (count - 1) % 3 != 0)
        return;
    m->fill(m->bezierOf(points, count), fillRuleOf(m->dc.fillMode));
}

void Canvas::rectangle(int left, int top, int right, int bottom)
{
    const auto box = m->frame(left, top, right, bottom);
    if (!box)
        return;
    QPainterPath figure;
    figure.addPolygon(QPolygonF(*box));
    figure.closeSubpath();
    m->figure(figure, true);
}

void Canvas::ellipse(int left, int top, int right, int bottom)
{
    const auto box = m->frame(left, top, right, bottom);
    if (!box)
        return;
    QPainterPath figure;
    figure.addEllipse(*box);
    m->figure(figure, true);
}

void Canvas::roundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight)
{
    const auto box = m->frame(left, top, right, bottom);
    if (!box)
        return;
    const double rx = std::clamp(std::abs(cornerWidth) / 2.0, 0.0, box->width() / 2);
    const double ry = std::clamp(std::abs(cornerHeight) / 2.0, 0.0, box->height() / 2);
    QPainterPath figure;
    figure.addRoundedRect(*box, rx, ry);
    m->figure(figure, true);
}

void Canvas::fillRect(const QRect& rect, ColorRef color)
{
    QPainter* painter = m->begin(QPainter::CompositionMode_SourceOver);
    if (!painter)
        return;
    m->touch(rect, 1);
    painter->fillRect(rect, toQColor(color));
    if (m->recorder) {
        QPainterPath area;
        area.addRect(rect);
        m->recorder->fill(*m->image, area, toQColor(color), QPainter::CompositionMode_SourceOver, m->dc.clip ? &*m->dc.clip : nullptr);
    }
}

void Canvas::setPixel(int x, int y, ColorRef color)
{
    if (!m->image || !m->image->valid(x, y) || (m->dc.clip && !m->dc.clip->contains(QPoint(x, y))))
        return;
    m->touch(QRectF(x, y, 1, 1), 1);
    m->image->setPixel(x, y, 0xFF000000u | toQColor(color).rgb());
}

ColorRef Canvas::pixel(int x, int y) const
{
    if (!m->image || !m->image->valid(x, y))
        return 0xFFFFFFFFu;
    return fromQColor(QColor::fromRgb(m->image->pixel(x, y)));
}

namespace {

// Where a text goes: its font, its width along the baseline and the frame
// whose origin is the start of the baseline.
struct TextLayout {
    MatchedFont font;
    QString text;
    double advance = 0;
    QTransform frame;
};

// A part of a glyph thinner than a pixel (the bar of "_" in small text)
// that covers no pixel centre would leave no ink at all without
// anti-aliasing; like the system's text it keeps one pixel row or column.
void keepThinStrokes(QPainterPath& glyphs)
{
    const auto coversCentre = [](double from, double to) { return std::ceil(from - 0.5) + 0.5 < to; };
    QPainterPath kept;
    for (const QPolygonF& part : glyphs.toSubpathPolygons()) {
        const QRectF box = part.boundingRect();
        if (box.isEmpty())
            continue;
        QRectF ink = box;
        if (box.height() < 1 && !coversCentre(box.top(), box.bottom()))
            ink.setRect(box.left(), std::floor(box.center().y()), box.width(), 1);
        else if (box.width() < 1 && !coversCentre(box.left(), box.right()))
            ink.setRect(std::floor(box.center().x()), box.top(), 1, box.height());
        else
            continue;
        kept.addRect(ink);
    }
    if (!kept.isEmpty())
        glyphs.addPath(kept);
}

TextLayout layoutText(const DcState& dc, int x, int y, const std::string& text)
{
    TextLayout layout;
    layout.font = matchFont(dc.font);
    layout.text = fromCp1250(text);
    layout.advance = QFontMetricsF(layout.font.font).horizontalAdvance(layout.text);

    double dx = 0;
    if ((dc.textAlign & TA_CENTER) == TA_CENTER)
        dx = -layout.advance / 2;
    else if (dc.textAlign & TA_RIGHT)
        dx = -layout.advance;
    double dy = 0;
    if ((dc.textAlign & TA_BASELINE) == TA_BASELINE)
        dy = 0;
    else if (dc.textAlign & TA_BOTTOM)
        dy = -layout.font.descent;
    else
        dy = layout.font.ascent;

    const double angle = (dc.font.escapement % 3600) * std::numbers::pi / 1800.0;
    layout.frame.translate(x, y);
    layout.frame.rotateRadians(-angle);
    layout.frame.scale(layout.font.scaleX, 1);
    layout.frame.translate(dx, dy);
    return layout;
}

}

void Canvas::textOut(int x, int y, const std::string& text)
{
    if (text.empty())
        return;
    const TextLayout layout = layoutText(m->dc, x, y, text);
    // Glyphs are filled as outlines, so that the ink is exactly what the
    // same text adds to a path; underline and strike-out bars run the same
    // way round as the glyphs and merge with them under the winding rule.
    QPainterPath glyphs;
    glyphs.addText(QPointF(0, 0), layout.font.font, layout.text);
    glyphs = layout.frame.map(glyphs);
    keepThinStrokes(glyphs);
    if (m->pathState == PathState::Open) {
        m->path.addPath(glyphs);
        m->figureEnd.reset();
        return;
    }
    QPainter* painter = m->begin(QPainter::CompositionMode_SourceOver);
    if (!painter)
        return;
    const QRegion* clip = m->dc.clip ? &*m->dc.clip : nullptr;
    if (!m->dc.transparent) {
        QPainterPath cell;
        cell.addRect(QRectF(0, -layout.font.ascent, layout.advance, layout.font.ascent + layout.font.descent));
        cell = layout.frame.map(cell);
        m->touch(cell.controlPointRect(), 2);
        painter->fillPath(cell, toQColor(m->dc.backgroundColor));
        if (m->recorder)
            m->recorder->fill(*m->image, cell, toQColor(m->dc.backgroundColor), QPainter::CompositionMode_SourceOver, clip);
    }
    glyphs.setFillRule(Qt::WindingFill);
    m->touch(glyphs.controlPointRect(), 2);
    painter->fillPath(glyphs, toQColor(m->dc.textColor));
    if (m->recorder)
        m->recorder->fill(*m->image, glyphs, toQColor(m->dc.textColor), QPainter::CompositionMode_SourceOver, clip);
}

QSize Canvas::textExtent(const std::string& text) const
{
    const TextLayout layout = layoutText(m->dc, 0, 0, text);
    return QSize(static_cast<int>(std::lround(layout.advance * layout.font.scaleX)),
                 static_cast<int>(layout.font.ascent + layout.font.descent));
}

void Canvas::beginPath()
{
    m->pathState = PathState::Open;
    m->path = QPainterPath();
    m->pathWidened = false;
    m->figureEnd.reset();
}

void Canvas::endPath()
{
    if (m->pathState == PathState::Open)
        m->pathState = PathState::Ready;
}

void Canvas::abortPath()
{
    m->pathState = PathState::None;
    m->path = QPainterPath();
}

void Canvas::fillPath()
{
    if (auto path = m->takePath())
        m->fill(*path, path->fillRule());
}

void Canvas::strokePath()
{
    if (auto path = m->takePath())
        m->stroke(*path);
}

void Canvas::strokeAndFillPath()
{
    if (auto path = m->takePath()) {
        m->fill(*path, path->fillRule());
        m->stroke(*path);
    }
}

void Canvas::widenPath()
{
    const int width = drawnWidth(m->dc.pen);
    if (m->pathState != PathState::Ready || m->dc.pen.style == PS_NULL || width <= 1)
        return;
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    m->path = stroker.createStroke(m->path);
    m->pathWidened = true;
}

QRegion Canvas::pathToRegion()
{
    const auto path = m->takePath();
    if (!path || !m->image || m->image->isNull())
        return {};
    const QRect bounds = m->image->rect();
    const QPolygonF polygon = clipPolygon(path->toFillPolygon(), QRectF(bounds).adjusted(-2, -2, 2, 2));
    if (polygon.size() < 3)
        return {};
    return QRegion(polygon.toPolygon(), path->fillRule()) & bounds;
}

void Canvas::stretchBlt(const QRect& dest, const QImage& src, const QRect& srcRect, uint32_t rop)
{
    switch (rop) {
    case SRCCOPY: case SRCPAINT: case SRCAND: case SRCINVERT: case MERGECOPY: case MERGEPAINT:
    case NOTSRCCOPY: case DSTINVERT: case PATPAINT: case PATCOPY: case PATINVERT:
        break;
    default:
        return;
    }
    if (!m->image || m->image->isNull() || src.isNull())
        return;

    // A negative extent runs from the given edge towards lower coordinates,
    // and opposite signs of source and destination mirror.
    struct Axis {
        int64_t low = 0;
        int64_t size = 0;
        bool negative = false;
    };
    const auto axis = [](int64_t start, int64_t size) {
        Axis a;
        a.negative = size < 0;
        a.size = std::abs(size);
        a.low = a.negative ? start + size : start;
        return a;
    };
    const Axis dx = axis(dest.left(), int64_t(dest.right()) - dest.left() + 1);
    const Axis dy = axis(dest.top(), int64_t(dest.bottom()) - dest.top() + 1);
    const Axis sx = axis(srcRect.left(), int64_t(srcRect.right()) - srcRect.left() + 1);
    const Axis sy = axis(srcRect.top(), int64_t(srcRect.bottom()) - srcRect.top() + 1);
    if (dx.size == 0 || dy.size == 0 || sx.size == 0 || sy.size == 0)
        return;
    const bool mirrorX = dx.negative != sx.negative;
    const bool mirrorY = dy.negative != sy.negative;

    const QRect imageRect = m->image->rect();
    const int64_t left = std::max<int64_t>(dx.low, imageRect.left());
    const int64_t right = std::min<int64_t>(dx.low + dx.size - 1, imageRect.right());
    const int64_t top = std::max<int64_t>(dy.low, imageRect.top());
    const int64_t bottom = std::min<int64_t>(dy.low + dy.size - 1, imageRect.bottom());
    if (left > right || top > bottom)
        return;
    QRegion area { QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom))) };
    if (m->dc.clip)
        area &= *m->dc.clip;

    // Nearest source pixel of a destination pixel, or -1 outside the source.
    const auto sourceOf = [](int64_t d, const Axis& dst, const Axis& s, bool mirror, int limit) -> int {
        int64_t i = ((d - dst.low) * 2 + 1) * s.size / (dst.size * 2);
        if (mirror)
            i = s.size - 1 - i;
        const int64_t v = s.low + i;
        return v >= 0 && v < limit ? int(v) : -1;
    };

    m->touch(area.boundingRect(), 1);
    const QImage source = src.convertToFormat(QImage::Format_RGB32);
    const QColor brushColour = toQColor(m->dc.brush.color);
    const uint32_t pattern = qRgb(brushColour.red(), brushColour.green(), brushColour.blue());
    for (const QRect& r : area) {
        std::vector<int> columns(r.width());
        for (int x = r.left(); x <= r.right(); ++x)
            columns[x - r.left()] = sourceOf(x, dx, sx, mirrorX, source.width());
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const int row = sourceOf(y, dy, sy, mirrorY, source.height());
            if (row < 0)
                continue;
            const auto* in = reinterpret_cast<const uint32_t*>(source.constScanLine(row));
            auto* out = reinterpret_cast<uint32_t*>(m->image->scanLine(y));
            for (int x = r.left(); x <= r.right(); ++x) {
                const int column = columns[x - r.left()];
                if (column < 0)
                    continue;
                const uint32_t s = in[column];
                uint32_t& d = out[x];
                switch (rop) {
                case SRCCOPY: d = s; break;
                case SRCAND: d = s & d; break;
                case SRCPAINT: d = s | d; break;
                case SRCINVERT: d = s ^ d; break;
                case MERGECOPY: d = pattern & s; break;
                case MERGEPAINT: d = ~s | d; break;
                case NOTSRCCOPY: d = ~s; break;
                case DSTINVERT: d = ~d; break;
                case PATPAINT: d = pattern | ~s | d; break;
                case PATCOPY: d = pattern; break;
                default: d = pattern ^ d; break;
                }
                d |= 0xFF000000u;
            }
        }
    }
}

}

#include "platform/emf/EmfPlayer.h"

#include "platform/emf/EmfRecords.h"

#include <algorithm>
#include <cmath>

namespace platform {

using namespace emf;

namespace {

// Clip regions stay simple enough that each further clip record costs little.
constexpr int kMaxRegionRects = 4096;
const QRect kEverywhere(-(1 << 24), -(1 << 24), 1 << 25, 1 << 25);

std::vector<QPointF> readPoints(ByteCursor& r, uint32_t count, bool small)
{
    const size_t each = small ? 4 : 8;
    if (count > r.remaining() / each)
        r.reject("PointCount");
    std::vector<QPointF> points;
    points.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (small) {
            const double x = r.i16("X");
            points.emplace_back(x, r.i16("Y"));
        } else {
            const double x = r.i32("X");
            points.emplace_back(x, r.i32("Y"));
        }
    }
    return points;
}

// GDI binary raster operations onto Qt's raster composition modes (pen and
// brush are the source). Black, white, not and no-op are handled apart.
QPainter::CompositionMode rop2Mode(int rop)
{
    switch (rop) {
    case R2_NOTMERGEPEN: return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKNOTPEN: return QPainter::RasterOp_NotSourceAndDestination;
    case R2_NOTCOPYPEN: return QPainter::RasterOp_NotSource;
    case R2_MASKPENNOT: return QPainter::RasterOp_SourceAndNotDestination;
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTMASKPEN: return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
    case R2_MERGENOTPEN: return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT: return QPainter::RasterOp_SourceOrNotDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

// Qt dash patterns count in pen widths; a one-pixel pen counts in pixels.
std::vector<qreal> dashPattern(uint32_t dash, bool thin)
{
    switch (dash) {
    case DASH_DASH: return thin ? std::vector<qreal> { 18, 6 } : std::vector<qreal> { 3, 1 };
    case DASH_DOT: return thin ? std::vector<qreal> { 3, 3 } : std::vector<qreal> { 1, 1 };
    case DASH_DASHDOT: return thin ? std::vector<qreal> { 9, 6, 3, 6 } : std::vector<qreal> { 3, 1, 1, 1 };
    case DASH_DASHDOTDOT:
        return thin ? std::vector<qreal> { 9, 3, 3, 3, 3, 3 } : std::vector<qreal> { 3, 1, 1, 1, 1, 1 };
    case DASH_ALTERNATE: return { 1, 1 };
    default: return {};
    }
}

QRegion unite(std::vector<QRegion> parts)
{
    // Pairwise, so that many rectangles cost n log n rather than n squared.
    while (parts.size() > 1) {
        std::vector<QRegion> next;
        next.reserve(parts.size() / 2 + 1);
        for (size_t i = 0; i + 1 < parts.size(); i += 2)
            next.push_back(parts[i] | parts[i + 1]);
        if (parts.size() % 2)
            next.push_back(parts.back());
        parts = std::move(next);
    }
    return parts.empty() ? QRegion() : parts.front();
}

}

QPen EmfPlayer::qtPen(const QTransform& xf) const
{
    const Pen& p = m_state.pen;
    const uint32_t dash = p.style & PS_STYLE_MASK;
    if (dash == DASH_NULL)
        return QPen(Qt::NoPen);
    const double scale = std::sqrt(std::abs(xf.determinant()));
    double width = p.cosmetic ? 0 : p.width * scale;
    if (!(width <= kMaxPenWidth))
        width = kMaxPenWidth;
    // Pens of about one pixel draw as the system's thin lines, which leave
    // out the last pixel of every line.
    const bool thin = width <= 1.5;
    QPen pen(p.color);
    if (thin) {
        pen.setWidth(0);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
    } else {
        pen.setWidthF(width);
        const uint32_t cap = p.style & PS_ENDCAP_MASK;
        pen.setCapStyle(cap == PS_ENDCAP_SQUARE ? Qt::SquareCap : cap == PS_ENDCAP_FLAT ? Qt::FlatCap : Qt::RoundCap);
        const uint32_t join = p.style & PS_JOIN_MASK;
        pen.setJoinStyle(join == PS_JOIN_BEVEL ? Qt::BevelJoin : join == PS_JOIN_MITER ? Qt::MiterJoin : Qt::RoundJoin);
    }
    std::vector<qreal> pattern;
    if (dash == DASH_USERSTYLE) {
        const double unit = thin ? 1 : width;
        for (qreal e : p.userDashes)
            pattern.push_back(std::max((p.cosmetic ? e : e * scale) / unit, 0.01));
        if (pattern.size() % 2)
            pattern.insert(pattern.end(), pattern.begin(), pattern.end());
    } else {
        pattern = dashPattern(dash, thin);
    }
    if (!pattern.empty())
        pen.setDashPattern(QList<qreal>(pattern.begin(), pattern.end()));
    return pen;
}

QBrush EmfPlayer::qtBrush() const
{
    const Brush& b = m_state.brush;
    switch (b.style) {
    case BS_NULL: return QBrush(Qt::NoBrush);
    case BS_HATCHED:
        switch (b.hatch) {
        case HS_HORIZONTAL: return QBrush(b.color, Qt::HorPattern);
        case HS_VERTICAL: return QBrush(b.color, Qt::VerPattern);
        case HS_FDIAGONAL: return QBrush(b.color, Qt::FDiagPattern);
        case HS_BDIAGONAL: return QBrush(b.color, Qt::BDiagPattern);
        case HS_CROSS: return QBrush(b.color, Qt::CrossPattern);
        case HS_DIAGCROSS: return QBrush(b.color, Qt::DiagCrossPattern);
        default: return QBrush(b.color);
        }
    default:
        // Pattern brushes are not drawn as patterns; their colour stands in.
        return QBrush(b.color);
    }
}

void EmfPlayer::drawDevicePath(QPainterPath path, bool fill, bool stroke)
{
    const int rop = m_state.rop2;
    if (rop == R2_NOP)
        return;
    QPen pen = stroke ? qtPen(toDevice()) : QPen(Qt::NoPen);
    QBrush brush = fill ? qtBrush() : QBrush(Qt::NoBrush);
    if (pen.style() == Qt::NoPen && brush.style() == Qt::NoBrush)
        return;
    QPainter::CompositionMode mode = rop2Mode(rop);
    if (rop == R2_BLACK || rop == R2_WHITE) {
        const QColor c = rop == R2_BLACK ? Qt::black : Qt::white;
        pen.setColor(c);
        brush.setColor(c);
        mode = QPainter::CompositionMode_SourceOver;
    } else if (rop == R2_NOT) {
        mode = QPainter::RasterOp_NotDestination;
    }
    path.setFillRule(m_state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    m_painter.setWorldTransform(m_base);
    m_painter.setCompositionMode(mode);
    m_painter.setBackgroundMode(m_state.bkMode == BK_OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    m_painter.setBackground(m_state.bkColor);
    m_painter.setPen(pen);
    m_painter.setBrush(brush);
    m_painter.drawPath(path);
}

// Poly record: bounds (4 x int32), point count, points (int32 or int16 pairs).
void EmfPlayer::polyRecord(uint32_t type, ByteCursor& r)
{
    const bool small = type >= EMR_POLYBEZIER16;
    const uint32_t kind = small ? type - EMR_POLYBEZIER16 + EMR_POLYBEZIER : type;
    r.skip(16, "Bounds");
    const uint32_t count = r.u32("PointCount");
    const std::vector<QPointF> points = readPoints(r, count, small);

    const QTransform xf = toDevice();
    std::vector<QPointF> device;
    device.reserve(points.size());
    for (const QPointF& p : points)
        device.push_back(deviceRounded(xf, p));

    switch (kind) {
    case EMR_POLYBEZIER:
        if (count >= 4 && (count - 1) % 3 == 0)
            addFigure(device, true, false, false);
        break;
    case EMR_POLYGON:
        if (count >= 2)
            addFigure(device, false, true, false);
        break;
    case EMR_POLYLINE:
        if (count >= 2)
            addFigure(device, false, false, false);
        break;
    case EMR_POLYBEZIERTO:
        if (count >= 3 && count % 3 == 0) {
            addFigure(device, true, false, true);
            m_state.position = points.back();
        }
        break;
    case EMR_POLYLINETO:
        if (count >= 1) {
            addFigure(device, false, false, true);
            m_state.position = points.back();
        }
        break;
    }
}

// Figures start at their first point, or at the current position for the
// records that continue from it; Bezier points come in threes after the start.
void EmfPlayer::addFigure(const std::vector<QPointF>& points, bool bezier, bool closed, bool fromCurrent)
{
    const QPointF start = fromCurrent ? deviceRounded(toDevice(), m_state.position) : points.front();
    const size_t first = fromCurrent ? 0 : 1;
    auto trace = [&](QPainterPath& path) {
        if (bezier) {
            for (size_t i = first; i + 2 < points.size(); i += 3)
                path.cubicTo(points[i], points[i + 1], points[i + 2]);
        } else {
            for (size_t i = first; i < points.size(); ++i)
                path.lineTo(points[i]);
        }
    };

    if (m_inPath) {
        if (!fromCurrent || !m_figureOpen || m_figureEnd != start)
            m_path.moveTo(start);
        trace(m_path);
        if (closed)
            m_path.closeSubpath();
        m_figureOpen = !closed;
        m_figureEnd = points.back();
        return;
    }
    QPainterPath figure(start);
    trace(figure);
    if (closed)
        figure.closeSubpath();
    drawDevicePath(figure, closed, true);
}

// Poly-poly record: bounds, figure count, total point count, the figures'
// point counts (uint32 each), then all points.
void EmfPlayer::polyPolyRecord(bool closed, bool small, ByteCursor& r)
{
    r.skip(16, "Bounds");
    const uint32_t figures = r.u32("FigureCount");
    const uint32_t total = r.u32("PointCount");
    if (figures > r.remaining() / 4)
        r.reject("FigureCount");
    std::vector<uint32_t> counts(figures);
    uint64_t sum = 0;
    for (uint32_t& c : counts) {
        c = r.u32("FigurePoints");
        sum += c;
    }
    if (sum > total)
        return;
    const std::vector<QPointF> points = readPoints(r, total, small);

    const QTransform xf = toDevice();
    QPainterPath all;
    size_t at = 0;
    for (uint32_t c : counts) {
        if (c >= 2) {
            QPainterPath figure(deviceRounded(xf, points[at]));
            for (size_t i = 1; i < c; ++i)
                figure.lineTo(deviceRounded(xf, points[at + i]));
            if (closed)
                figure.closeSubpath();
            all.addPath(figure);
        }
        at += c;
    }
    if (m_inPath) {
        m_path.addPath(all);
        m_figureOpen = false;
        return;
    }
    drawDevicePath(all, closed, true);
}

void EmfPlayer::lineTo(QPointF logical)
{
    const QTransform xf = toDevice();
    const QPointF start = deviceRounded(xf, m_state.position);
    const QPointF end = deviceRounded(xf, logical);
    m_state.position = logical;
    if (m_inPath) {
        if (!m_figureOpen || m_figureEnd != start)
            m_path.moveTo(start);
        m_path.lineTo(end);
        m_figureOpen = true;
        m_figureEnd = end;
        return;
    }
    QPainterPath line(start);
    line.lineTo(end);
    drawDevicePath(line, false, true);
}

// Box records: the box (4 x int32), and for rounded rectangles the corner
// ellipse's width and height (2 x int32).
void EmfPlayer::boxRecord(uint32_t type, ByteCursor& r)
{
    const QRectF box = readCorners(r);
    QSizeF corner;
    if (type == EMR_ROUNDRECT) {
        const double w = r.i32("CornerWidth");
        corner = QSizeF(w, r.i32("CornerHeight"));
    }
    const QTransform xf = toDevice();
    QPainterPath figure;
    if (auto device = deviceBox(xf, box)) {
        // Boxes leave out their right and bottom edges (and one more pixel
        // without a pen). Qt's aliased curves reach half a pixel less far
        // than its straight edges, hence the ellipse's half-pixel shrink.
        const QRectF b = device->adjusted(0, 0, -1, -1);
        if (b.width() < 0 || b.height() < 0)
            return;
        if (type == EMR_ELLIPSE)
            figure.addEllipse(device->adjusted(0, 0, -0.5, -0.5));
        else if (type == EMR_RECTANGLE)
            figure.addRect(b);
        else
            figure.addRoundedRect(b, std::abs(corner.width() * xf.m11()) / 2, std::abs(corner.height() * xf.m22()) / 2);
    } else {
        const QRectF b = box.normalized();
        if (type == EMR_ELLIPSE)
            figure.addEllipse(b);
        else if (type == EMR_RECTANGLE)
            figure.addRect(b);
        else
            figure.addRoundedRect(b, std::abs(corner.width()) / 2, std::abs(corner.height()) / 2);
        figure = xf.map(figure);
    }
    if (m_inPath) {
        m_path.addPath(figure);
        m_figureOpen = false;
        return;
    }
    drawDevicePath(figure, true, true);
}

void EmfPlayer::endPathOp(uint32_t type)
{
    if (m_inPath)
        return;
    QPainterPath path;
    std::swap(path, m_path);
    m_figureOpen = false;
    if (type == EMR_STROKEPATH) {
        drawDevicePath(path, false, true);
        return;
    }
    if (type == EMR_STROKEANDFILLPATH) {
        // Stroking and filling together closes every open figure first.
        QPainterPath closed;
        for (const QPolygonF& figure : path.toSubpathPolygons()) {
            closed.addPolygon(figure);
            closed.closeSubpath();
        }
        path = closed;
    }
    drawDevicePath(path, true, type == EMR_STROKEANDFILLPATH);
}

// --- Clipping -------------------------------------------------------------

void EmfPlayer::selectClipPath(uint32_t mode)
{
    if (m_inPath)
        return;
    QPainterPath path;
    std::swap(path, m_path);
    path.setFillRule(m_state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    QRegion region;
    for (const QPolygonF& figure : path.toSubpathPolygons()) {
        QPolygon p;
        for (const QPointF& pt : figure)
            p << QPoint(toInt(pt.x()), toInt(pt.y()));
        region ^= QRegion(p, path.fillRule());
        if (region.rectCount() > kMaxRegionRects)
            return;
    }
    combineClip(region, mode);
}

void EmfPlayer::combineClip(const QRegion& region, uint32_t mode)
{
    const QRegion current = m_state.clip.value_or(QRegion(kEverywhere));
    QRegion next;
    switch (mode) {
    case RGN_AND: next = current & region; break;
    case RGN_OR: next = current | region; break;
    case RGN_XOR: next = current ^ region; break;
    case RGN_DIFF: next = current - region; break;
    case RGN_COPY: next = region; break;
    default: return;
    }
    if (next.rectCount() > kMaxRegionRects)
        return;
    m_state.clip = next;
    applyClip();
}

// Region-select record: data size, mode, then the region data: a 32-byte
// header (size, type, rectangle count, data size, bounds) and the rectangles
// (4 x int32 each) in recording-device pixels.
void EmfPlayer::extSelectClipRegion(ByteCursor& r)
{
    const uint32_t size = r.u32("RegionSize");
    const uint32_t mode = r.u32("Mode");
    if (size < 32) {
        // Without a region only a copy means anything: it removes the clip.
        if (mode == RGN_COPY) {
            m_state.clip.reset();
            applyClip();
        }
        return;
    }
    if (size > r.remaining())
        r.reject("RegionSize");
    r.skip(8, "RegionHeader");
    const uint32_t count = r.u32("RectangleCount");
    r.skip(20, "RegionHeader");
    if (count > (size - 32) / 16 || count > 65536)
        return;
    std::vector<QRegion> parts;
    parts.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const QRectF rect = readCorners(r);
        const QPointF a = m_playback.map(rect.topLeft());
        const QPointF b = m_playback.map(rect.bottomRight());
        const QRect d = QRect(QPoint(toInt(a.x()), toInt(a.y())), QPoint(toInt(b.x()), toInt(b.y()))).normalized();
        // Region rectangles leave out their right and bottom edges.
        parts.emplace_back(d.adjusted(0, 0, -1, -1));
    }
    combineClip(unite(std::move(parts)), mode);
}

void EmfPlayer::applyClip()
{
    m_painter.setWorldTransform(m_base);
    if (m_baseClip)
        replaceClip(*m_baseClip);
    if (m_state.clip) {
        if (m_baseClip)
            m_painter.setClipRegion(*m_state.clip, Qt::IntersectClip);
        else
            replaceClip(*m_state.clip);
    } else if (!m_baseClip) {
        m_painter.setClipping(false);
    }
}

void EmfPlayer::replaceClip(const QPainterPath& clip)
{
    // Qt 6.4's raster engine ignores a clip that replaces one switched off by
    // setClipping(false) unless clipping is switched on again first.
    m_painter.setClipping(true);
    m_painter.setClipPath(clip, Qt::ReplaceClip);
}

void EmfPlayer::replaceClip(const QRegion& clip)
{
    m_painter.setClipping(true);
    m_painter.setClipRegion(clip, Qt::ReplaceClip);
}

void EmfPlayer::fillLogicalRect(const QRectF& logical, const QBrush& brush, QPainter::CompositionMode mode)
{
    if (brush.style() == Qt::NoBrush)
        return;
    const QTransform xf = toDevice();
    QPainterPath area;
    if (auto box = deviceBox(xf, logical))
        area.addRect(*box);
    else
        area = xf.map([&] {
            QPainterPath p;
            p.addRect(logical.normalized());
            return p;
        }());
    m_painter.setWorldTransform(m_base);
    m_painter.setCompositionMode(mode);
    m_painter.setBackgroundMode(m_state.bkMode == BK_OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    m_painter.setBackground(m_state.bkColor);
    m_painter.fillPath(area, brush);
}

}

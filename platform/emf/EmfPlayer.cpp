#include "platform/emf/EmfPlayer.h"

#include "platform/codepage/Cp1250.h"
#include "platform/emf/EmfRecords.h"

#include <algorithm>
#include <cmath>

namespace platform {

using namespace emf;

namespace {

constexpr size_t kMaxSavedStates = 1024;
// A world transform beyond this scale or offset is refused, so that
// composed transforms cannot run off to infinity.
constexpr double kMaxTransformValue = 1e9;

}

EmfPlayer::EmfPlayer(const EmfPicture& picture, QPainter& painter, const QRect& dest)
    : m_picture(picture)
    , m_painter(painter)
    , m_base(painter.worldTransform())
{
    if (painter.hasClipping())
        m_baseClip = painter.clipPath();

    const QSize px = picture.m_devicePixels;
    const QSize mm = picture.m_deviceMillimetres;
    const bool metric = px.width() > 0 && px.height() > 0 && mm.width() > 0 && mm.height() > 0;
    m_pixelsPerMm = metric ? QSizeF(double(px.width()) / mm.width(), double(px.height()) / mm.height())
                           : QSizeF(96 / 25.4, 96 / 25.4);

    // The frame (hundredths of a millimetre) in recording-device pixels,
    // or the bounds where the frame gives nothing to scale by.
    const QRect f = picture.m_frame;
    double left = f.left() * m_pixelsPerMm.width() / 100;
    double top = f.top() * m_pixelsPerMm.height() / 100;
    double right = f.right() * m_pixelsPerMm.width() / 100;
    double bottom = f.bottom() * m_pixelsPerMm.height() / 100;
    if (right == left || bottom == top) {
        const QRect b = picture.m_bounds;
        left = b.left(), top = b.top(), right = b.right(), bottom = b.bottom();
    }
    const double sx = right != left ? dest.width() / (right - left) : 1.0;
    const double sy = bottom != top ? dest.height() / (bottom - top) : 1.0;
    m_playback = QTransform::fromTranslate(-left, -top) * QTransform::fromScale(sx, sy)
        * QTransform::fromTranslate(dest.left(), dest.top());
}

void EmfPlayer::run()
{
    if (m_playback.determinant() == 0)
        return;
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, false);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);

    // The picture's framing was checked when it was made.
    ByteCursor records(m_picture.m_bytes, "EMF record");
    records.skip(m_picture.m_headerSize, "Header");
    while (records.remaining() >= 8) {
        ByteCursor head = records;
        const uint32_t type = head.u32("Type");
        const uint32_t size = head.u32("Size");
        if (type == EMR_EOF || size < 8 || size > records.remaining())
            break;
        const Record rec { type, records.slice(size, "EMF record") };
        ByteCursor r = rec.bytes;
        r.skip(8, "Type");
        try {
            play(rec, r);
        } catch (const CursorError&) {
            // The record holds less than it declares: it is skipped.
        }
    }
    m_painter.restore();
}

void EmfPlayer::play(const Record& rec, ByteCursor& r)
{
    switch (rec.type) {
    case EMR_POLYBEZIER:
    case EMR_POLYGON:
    case EMR_POLYLINE:
    case EMR_POLYBEZIERTO:
    case EMR_POLYLINETO:
    case EMR_POLYBEZIER16:
    case EMR_POLYGON16:
    case EMR_POLYLINE16:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16:
        polyRecord(rec.type, r);
        break;
    case EMR_POLYPOLYLINE: polyPolyRecord(false, false, r); break;
    case EMR_POLYPOLYGON: polyPolyRecord(true, false, r); break;
    case EMR_POLYPOLYLINE16: polyPolyRecord(false, true, r); break;
    case EMR_POLYPOLYGON16: polyPolyRecord(true, true, r); break;
    case EMR_ELLIPSE:
    case EMR_RECTANGLE:
    case EMR_ROUNDRECT:
        boxRecord(rec.type, r);
        break;
    case EMR_MOVETOEX: {
        const double x = r.i32("X");
        m_state.position = QPointF(x, r.i32("Y"));
        m_figureOpen = false;
        break;
    }
    case EMR_LINETO: {
        const double x = r.i32("X");
        lineTo(QPointF(x, r.i32("Y")));
        break;
    }

    case EMR_SETWINDOWEXTEX:
    case EMR_SETVIEWPORTEXTEX: {
        const double cx = r.i32("ExtentX");
        const double cy = r.i32("ExtentY");
        if ((m_state.mapMode == MM_ISOTROPIC || m_state.mapMode == MM_ANISOTROPIC) && cx != 0 && cy != 0)
            (rec.type == EMR_SETWINDOWEXTEX ? m_state.windowExt : m_state.viewportExt) = QSizeF(cx, cy);
        break;
    }
    case EMR_SETWINDOWORGEX:
    case EMR_SETVIEWPORTORGEX: {
        const double x = r.i32("OriginX");
        (rec.type == EMR_SETWINDOWORGEX ? m_state.windowOrg : m_state.viewportOrg) = QPointF(x, r.i32("OriginY"));
        break;
    }
    case EMR_SCALEVIEWPORTEXTEX:
    case EMR_SCALEWINDOWEXTEX: {
        const double xNum = r.i32("XNum"), xDenom = r.i32("XDenom"), yNum = r.i32("YNum"), yDenom = r.i32("YDenom");
        QSizeF& ext = rec.type == EMR_SCALEWINDOWEXTEX ? m_state.windowExt : m_state.viewportExt;
        if ((m_state.mapMode == MM_ISOTROPIC || m_state.mapMode == MM_ANISOTROPIC) && xDenom != 0 && yDenom != 0
            && xNum != 0 && yNum != 0)
            ext = QSizeF(std::trunc(ext.width() * xNum / xDenom), std::trunc(ext.height() * yNum / yDenom));
        if (ext.width() == 0 || ext.height() == 0)
            ext = QSizeF(1, 1);
        break;
    }
    case EMR_SETMAPMODE: setMapMode(r.u32("MapMode")); break;
    case EMR_SETWORLDTRANSFORM: setWorld(r, false); break;
    case EMR_MODIFYWORLDTRANSFORM: setWorld(r, true); break;

    case EMR_SETBKMODE: {
        const uint32_t mode = r.u32("BkMode");
        if (mode == BK_TRANSPARENT || mode == BK_OPAQUE)
            m_state.bkMode = mode;
        break;
    }
    case EMR_SETPOLYFILLMODE: {
        const uint32_t mode = r.u32("PolyFillMode");
        if (mode == ALTERNATE || mode == WINDING)
            m_state.polyFillMode = static_cast<int>(mode);
        break;
    }
    case EMR_SETROP2: {
        const uint32_t rop = r.u32("Rop2");
        if (rop >= R2_BLACK && rop <= R2_WHITE)
            m_state.rop2 = static_cast<int>(rop);
        break;
    }
    case EMR_SETTEXTALIGN: m_state.textAlign = r.u32("TextAlign"); break;
    case EMR_SETTEXTCOLOR: m_state.textColor = toQColor(r.u32("Color")); break;
    case EMR_SETBKCOLOR: m_state.bkColor = toQColor(r.u32("Color")); break;

    case EMR_SAVEDC:
        if (m_saved.size() < kMaxSavedStates)
            m_saved.push_back(m_state);
        break;
    case EMR_RESTOREDC: restoreState(r.i32("SavedDC")); break;

    case EMR_CREATEPEN: createPen(r); break;
    case EMR_EXTCREATEPEN: createExtPen(r); break;
    case EMR_CREATEBRUSHINDIRECT: createBrush(r); break;
    case EMR_EXTCREATEFONTINDIRECTW: createFont(r); break;
    case EMR_SELECTOBJECT: selectObject(r.u32("Handle")); break;
    case EMR_DELETEOBJECT: m_objects.erase(r.u32("Handle")); break;

    case EMR_BEGINPATH:
        m_inPath = true;
        m_figureOpen = false;
        m_path = QPainterPath();
        break;
    case EMR_ENDPATH: m_inPath = false; break;
    case EMR_ABORTPATH:
        m_inPath = false;
        m_path = QPainterPath();
        break;
    case EMR_CLOSEFIGURE:
        if (m_inPath) {
            m_path.closeSubpath();
            m_figureOpen = false;
        }
        break;
    case EMR_FILLPATH:
    case EMR_STROKEPATH:
    case EMR_STROKEANDFILLPATH:
        endPathOp(rec.type);
        break;
    case EMR_SELECTCLIPPATH: selectClipPath(r.u32("Mode")); break;

    case EMR_INTERSECTCLIPRECT: combineClip(deviceRegion(readCorners(r)), RGN_AND); break;
    case EMR_EXCLUDECLIPRECT: combineClip(deviceRegion(readCorners(r)), RGN_DIFF); break;
    case EMR_EXTSELECTCLIPRGN: extSelectClipRegion(r); break;

    case EMR_BITBLT:
    case EMR_STRETCHBLT:
        blitRecord(rec, r);
        break;
    case EMR_STRETCHDIBITS: stretchDibRecord(rec, r); break;
    case EMR_EXTTEXTOUTW: textRecord(rec, r); break;
    default:
        // Records this player does not draw (comments, palettes, arcs, ...)
        // are passed over.
        break;
    }
}

QTransform EmfPlayer::pageTransform() const
{
    double sx = m_state.viewportExt.width() / m_state.windowExt.width();
    double sy = m_state.viewportExt.height() / m_state.windowExt.height();
    if (m_state.mapMode == MM_ISOTROPIC) {
        // The viewport shrinks on one axis so that both scale alike.
        const double m = std::min(std::abs(sx), std::abs(sy));
        sx = std::copysign(m, sx);
        sy = std::copysign(m, sy);
    }
    return QTransform::fromTranslate(-m_state.windowOrg.x(), -m_state.windowOrg.y()) * QTransform::fromScale(sx, sy)
        * QTransform::fromTranslate(m_state.viewportOrg.x(), m_state.viewportOrg.y());
}

QTransform EmfPlayer::toDevice() const
{
    return m_state.world * pageTransform() * m_playback;
}

QPointF EmfPlayer::deviceRounded(const QTransform& xf, QPointF p) const
{
    const QPointF d = xf.map(p);
    return QPointF(clampFar(std::floor(d.x() + 0.5)), clampFar(std::floor(d.y() + 0.5)));
}

std::optional<QRectF> EmfPlayer::deviceBox(const QTransform& xf, const QRectF& logical) const
{
    if (xf.type() > QTransform::TxScale)
        return std::nullopt;
    const QPointF a = deviceRounded(xf, logical.topLeft());
    const QPointF b = deviceRounded(xf, logical.bottomRight());
    return QRectF(a, b).normalized();
}

QRegion EmfPlayer::deviceRegion(const QRectF& logical) const
{
    const QTransform xf = toDevice();
    if (auto box = deviceBox(xf, logical))
        return QRegion(QRect(QPoint(toInt(box->left()), toInt(box->top())),
            QSize(toInt(box->width()), toInt(box->height()))));
    QPolygon corners;
    for (const QPointF& p : { logical.topLeft(), logical.topRight(), logical.bottomRight(), logical.bottomLeft() }) {
        const QPointF d = deviceRounded(xf, p);
        corners << QPoint(toInt(d.x()), toInt(d.y()));
    }
    return QRegion(corners, Qt::OddEvenFill);
}

void EmfPlayer::setMapMode(uint32_t mode)
{
    // Millimetres per logical unit of the fixed modes; their y axis points up.
    double unit = 0;
    switch (mode) {
    case MM_TEXT:
        m_state.windowExt = m_state.viewportExt = QSizeF(1, 1);
        break;
    case MM_LOMETRIC:
    case MM_ISOTROPIC: unit = 0.1; break;
    case MM_HIMETRIC: unit = 0.01; break;
    case MM_LOENGLISH: unit = 0.254; break;
    case MM_HIENGLISH: unit = 0.0254; break;
    case MM_TWIPS: unit = 25.4 / 1440; break;
    case MM_ANISOTROPIC: break; // keeps the extents it finds
    default: return;
    }
    if (unit > 0) {
        m_state.windowExt = QSizeF(1, 1);
        m_state.viewportExt = QSizeF(unit * m_pixelsPerMm.width(), -unit * m_pixelsPerMm.height());
    }
    m_state.mapMode = mode;
}

// Transform record: eM11, eM12, eM21, eM22, eDx, eDy (float32 each), then for
// the modifying record the mode (uint32).
void EmfPlayer::setWorld(ByteCursor& r, bool modify)
{
    double v[6];
    for (double& x : v)
        x = r.f32("Matrix");
    const QTransform given(v[0], v[1], v[2], v[3], v[4], v[5]);
    QTransform next = given;
    if (modify) {
        switch (r.u32("Mode")) {
        case MWT_IDENTITY: next = QTransform(); break;
        case MWT_LEFTMULTIPLY: next = given * m_state.world; break;
        case MWT_RIGHTMULTIPLY: next = m_state.world * given; break;
        case MWT_SET: break;
        default: return;
        }
    }
    for (double x : { next.m11(), next.m12(), next.m21(), next.m22(), next.dx(), next.dy() })
        if (!std::isfinite(x) || std::abs(x) > kMaxTransformValue)
            return;
    m_state.world = next;
}

void EmfPlayer::restoreState(int32_t which)
{
    const int64_t count = static_cast<int64_t>(m_saved.size());
    int64_t keep = which < 0 ? count + which : int64_t(which) - 1;
    if (which == 0 || keep < 0 || keep >= count)
        return;
    m_state = m_saved[keep];
    m_saved.resize(keep);
    applyClip();
}

// Pen record: handle, style, width (x, y as int32; y unused), colour.
void EmfPlayer::createPen(ByteCursor& r)
{
    const uint32_t handle = r.u32("Handle");
    Pen pen;
    pen.style = r.u32("Style");
    pen.width = std::abs(double(r.i32("Width")));
    r.skip(4, "WidthY");
    pen.color = toQColor(r.u32("Color"));
    pen.cosmetic = pen.width == 0;
    // Wide pens made this way draw only solid.
    const uint32_t dash = pen.style & PS_STYLE_MASK;
    if (pen.width > 1 && dash >= DASH_DASH && dash <= DASH_DASHDOTDOT)
        pen.style &= ~PS_STYLE_MASK;
    if (handle != 0 && handle < m_picture.m_handleCount)
        m_objects[handle] = pen;
}

// Extended pen record: handle, bitmap offsets and sizes (4 x uint32), style,
// width, brush style, colour, hatch, entry count, then the dash entries.
void EmfPlayer::createExtPen(ByteCursor& r)
{
    const uint32_t handle = r.u32("Handle");
    r.skip(16, "Bitmap");
    Pen pen;
    pen.style = r.u32("Style");
    const uint32_t width = r.u32("Width");
    const uint32_t brushStyle = r.u32("BrushStyle");
    pen.color = toQColor(r.u32("Color"));
    r.skip(4, "Hatch");
    const uint32_t entries = r.u32("DashCount");
    pen.cosmetic = (pen.style & PS_TYPE_MASK) != PS_GEOMETRIC;
    pen.width = pen.cosmetic ? 0 : width;
    if (brushStyle == BS_NULL)
        pen.style = (pen.style & ~PS_STYLE_MASK) | DASH_NULL;
    if ((pen.style & PS_STYLE_MASK) == DASH_USERSTYLE) {
        // The system takes at most 16 dash entries.
        if (entries > 16 || entries > r.remaining() / 4)
            return;
        for (uint32_t i = 0; i < entries; ++i)
            pen.userDashes.push_back(r.u32("Dash"));
    }
    if (handle != 0 && handle < m_picture.m_handleCount)
        m_objects[handle] = pen;
}

// Brush record: handle, style, colour, hatch (uint32 each).
void EmfPlayer::createBrush(ByteCursor& r)
{
    const uint32_t handle = r.u32("Handle");
    Brush brush;
    brush.style = r.u32("Style");
    brush.color = toQColor(r.u32("Color"));
    brush.hatch = r.u32("Hatch");
    if (handle != 0 && handle < m_picture.m_handleCount)
        m_objects[handle] = brush;
}

// Font record: handle, then the logical font: height, width, escapement,
// orientation, weight (int32 each), italic, underline, strike-out, charset,
// three precision bytes, pitch and family (uint8 each), face name (32 UTF-16
// units, NUL-terminated).
void EmfPlayer::createFont(ByteCursor& r)
{
    const uint32_t handle = r.u32("Handle");
    Font font;
    LogFont& f = font.logical;
    f.height = r.i32("Height");
    f.width = r.i32("Width");
    f.escapement = r.i32("Escapement");
    r.skip(4, "Orientation");
    f.weight = r.i32("Weight");
    f.italic = r.u8("Italic") != 0;
    f.underline = r.u8("Underline") != 0;
    f.strikeOut = r.u8("StrikeOut") != 0;
    r.skip(4, "CharSet");
    font.pitchAndFamily = r.u8("PitchAndFamily");
    QString face;
    for (int i = 0; i < 32; ++i) {
        const char16_t c = r.u16("FaceName");
        if (c == 0)
            break;
        face.append(QChar(c));
    }
    f.faceName = toCp1250(face);
    if (handle != 0 && handle < m_picture.m_handleCount)
        m_objects[handle] = font;
}

void EmfPlayer::selectObject(uint32_t handle)
{
    if (handle & kStockObject) {
        auto solid = [](uint32_t rgb) { return Brush { BS_SOLID, toQColor(rgb), 0 }; };
        switch (handle & ~kStockObject) {
        case WHITE_BRUSH: m_state.brush = solid(0xFFFFFF); break;
        case LTGRAY_BRUSH: m_state.brush = solid(0xC0C0C0); break;
        case GRAY_BRUSH: m_state.brush = solid(0x808080); break;
        case DKGRAY_BRUSH: m_state.brush = solid(0x404040); break;
        case BLACK_BRUSH: m_state.brush = solid(0); break;
        case NULL_BRUSH: m_state.brush = Brush { BS_NULL, Qt::black, 0 }; break;
        case WHITE_PEN: m_state.pen = Pen { DASH_SOLID, 0, true, Qt::white, {} }; break;
        case BLACK_PEN: m_state.pen = Pen {}; break;
        case NULL_PEN: m_state.pen = Pen { DASH_NULL, 0, true, Qt::black, {} }; break;
        case OEM_FIXED_FONT:
        case ANSI_FIXED_FONT:
        case SYSTEM_FIXED_FONT:
            m_state.font = Font { LogFont { 16, 0, 0, 400, false, false, false, {} }, 0x31 };
            break;
        case ANSI_VAR_FONT:
        case DEFAULT_GUI_FONT:
            m_state.font = Font { LogFont { -11, 0, 0, 400, false, false, false, {} }, 0x22 };
            break;
        case SYSTEM_FONT:
        case DEVICE_DEFAULT_FONT:
            m_state.font = Font { LogFont { 16, 0, 0, 700, false, false, false, {} }, 0x22 };
            break;
        default: break;
        }
        return;
    }
    auto it = m_objects.find(handle);
    if (it == m_objects.end())
        return;
    if (auto* pen = std::get_if<Pen>(&it->second))
        m_state.pen = *pen;
    else if (auto* brush = std::get_if<Brush>(&it->second))
        m_state.brush = *brush;
    else if (auto* font = std::get_if<Font>(&it->second))
        m_state.font = *font;
}

}

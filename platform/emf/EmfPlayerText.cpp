#include "platform/emf/EmfPlayer.h"

#include "platform/canvas/FontMatch.h"
#include "platform/emf/EmfRecords.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

using namespace emf;

// Text record: bounds, graphics mode (uint32), x and y scale (float32), then
// the text block: reference point (2 x int32), character count, string
// offset, options (uint32), clip/opaque rectangle (4 x int32), advances
// offset (uint32). The string is UTF-16; advances are int32 per character
// (pairs with vertical advances under ETO_PDY). Offsets count from the
// record's start.
void EmfPlayer::textRecord(const Record& rec, ByteCursor& r)
{
    r.skip(16 + 12, "Bounds");
    const double refX = r.i32("ReferenceX");
    const QPointF reference(refX, r.i32("ReferenceY"));
    const uint32_t count = r.u32("CharCount");
    const uint32_t offString = r.u32("OffString");
    const uint32_t options = r.u32("Options");
    const QRectF box = readCorners(r);
    const uint32_t offDx = r.u32("OffDx");
    // FIXME: glyph indices name glyphs of the recording machine's font, which
    // the face found here does not share; such text is left out.
    if (options & ETO_GLYPH_INDEX)
        return;
    const size_t size = rec.bytes.size();
    if (count > 0 && (offString > size || count > (size - offString) / 2))
        return;
    QString text(static_cast<qsizetype>(count), Qt::Uninitialized);
    if (count > 0) {
        ByteCursor chars = rec.bytes.sliceAt(offString, 2 * size_t { count }, "text", "OffString");
        for (uint32_t i = 0; i < count; ++i)
            text[i] = QChar(chars.u16("Char"));
    }
    std::vector<double> advances;
    const size_t step = (options & ETO_PDY) ? 8 : 4;
    if (count > 0 && offDx != 0 && offDx <= size && count <= (size - offDx) / step) {
        ByteCursor dx = rec.bytes.sliceAt(offDx, count * step, "advances", "OffDx");
        advances.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            advances.push_back(dx.i32("Dx"));
            dx.skip(step - 4, "Dy");
        }
    }

    if ((options & ETO_OPAQUE) && !m_inPath)
        fillLogicalRect(box, QBrush(m_state.bkColor), QPainter::CompositionMode_SourceOver);
    if (count == 0)
        return;

    const QTransform xf = toDevice();
    // The baseline turns counter-clockwise on the screen by the escapement,
    // whichever way the page's y axis runs; the text stays upright.
    const double angle = m_state.font.logical.escapement / 10.0 * std::numbers::pi / 180.0;
    const bool yDown = xf.determinant() >= 0;
    const QPointF along(std::cos(angle), yDown ? -std::sin(angle) : std::sin(angle));
    const QPointF across(-along.y(), along.x());
    const QPointF origin = xf.map(QPointF(0, 0));
    const QPointF alongDevice = xf.map(along) - origin;
    const double hScale = std::hypot(alongDevice.x(), alongDevice.y());
    const QPointF acrossDevice = xf.map(across) - origin;
    const double vScale = std::hypot(acrossDevice.x(), acrossDevice.y());
    if (!(hScale > 0 && vScale > 0 && hScale < kFar && vScale < kFar))
        return;

    // The font is matched at its size on the device: heights scale with the
    // page's vertical scale, widths with the scale along the baseline.
    const Font& f = m_state.font;
    LogFont device = f.logical;
    const double height = (f.logical.height == 0 ? -12.0 : double(f.logical.height)) * vScale;
    if (std::abs(height) < 0.5)
        return;
    const double limit = 4.0 * kMaxFontPixels;
    device.height = static_cast<int>(std::copysign(std::clamp(std::round(std::abs(height)), 1.0, limit), height));
    if (f.logical.width != 0)
        device.width = static_cast<int>(std::clamp(std::round(std::abs(f.logical.width * hScale)), 1.0, limit));
    if (device.faceName.empty()) {
        // An unnamed face is picked by its pitch and family.
        const uint8_t family = f.pitchAndFamily & 0xF0;
        if ((f.pitchAndFamily & 0x03) == 1 || family == 0x30)
            device.faceName = "monospace";
        else if (family == 0x10)
            device.faceName = "serif";
    }
    const MatchedFont matched = matchFont(device);
    const QFont& font = matched.font;
    // A glyph is never drawn wider than the widest font matched: a page far
    // wider than high would otherwise ask for a glyph image of gigabytes.
    const double stretch = f.logical.width != 0 ? matched.scaleX : std::min(hScale / vScale, limit / std::abs(device.height));

    std::vector<double> positions; // device pixels along the baseline
    double total = 0;
    if (!advances.empty()) {
        for (double a : advances) {
            positions.push_back(total);
            total = clampFar(total + a * hScale);
        }
    } else {
        total = QFontMetricsF(font).horizontalAdvance(text) * stretch;
    }
    const uint32_t align = m_state.textAlign;
    const uint32_t horizontal = align & TA_CENTER;
    const uint32_t vertical = align & TA_BASELINE;
    const double start = horizontal == TA_CENTER ? -total / 2 : horizontal == TA_RIGHT ? -total : 0;
    const double baseline = vertical == TA_BASELINE ? 0 : vertical == TA_BOTTOM ? -matched.descent : matched.ascent;

    const QPointF at = (align & TA_UPDATECP) ? m_state.position : reference;
    const QPointF o = xf.map(at);
    if (!std::isfinite(o.x()) || !std::isfinite(o.y()) || std::abs(o.x()) > kFar || std::abs(o.y()) > kFar)
        return;
    const QPointF u = alongDevice / hScale;
    const QPointF down(-u.y(), u.x());
    const QTransform frame(u.x(), u.y(), down.x(), down.y(), std::floor(o.x() + 0.5), std::floor(o.y() + 0.5));

    if (align & TA_UPDATECP) {
        const double moved = horizontal == TA_CENTER ? 0 : horizontal == TA_RIGHT ? -total : total;
        m_state.position = at + along * (moved / hScale);
    }

    // Pieces: the whole string at once, or each character at its advance.
    struct Piece {
        QString text;
        double x;
    };
    std::vector<Piece> pieces;
    if (positions.empty()) {
        pieces.push_back({ text, start });
    } else {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
            pieces.push_back({ text.mid(i, pair ? 2 : 1), start + positions[size_t(i)] });
            if (pair)
                ++i;
        }
    }

    if (m_inPath) {
        for (const Piece& piece : pieces) {
            QPainterPath glyphs;
            glyphs.addText(QPointF(0, 0), font, piece.text);
            const QTransform place
                = QTransform::fromScale(stretch, 1) * QTransform::fromTranslate(piece.x, baseline) * frame;
            m_path.addPath(place.map(glyphs));
        }
        m_figureOpen = false;
        return;
    }

    if (options & ETO_CLIPPED) {
        m_painter.setWorldTransform(m_base);
        if (m_painter.hasClipping())
            m_painter.setClipRegion(deviceRegion(box), Qt::IntersectClip);
        else
            replaceClip(deviceRegion(box));
    }
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter.setBackgroundMode(Qt::TransparentMode);
    if (m_state.bkMode == BK_OPAQUE) {
        m_painter.setWorldTransform(frame * m_base);
        m_painter.fillRect(QRectF(std::min(start, start + total), baseline - matched.ascent, std::abs(total),
                               matched.ascent + matched.descent),
            m_state.bkColor);
    }
    // A glyph larger than the device cannot show whole there, yet the glyph
    // cache would hold its whole image (gigabytes for a huge font stretched
    // wide): such text is filled from its outlines, which cost only what
    // shows.
    const double em = matched.ascent + matched.descent;
    const QRectF glyphBox = (QTransform::fromScale(stretch, 1) * frame * m_base).mapRect(QRectF(0, 0, em, em));
    const QPaintDevice* target = m_painter.device();
    const bool outlines = target && (glyphBox.width() > target->width() || glyphBox.height() > target->height());
    m_painter.setFont(font);
    m_painter.setPen(outlines ? QPen(Qt::NoPen) : QPen(m_state.textColor));
    m_painter.setBrush(outlines ? QBrush(m_state.textColor) : QBrush(Qt::NoBrush));
    for (const Piece& piece : pieces) {
        m_painter.setWorldTransform(
            QTransform::fromScale(stretch, 1) * QTransform::fromTranslate(piece.x, baseline) * frame * m_base);
        if (outlines) {
            QPainterPath glyphs;
            glyphs.addText(QPointF(0, 0), font, piece.text);
            m_painter.drawPath(glyphs);
        } else {
            m_painter.drawText(QPointF(0, 0), piece.text);
        }
    }
    if (options & ETO_CLIPPED)
        applyClip();
}

}

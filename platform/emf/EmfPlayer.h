#pragma once
// Plays the records of one picture onto a painter: the drawing state (objects,
// modes, transforms, clip, path) that the records change and the drawing they
// ask for. One player per play; the picture and painter are borrowed.
//
// Coordinates: records give logical units; the world transform, the page
// transform (map mode, window and viewport) and the playback transform (the
// picture's frame onto the destination) take them to the painter's own
// coordinates, called device coordinates here. Paths and the clip are kept in
// device coordinates, as the system keeps them.

#include "platform/canvas/Canvas.h"
#include "platform/emf/EmfPicture.h"
#include "platform/emf/EmfRecords.h"
#include "platform/stream/ByteCursor.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

namespace platform {

namespace emf {

// Device coordinates further out than this are pulled in: nothing there can
// be seen, and the rasteriser stays well inside its number range.
constexpr double kFar = 1 << 24;

inline double clampFar(double v)
{
    return std::isfinite(v) ? std::clamp(v, -kFar, kFar) : 0.0;
}

// Nearest whole device pixel, within reach.
inline int toInt(double v)
{
    return static_cast<int>(clampFar(std::floor(v + 0.5)));
}

// Two corners (left, top, right, bottom as int32) as a rectangle that may be
// inverted; its width is right minus left.
inline QRectF readCorners(ByteCursor& r)
{
    const double left = r.i32("Left");
    const double top = r.i32("Top");
    const double right = r.i32("Right");
    const double bottom = r.i32("Bottom");
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

}

class EmfPlayer {
public:
    EmfPlayer(const EmfPicture& picture, QPainter& painter, const QRect& dest);
    void run();

private:
    struct Pen {
        uint32_t style = 0;
        double width = 0; // logical units; 0 is one pixel whatever the transform
        bool cosmetic = true;
        QColor color = Qt::black;
        std::vector<qreal> userDashes; // logical units
    };
    struct Brush {
        uint32_t style = 0;
        QColor color = Qt::white;
        uint32_t hatch = 0;
    };
    struct Font {
        LogFont logical;            // sizes in logical units
        uint8_t pitchAndFamily = 0; // picks a generic face when none is named
    };
    using Object = std::variant<Pen, Brush, Font>;

    struct State {
        Pen pen;
        Brush brush;
        Font font { LogFont { 16, 0, 0, 700, false, false, false, {} }, 0x22 }; // the system font
        int rop2 = R2_COPYPEN;
        int polyFillMode = ALTERNATE;
        uint32_t bkMode = emf::BK_OPAQUE;
        uint32_t textAlign = 0;
        QColor textColor = Qt::black;
        QColor bkColor = Qt::white;
        uint32_t mapMode = emf::MM_TEXT;
        QPointF windowOrg, viewportOrg;
        QSizeF windowExt { 1, 1 }, viewportExt { 1, 1 };
        QTransform world;
        std::optional<QRegion> clip; // device coordinates; none = unclipped
        QPointF position;            // current position, logical
    };

    struct Record {
        uint32_t type;
        ByteCursor bytes; // the whole record, type and size included; offsets count from its start
    };

    void play(const Record& rec, ByteCursor& r);

    // Transforms.
    QTransform pageTransform() const;
    QTransform toDevice() const;
    QPointF deviceRounded(const QTransform& xf, QPointF p) const;
    std::optional<QRectF> deviceBox(const QTransform& xf, const QRectF& logical) const;
    QRegion deviceRegion(const QRectF& logical) const;

    // Objects and modes.
    void createPen(ByteCursor& r);
    void createExtPen(ByteCursor& r);
    void createBrush(ByteCursor& r);
    void createFont(ByteCursor& r);
    void selectObject(uint32_t handle);
    void setMapMode(uint32_t mode);
    void setWorld(ByteCursor& r, bool modify);
    void restoreState(int32_t which);

    // Drawing.
    QPen qtPen(const QTransform& xf) const;
    QBrush qtBrush() const;
    bool prepareRop(QColor& penColor, QColor& brushColor, QPainter::CompositionMode& mode) const;
    void drawDevicePath(QPainterPath path, bool fill, bool stroke);
    void polyRecord(uint32_t type, ByteCursor& r);
    void polyPolyRecord(bool closed, bool small, ByteCursor& r);
    void addFigure(const std::vector<QPointF>& devicePoints, bool bezier, bool closed, bool fromCurrent);
    void lineTo(QPointF logical);
    void boxRecord(uint32_t type, ByteCursor& r);
    void endPathOp(uint32_t type);
    void selectClipPath(uint32_t mode);
    void combineClip(const QRegion& region, uint32_t mode);
    void extSelectClipRegion(ByteCursor& r);
    void applyClip();
    void replaceClip(const QPainterPath& clip);
    void replaceClip(const QRegion& clip);
    void blitRecord(const Record& rec, ByteCursor& r);
    void stretchDibRecord(const Record& rec, ByteCursor& r);
    void drawImage(const QImage& image, const QRectF& logicalDest, uint32_t rop, int64_t sx, int64_t sy, int64_t sw,
        int64_t sh);
    void fillLogicalRect(const QRectF& logical, const QBrush& brush, QPainter::CompositionMode mode);
    void textRecord(const Record& rec, ByteCursor& r);

    const EmfPicture& m_picture;
    QPainter& m_painter;
    QTransform m_base;       // the painter's transform when play began
    QTransform m_playback;   // recording device pixels -> device coordinates
    QSizeF m_pixelsPerMm;
    std::optional<QPainterPath> m_baseClip;

    State m_state;
    std::vector<State> m_saved;
    std::unordered_map<uint32_t, Object> m_objects;

    bool m_inPath = false;     // between begin and end of a path
    bool m_figureOpen = false; // the path's last figure may be continued
    QPointF m_figureEnd;       // device end of the open figure
    QPainterPath m_path;       // device coordinates
};

}

#pragma once
// A GDI-like drawing surface over QPainter on a QImage: the pen, brush, font,
// raster operation and fill-mode state that the shape drawing code sets
// before each call, polygons, polylines and Bezier curves, paths that turn
// into regions, and rotated text. Antialiasing is always off (displays
// anti-alias by drawing large and reducing the whole frame).
//
// Colours are stored colour words: low byte red, then green, then blue; the
// high byte is ignored here. Coordinates are pixels, y down; a point names the
// pixel it lies on. A pen of width 0 or 1 draws one pixel wide, with the dash
// styles; an open line leaves out its right (or lower) end pixel, and joined
// lines meet without drawing a corner twice. Wider pens are solid with round
// ends and joins (as GDI makes them), so their dash styles draw solid.
// In the opaque background mode the gaps of a dashed pen take the background
// colour. The raster operation applies to pens and brushes; text, fillRect
// and setPixel always copy, stretchBlt has its own operations.
//
// One thread at a time; the image is not owned and must outlive the canvas.
// From its first drawing call the canvas keeps a painter open on the image
// until release() or image(): whoever replaces, resizes or frees the image,
// or paints it with a painter of its own, releases the canvas first (a
// composer releases its canvases at the end of every frame). Reading and
// writing the image's pixels meanwhile is fine: the painter draws at once.
// Raster operations need 32-bit pixels, so the canvas converts an image in
// any other format to Format_RGB32 (Format_ARGB32 to its premultiplied form)
// when it is made. Pixels a raster operation writes are opaque.

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform {

using ColorRef = uint32_t;

// Widths beyond this draw at it: nothing wider fits in a picture, and huge
// widths would only cost time.
constexpr int kMaxPenWidth = 32767;

enum PenStyle : int {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6,
};

// Binary raster operations of pens and brushes (the GDI numbering).
enum Rop2 : int {
    R2_BLACK = 1,
    R2_NOTMERGEPEN = 2,
    R2_MASKNOTPEN = 3,
    R2_NOTCOPYPEN = 4,
    R2_MASKPENNOT = 5,
    R2_NOT = 6,
    R2_XORPEN = 7,
    R2_NOTMASKPEN = 8,
    R2_MASKPEN = 9,
    R2_NOTXORPEN = 10,
    R2_NOP = 11,
    R2_MERGENOTPEN = 12,
    R2_COPYPEN = 13,
    R2_MERGEPENNOT = 14,
    R2_MERGEPEN = 15,
    R2_WHITE = 16,
};

enum PolyFillMode : int {
    ALTERNATE = 1,
    WINDING = 2,
};

// Text alignment bits as GDI numbers them.
enum TextAlign : unsigned {
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
};

// Raster operations for picture copies: S the source, D the destination,
// P the brush colour.
enum BlitRop : uint32_t {
    SRCCOPY = 0x00CC0020,    // S
    SRCPAINT = 0x00EE0086,   // S | D
    SRCAND = 0x008800C6,     // S & D
    SRCINVERT = 0x00660046,  // S ^ D
    MERGECOPY = 0x00C000CA,  // P & S
    MERGEPAINT = 0x00BB0226, // ~S | D
    NOTSRCCOPY = 0x00330008, // ~S
    DSTINVERT = 0x00550009,  // ~D
    PATPAINT = 0x00FB0A09,   // P | ~S | D
    PATCOPY = 0x00F00021,    // P
    PATINVERT = 0x005A0049,  // P ^ D
};

// An unknown style draws solid; a negative width counts as its size.
struct LogPen {
    int style = PS_SOLID;
    int width = 0;
    ColorRef color = 0;
};

struct LogBrush {
    bool hollow = false;
    ColorRef color = 0x00FFFFFF;
};

// Matched to an installed face as platform/canvas/FontMatch.h describes.
struct LogFont {
    int height = 0;       // cell height in pixels; negative = em height; 0 = default
    int width = 0;        // average character width; 0 = natural
    int escapement = 0;   // tenths of a degree, counter-clockwise
    int weight = 400;     // 700 bold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::string faceName; // Windows-1250 bytes, e.g. "Arial"
};

QColor toQColor(ColorRef c);
ColorRef fromQColor(const QColor& c);

// Sees each fill and stroke that a canvas draws, with the painter call it
// drew it by: the display benchmark draws the same shapes again with a plain
// painter and with another library, to set its figures beside them. A
// recorder changes nothing of how the canvas draws.
class CanvasRecorder {
public:
    // A polygon (closed) or polyline drawn straight from its points, filled
    // with brush by rule and outlined with pen; either may be nullptr.
    virtual void polygon(const QImage& target, std::span<const QPointF> points, bool closed, const QBrush* brush, const QPen* pen,
                         Qt::FillRule rule, QPainter::CompositionMode mode, const QRegion* clip) = 0;
    virtual void fill(const QImage& target, const QPainterPath& area, const QColor& color, QPainter::CompositionMode mode,
                      const QRegion* clip) = 0;
    virtual void stroke(const QImage& target, const QPainterPath& outline, const QPen& pen, QPainter::CompositionMode mode,
                        const QRegion* clip) = 0;

protected:
    ~CanvasRecorder() = default;
};

// A new canvas holds a black one-pixel pen, a white brush, the copy raster
// operation, the alternate fill mode, an opaque white background, black text
// aligned left and top, no clip and no path.
class Canvas {
public:
    explicit Canvas(QImage* image);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Releases the canvas first, so that the caller may paint the image.
    QImage* image() const;
    // Ends the painter the canvas keeps open on its image; the next drawing
    // call opens one again. The drawing state stays.
    void release();
    // Who sees what this canvas fills and strokes (not owned); nullptr for
    // none.
    void setRecorder(CanvasRecorder* recorder);
    // A rectangle that holds every pixel the canvas drew on since the last
    // call (the whole image once image() handed it out), and starts anew:
    // a composer restores only that much of a picture.
    QRect takeTouched();

    const LogPen& pen() const;
    void setPen(const LogPen& pen);
    const LogBrush& brush() const;
    void setBrush(const LogBrush& brush);
    const LogFont& font() const;
    void setFont(const LogFont& font);
    int rop2() const;
    // A value outside R2_BLACK..R2_WHITE is refused and the old one stays.
    void setRop2(int rop);
    int polyFillMode() const;
    // A value other than ALTERNATE or WINDING is refused.
    void setPolyFillMode(int mode);
    bool transparentBackground() const;
    void setTransparentBackground(bool transparent);
    ColorRef backgroundColor() const;
    void setBackgroundColor(ColorRef c);
    ColorRef textColor() const;
    void setTextColor(ColorRef c);
    unsigned textAlign() const;
    void setTextAlign(unsigned align);

    // Save and restore every piece of state above plus the clip and the
    // current position. Restoring with nothing saved changes nothing.
    void saveState();
    void restoreState();

    // nullptr clears the clip.
    void setClipRegion(const QRegion* region);

    void moveTo(int x, int y);
    void lineTo(int x, int y);
    QPoint currentPosition() const;
    // Neither moves the current position.
    void polyline(const QPoint* points, int count);
    // Filled with the brush by the fill mode, outlined with the pen.
    void polygon(const QPoint* points, int count);
    // A start point and three points per segment; other counts draw nothing.
    void polyBezier(const QPoint* points, int count);
    // Fills the figure polyBezier draws, closed by a straight line, with the
    // brush by the fill mode and without an outline: a path of the figure
    // filled, and like that it ends whatever path there was.
    void fillPolyBezier(const QPoint* points, int count);
    // Right and bottom edges excluded, as GDI draws them: the pen covers
    // left..right-1, the brush the inside, and without a pen the figure is
    // one pixel smaller. An inside-frame pen wider than one pixel stays
    // within the rectangle.
    void rectangle(int left, int top, int right, int bottom);
    void ellipse(int left, int top, int right, int bottom);
    // A rectangle as above whose corners are quarters of an ellipse of
    // cornerWidth by cornerHeight (clamped to the rectangle).
    void roundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
    void fillRect(const QRect& rect, ColorRef color);
    void setPixel(int x, int y, ColorRef color);
    // 0xFFFFFFFF outside the image.
    ColorRef pixel(int x, int y) const;

    // Draws Windows-1250 text at (x, y) by textAlign, with the current font,
    // text colour and background mode. The reference point is on the
    // escapement's rotated baseline; the text is stretched horizontally when
    // the font asks for an average character width.
    void textOut(int x, int y, const std::string& text);
    // Width along the baseline and cell height, before rotation.
    QSize textExtent(const std::string& text) const;

    // While a path is open the drawing calls above add their figures to it
    // and draw nothing (text adds its glyph outlines). The calls below act on
    // a path ended by endPath; fill, stroke and region use it up.
    void beginPath();
    void endPath();
    void abortPath();
    void fillPath();
    void strokePath();
    void strokeAndFillPath();
    // Replaces the path by the outline a stroke with the current pen would
    // cover; a pen of one pixel or none leaves the path as it is.
    void widenPath();
    // The region of the path (by the fill mode, figures closed), limited to
    // the image's rectangle; empty when no path is ready.
    QRegion pathToRegion();

    // Copies src's rectangle into dest, stretched (nearest pixel; opposite
    // signs of the two widths or heights mirror), with a picture raster
    // operation (an unknown one draws nothing). Source pixels outside src
    // leave the destination as it is.
    void stretchBlt(const QRect& dest, const QImage& src, const QRect& srcRect, uint32_t rop);

private:
    struct State;
    std::unique_ptr<State> m;
};

}

#pragma once
// The drawing primitives through which every vector shape reaches a canvas:
// an outline path drawn with an outer and an inner pen, the region of a path
// for hit tests, and stretched, rotated text. They read the drawing state
// they are given (PenStyle, RopMode, OutlineXor, OutlineColor: DrawState.h),
// the view's, which the shapes set before they draw.

#include "engine/core/geometry/DrawState.h"
#include "engine/core/geometry/Types.h"
#include "platform/canvas/Canvas.h"

#include <QRegion>

#include <cstdint>
#include <span>
#include <string>

namespace engine {

// Shape widths beyond this draw at it, so that the doubled outer pen and the
// widened hit region stay within what a pen can be.
constexpr int32_t kMaxShapeWidth = (platform::kMaxPenWidth - 6) / 2;

// Draws the first count points (at most points.size()) as a closed polygon
// (three points or more), an open polyline or a Bezier curve (a start point
// and three points per segment). Flags: 1 Bezier, 4 open (never filled),
// 8 single pen, 0x10 no outline. Normally an outer pen of twice the width in
// the line colour is drawn with an inner pen of 4/7 of it in the fill colour
// over it; flag 8 gives one pen of the width, flag 0x10 no pen at all. The
// high bytes of the colours are weights: a fill colour of weight 0 selects no
// brush, so a closed figure takes the brush the canvas holds, and a closed
// curve is outlined only when the line colour has weight (or neither has).
// In rubber-band mode only a one-pixel XOR polyline of the points is drawn in
// OutlineColor. In region mode nothing is drawn and the region of the path is
// returned, widened by width + 6 for open figures; otherwise the result is
// empty. The canvas keeps the raster operation and the winding fill mode that
// this sets.
QRegion DrawShapePath(platform::Canvas& dc, const TDrawState& state, std::span<const TPoint> points, int32_t count, TColor lineColor,
                      TColor fillColor, int32_t width, int32_t flags, bool regionMode);

// The region of the closed path through the first count points; empty when
// count < 3.
QRegion PathToRgn(platform::Canvas& dc, std::span<const TPoint> points, int32_t count, bool bezier);

// Draws text centred on (x, y) on its baseline, stretched to about
// 2 * halfWidth and rotated counter-clockwise by angle degrees. fontStyle bits:
// 1 bold, 2 italic, 4 underline, 8 strike-out. In region mode the text is
// drawn in a marker colour and the region of its outline returned; in
// rubber-band mode its outline is also stroked with the line pen (unless
// shapeFlags has 0x10). Nothing happens for an empty text or a zero
// height or half width.
QRegion DrawTextShape(platform::Canvas& dc, const TDrawState& state, int32_t x, int32_t y, int32_t halfWidth, int32_t height, int32_t angle,
                      TColor lineColor, TColor textColor, int32_t lineWidth, const std::string& text,
                      const std::string& fontName, uint8_t fontStyle, int32_t shapeFlags, bool regionMode);

}

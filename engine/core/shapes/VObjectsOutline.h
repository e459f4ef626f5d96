#pragma once
// Outline geometry of the vector shapes: the screen points that the ellipse,
// half ellipse and star shapes hand to the path drawing. Pure functions of
// the shape's three screen points (centre C, first control A, second control
// B) and its style bytes; the outline vector is resized to what the shape
// needs (its capacity is kept, so redrawing a shape allocates nothing).

#include "engine/core/geometry/Types.h"

#include <cstdint>
#include <vector>

namespace engine {

// Coordinates the shapes compute with are kept within this range, so that
// mirrored points, box corners and Bezier control points of points far off
// the surface stay well inside 32 bits.
inline constexpr int32_t kShapeCoordLimit = 1 << 26;

TPoint ClampShapePoint(TPoint p);
// 2c - p: p mirrored through c.
TPoint MirrorPoint(TPoint c, TPoint p);

// Where the Bezier control points of an ellipse sit between an end point and
// the box corner: 0.55 + s|s| / 4000 for the signed roundness byte s.
double EllipseTension(uint8_t roundness);

// Four cubic arcs through A, B, A', B' and back to A (13 points), or with
// half set the first two arcs only, from A over B to A' (7 points).
void EllipseOutline(TPoint c, TPoint a, TPoint b, double t, bool half, std::vector<TPoint>& out);

struct StarStyle {
    uint8_t Depth = 0;  // inner radius = outer * 20 / (Depth + 20); 0 = no valleys
    uint8_t Sweep = 0;  // in units of 6 degrees; 60 is a full circle
    uint8_t Rays = 0;   // at least 2 are drawn
    uint8_t Round = 0;  // bevel or curve of the tips
};

enum class StarKind {
    Pointed,  // straight rays, bevelled when Round > 0
    Rounded,  // Bezier rays, tips and valleys on the two ellipses
    Screw,    // Bezier saw teeth
};

// Writes the star outline (the N + 1 points drawn, then the unused point N)
// and returns the number of points drawn. A sweep between 0 and 360 degrees
// gives a sector that starts and ends at C.
int32_t StarOutline(StarKind kind, TPoint c, TPoint a, TPoint b, const StarStyle& style, std::vector<TPoint>& out);

}

#pragma once
// Small integer and floating-point geometry used throughout the scene model,
// and the sine table in tenths of a degree. Angles are degrees unless a
// routine says radians or tenths.

#include "engine/core/geometry/Types.h"

#include <array>
#include <cstdint>
#include <numbers>

namespace engine {

// a * b / c with a 64-bit intermediate, truncated toward zero. A zero divisor
// gives 0 and a quotient outside 32 bits saturates.
int32_t MulDiv64(int32_t a, int32_t b, int32_t c);

void ExtendBounds(TRect& r, TPoint p);
TRect OrderRect(const TRect& src);
void SwapInts(int32_t& a, int32_t& b);
TPoint LerpPoint(TPoint a, TPoint b, double t);
// The parallelogram centred at c whose half-axes end at p1 and p2:
// c+u+v, c-u+v, c-u-v, c+u-v with u = p1-c, v = p2-c.
std::array<TPoint, 4> BoxCorners(TPoint c, TPoint p1, TPoint p2);
// Rotates (x, y) about (cx, cy) by angle radians and scales it.
void RotatePoint(double& x, double& y, double angle, double cx, double cy, double scale);
double PointDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
double PointDistanceF(double x1, double y1, double x2, double y2);
// Signed distance of (px, py) from the line through (x1, y1) and (x2, y2).
double LineDistance(int32_t px, int32_t py, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Inline: every bone placed turns its angle twice.
inline double DegToRad(double x) { return x * std::numbers::pi / 180.0; }
double RadToDeg(double x);
// Angle a in [0, 360) with (dx, dy) = r * (-sin a, cos a), r > 0: the bone
// angle convention.
double VectorAngle(double dx, double dy);

// Entry i = Round(sin(i / 10 degrees) * 32767), i = 0 .. 3600.
extern const std::array<int32_t, 3601>& SinTable;
int32_t SinTenths(int32_t tenths);
int32_t CosTenths(int32_t tenths);

}

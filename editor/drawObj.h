#pragma once
// The designer's world/screen mapping with grid snapping. Plain arithmetic,
// no widget: screen = nearest integer of (world - origin) * Scale, world =
// screen / Scale + origin, and a world value snaps to the grid of GridPt
// units when it lies within 5 screen pixels of a grid line.

#include "engine/core/geometry/Types.h"

struct TWorldPoint {
    double X = 0.0;
    double Y = 0.0;
    friend bool operator==(const TWorldPoint&, const TWorldPoint&) = default;
};

class TScr {
public:
    double Scale = 1.0;
    double OriginX = 0.0;
    double OriginY = 0.0;
    double GridLn = 64.0;
    // The snapping grid, in world units.
    double GridPt = 16.0;

    int32_t ToScreenX(double v) const;
    int32_t ToScreenY(double v) const;
    // A Scale of 0 maps every world value to screen 0; back from the screen
    // it gives the origin instead of dividing by zero.
    double ToWorldX(int32_t v) const;
    double ToWorldY(int32_t v) const;
    engine::TPoint ToScreenPoint(const TWorldPoint& p) const;
    TWorldPoint ToWorldPoint(const engine::TPoint& p) const;

    // The signed distance of v from the grid line nearest to it, in
    // (-GridPt / 2, GridPt / 2] for v >= 0; 0 when GridPt is 0 (no grid).
    double GridOffset(double v) const;
    // v on the grid line when it lies within 5 screen pixels of one and the
    // grid is wider than 4 units; otherwise v unchanged.
    double Snap(double v) const;
    int32_t SnapScreenX(int32_t sx) const;
    int32_t SnapScreenY(int32_t sy) const;
};

#include "editor/drawObj.h"

#include "platform/arith/Arith.h"

#include <cmath>

int32_t TScr::ToScreenX(double v) const { return platform::Round((v - OriginX) * Scale); }

int32_t TScr::ToScreenY(double v) const { return platform::Round((v - OriginY) * Scale); }

double TScr::ToWorldX(int32_t v) const { return Scale == 0.0 ? OriginX : v / Scale + OriginX; }

double TScr::ToWorldY(int32_t v) const { return Scale == 0.0 ? OriginY : v / Scale + OriginY; }

engine::TPoint TScr::ToScreenPoint(const TWorldPoint& p) const { return { ToScreenX(p.X), ToScreenY(p.Y) }; }

TWorldPoint TScr::ToWorldPoint(const engine::TPoint& p) const { return { ToWorldX(p.X), ToWorldY(p.Y) }; }

double TScr::GridOffset(double v) const
{
    if (GridPt == 0.0)
        return 0.0;
    const double cells = (v + GridPt / 2) / GridPt;
    // The fractional part keeps the sign of its argument.
    return (cells - std::trunc(cells)) * GridPt - GridPt / 2;
}

double TScr::Snap(double v) const
{
    if (!(GridPt > 4) || !(std::fabs(GridOffset(v) * Scale) < 5))
        return v;
    // GridPt > 4 rounds to at least 4: the division has a divisor.
    const int64_t cell = platform::Round64(v + GridPt / 2) / platform::Round64(GridPt);
    return static_cast<double>(cell) * GridPt;
}

int32_t TScr::SnapScreenX(int32_t sx) const { return ToScreenX(Snap(ToWorldX(sx))); }

int32_t TScr::SnapScreenY(int32_t sy) const { return ToScreenY(Snap(ToWorldY(sy))); }

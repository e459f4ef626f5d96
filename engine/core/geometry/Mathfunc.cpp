#include "engine/core/geometry/Mathfunc.h"

#include "platform/arith/Arith.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace engine {

namespace {

std::array<int32_t, 3601> buildSinTable()
{
    std::array<int32_t, 3601> table {};
    for (int i = 0; i <= 3600; ++i)
        table[i] = platform::Round(std::sin(i * 0.1 * std::numbers::pi / 180.0) * 32767.0);
    // The exact sine is 1/2 at 30, 150 degrees and -1/2 at 210, 330 degrees;
    // the library sine lands a hair off, so pin the ties to their even
    // neighbour as the exact value would round.
    table[300] = table[1500] = 16384;
    table[2100] = table[3300] = -16384;
    return table;
}

const std::array<int32_t, 3601> g_sinTable = buildSinTable();

}

const std::array<int32_t, 3601>& SinTable = g_sinTable;

int32_t MulDiv64(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return 0;
    int64_t q = static_cast<int64_t>(a) * b / c;
    return static_cast<int32_t>(std::clamp<int64_t>(q, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void ExtendBounds(TRect& r, TPoint p)
{
    r.Left = std::min(r.Left, p.X);
    r.Right = std::max(r.Right, p.X);
    r.Top = std::min(r.Top, p.Y);
    r.Bottom = std::max(r.Bottom, p.Y);
}

TRect OrderRect(const TRect& src)
{
    TRect r = src;
    if (r.Left > r.Right)
        std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom)
        std::swap(r.Top, r.Bottom);
    return r;
}

void SwapInts(int32_t& a, int32_t& b) { std::swap(a, b); }

TPoint LerpPoint(TPoint a, TPoint b, double t)
{
    return { a.X + platform::Round((static_cast<double>(b.X) - a.X) * t), a.Y + platform::Round((static_cast<double>(b.Y) - a.Y) * t) };
}

std::array<TPoint, 4> BoxCorners(TPoint c, TPoint p1, TPoint p2)
{
    int32_t ux = p1.X - c.X, uy = p1.Y - c.Y;
    int32_t vx = p2.X - c.X, vy = p2.Y - c.Y;
    return { { { c.X + ux + vx, c.Y + uy + vy },
        { c.X - ux + vx, c.Y - uy + vy },
        { c.X - ux - vx, c.Y - uy - vy },
        { c.X + ux - vx, c.Y + uy - vy } } };
}

void RotatePoint(double& x, double& y, double angle, double cx, double cy, double scale)
{
    double dx = x - cx, dy = y - cy;
    double c = std::cos(angle), s = std::sin(angle);
    x = (dx * c + dy * s) * scale + cx;
    y = (dy * c - dx * s) * scale + cy;
}

double PointDistanceF(double x1, double y1, double x2, double y2)
{
    double dx = x2 - x1, dy = y2 - y1;
    if (dx == 0 && dy == 0)
        return 0;
    return std::sqrt(dx * dx + dy * dy);
}

double PointDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return PointDistanceF(x1, y1, x2, y2);
}

double LineDistance(int32_t px, int32_t py, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    if (dx == 0 && dy == 0)
        return PointDistance(x1, y1, px, py);
    return (dx * (static_cast<double>(py) - y1) - dy * (static_cast<double>(px) - x1)) / std::sqrt(dx * dx + dy * dy);
}

double RadToDeg(double x) { return x * 180.0 / std::numbers::pi; }

double VectorAngle(double dx, double dy)
{
    double d = dy == 0 ? 1e-30 : dy;
    double a = RadToDeg(std::atan(-dx / d));
    if (dy < 0)
        a += 180;
    else if (dx > 0)
        a += 360;
    return a;
}

int32_t SinTenths(int32_t a)
{
    a %= 3600;
    if (a < 0)
        a += 3600;
    return g_sinTable[a];
}

int32_t CosTenths(int32_t a)
{
    if (a < 0)
        a = 3600 - ((-static_cast<int64_t>(a)) % 3600);
    return SinTenths(900 - a);
}

}

#include "engine/core/shapes/VObjectsOutline.h"

#include "engine/core/geometry/Mathfunc.h"
#include "platform/arith/Arith.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace engine {

using platform::Round;

TPoint ClampShapePoint(TPoint p)
{
    return { std::clamp(p.X, -kShapeCoordLimit, kShapeCoordLimit), std::clamp(p.Y, -kShapeCoordLimit, kShapeCoordLimit) };
}

TPoint MirrorPoint(TPoint c, TPoint p)
{
    return { 2 * c.X - p.X, 2 * c.Y - p.Y };
}

double EllipseTension(uint8_t roundness)
{
    const int s = static_cast<int8_t>(roundness);
    return 0.55 + static_cast<double>(s * std::abs(s)) / 4000.0;
}

void EllipseOutline(TPoint c, TPoint a, TPoint b, double t, bool half, std::vector<TPoint>& out)
{
    const auto k = BoxCorners(c, a, b);
    const TPoint a2 = MirrorPoint(c, a);
    const TPoint b2 = MirrorPoint(c, b);
    out.resize(half ? 7 : 13);
    out[0] = a;
    out[1] = LerpPoint(a, k[0], t);
    out[2] = LerpPoint(b, k[0], t);
    out[3] = b;
    out[4] = LerpPoint(b, k[1], t);
    out[5] = LerpPoint(a2, k[1], t);
    out[6] = a2;
    if (half)
        return;
    out[7] = LerpPoint(a2, k[2], t);
    out[8] = LerpPoint(b2, k[2], t);
    out[9] = b2;
    out[10] = LerpPoint(b2, k[3], t);
    out[11] = LerpPoint(a, k[3], t);
    out[12] = a;
}

namespace {

// A point of a star before it is placed: its direction on the ellipses and
// which of the two it lies on. A style's directions are the same in every
// frame, so they are worked out once.
struct StarAngle {
    double cos, sin;
    bool outer;
};

std::vector<StarAngle> starAngles(StarKind kind, const StarStyle& style, int32_t n, double h, double s)
{
    std::vector<StarAngle> angles;
    angles.reserve(static_cast<size_t>(n) + 1);
    const auto put = [&](double theta, bool outer) { angles.push_back({ std::cos(theta), std::sin(theta), outer }); };
    if (kind == StarKind::Pointed && style.Round == 0) {
        for (int32_t i = 0; i <= n; ++i)
            put(i * s, i % 2 == 0);
    } else if (kind == StarKind::Pointed) {
        const double d = s * style.Round / 30;
        double theta = 0;
        for (int32_t i = 0; i <= n; ++i) {
            switch (i % 6) {
            case 0: put(theta, true); break;
            case 1: put(theta + d, true); break;
            case 2: put(theta + s - d, false); break;
            case 3: put(theta + s, false); break;
            case 4: put(theta + s + d, false); break;
            default:
                put(theta + 2 * s - d, true);
                theta += 2 * s;
                break;
            }
        }
    } else if (kind == StarKind::Rounded) {
        const double d = s * (2 * style.Round - 100) / 30;
        double theta = -h - s;
        for (int32_t i = 0; i <= n; ++i) {
            switch (i % 6) {
            case 0: put(theta + s + d, false); break;
            case 1:
                put(theta + 2 * s - d, true);
                theta += 2 * s;
                break;
            case 2: put(theta, true); break;
            case 3: put(theta + d, true); break;
            case 4: put(theta + s - d, false); break;
            default: put(theta + s, false); break;
            }
        }
    } else {
        const double d = s * std::abs(2 * style.Round - 100) / 30;
        const int32_t shift = style.Round >= 50 ? 1 : 0;
        double theta = -h - s;
        for (int32_t i = 0; i <= n; ++i) {
            switch ((i + shift) % 6) {
            case 0:
                put(theta + 2 * s - d, true);
                theta += 2 * s;
                break;
            case 1: put(theta, true); break;
            case 2: put(theta + d, true); break;
            case 3: put(theta + s - d, false); break;
            case 4: put(theta + s, false); break;
            default: put(theta + s + d, false); break;
            }
        }
    }
    return angles;
}

const std::vector<StarAngle>& starAnglesOf(StarKind kind, const StarStyle& style, int32_t n, double h, double s)
{
    // The depth only sizes the inner ellipse; everything else of the style
    // fixes the directions.
    const uint32_t key = static_cast<uint32_t>(kind) | uint32_t { style.Sweep } << 8 | uint32_t { style.Rays } << 16 | uint32_t { style.Round } << 24;
    thread_local std::unordered_map<uint32_t, std::vector<StarAngle>> kept;
    if (const auto it = kept.find(key); it != kept.end())
        return it->second;
    if (kept.size() >= 256)
        kept.clear();
    return kept.emplace(key, starAngles(kind, style, n, h, s)).first->second;
}

struct StarFrame {
    TPoint c;
    int32_t outerA, outerB, innerA, innerB;
    double cosAlpha, sinAlpha;

    // The point in the given direction on the outer or inner ellipse,
    // turned so that the local y axis points from C towards A.
    TPoint at(const StarAngle& angle) const
    {
        const double x = Round((angle.outer ? outerB : innerB) * angle.cos);
        const double y = Round((angle.outer ? outerA : innerA) * angle.sin);
        return { Round(x * cosAlpha - y * sinAlpha) + c.X, Round(x * sinAlpha + y * cosAlpha) + c.Y };
    }
};

}

int32_t StarOutline(StarKind kind, TPoint c, TPoint a, TPoint b, const StarStyle& style, std::vector<TPoint>& out)
{
    StarFrame f;
    f.c = c;
    f.outerA = Round(PointDistance(c.X, c.Y, a.X, a.Y));
    f.outerB = Round(PointDistance(c.X, c.Y, b.X, b.Y));
    f.innerA = f.outerA;
    f.innerB = f.outerB;
    if (style.Depth > 0) {
        f.innerA = MulDiv64(f.outerA, 20, style.Depth + 20);
        f.innerB = MulDiv64(f.outerB, 20, style.Depth + 20);
    }
    const double alpha = DegToRad(Round(VectorAngle(static_cast<double>(c.X) - a.X, static_cast<double>(c.Y) - a.Y)) + 180.0);
    f.cosAlpha = std::cos(alpha);
    f.sinAlpha = std::sin(alpha);

    const int32_t sweep = style.Sweep * 6;
    const int32_t rays = std::max<int32_t>(style.Rays, 2);
    const double h = DegToRad(sweep) / 2;
    const double s = h / rays;

    int32_t n = 0;
    if (kind == StarKind::Pointed)
        n = style.Round == 0 ? 2 * rays + 2 : 6 * rays + 2;
    else
        n = 6 * rays;
    // Point i goes to out[i + 1]; out[0] is the start point chosen below.
    out.resize(static_cast<size_t>(n) + 2);
    const std::vector<StarAngle>& angles = starAnglesOf(kind, style, n, h, s);
    for (int32_t i = 0; i <= n; ++i)
        out[i + 1] = f.at(angles[static_cast<size_t>(i)]);

    if (sweep > 0 && sweep < 360) {
        out[0] = c;
        out[n] = c;
    } else {
        out[0] = out[n];
    }
    return n + 1;
}

}

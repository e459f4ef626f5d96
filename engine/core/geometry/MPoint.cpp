#include "engine/core/geometry/MPoint.h"

#include "engine/core/geometry/Mathfunc.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace engine {

namespace {

int32_t saturate(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Factors within 32 bits, the common case of every point projected, give a
// product that 64 bits hold; only larger ones need the wide division.
bool narrow(int64_t a, int64_t b)
{
    return a == static_cast<int32_t>(a) && b == static_cast<int32_t>(b);
}

// a * b / c rounded half away from zero; the divisor is 64 bits wide because
// the perspective divisor (distance times scale) can pass 32 bits.
int32_t mulDivRound(int64_t a, int64_t b, int64_t c)
{
    if (c == 0)
        return 0;
    if (narrow(a, b)) {
        const int64_t p = a * b;
        const bool negative = (p < 0) != (c < 0);
        // Unsigned: the magnitudes and half the divisor add up to at most 2^63.
        const uint64_t num = p < 0 ? 0 - static_cast<uint64_t>(p) : static_cast<uint64_t>(p);
        const uint64_t den = c < 0 ? 0 - static_cast<uint64_t>(c) : static_cast<uint64_t>(c);
        const uint64_t q = (num + den / 2) / den;
        // The quotient is at most 2^62: it fits the signed type.
        return saturate(negative ? -static_cast<int64_t>(q) : static_cast<int64_t>(q));
    }
    __int128 p = static_cast<__int128>(a) * b;
    bool negative = (p < 0) != (c < 0);
    __int128 num = p < 0 ? -p : p;
    __int128 den = c < 0 ? -static_cast<__int128>(c) : c;
    __int128 q = (num + den / 2) / den;
    q = negative ? -q : q;
    return saturate(static_cast<int64_t>(std::clamp<__int128>(q, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max())));
}

int32_t mulDivTrunc(int64_t a, int64_t b, int64_t c)
{
    if (c == 0)
        return 0;
    if (narrow(a, b))
        return saturate(a * b / c);
    __int128 q = static_cast<__int128>(a) * b / c;
    return saturate(static_cast<int64_t>(std::clamp<__int128>(q, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max())));
}

// The hooks of a view that is not edited: stateless, so one serves all.
class TNoHandles final : public THandleHooks {
public:
    tmpoint* NewPoint(tgobject*, TColor, double, double, int16_t, uint8_t) override { return nullptr; }
    tmpoint* DeletePoint(tmpoint*) override { return nullptr; }
    void MovePoint(tmpoint*, int32_t, double, double, double, bool) override { }
};

}

void tgobject::HandleMoved(int16_t, tp3d*, double&, double&, double&) { }
void tgobject::Reserved() { }
void tgobject::DrawOutline(tp3d*) { }
void tgobject::Draw(tp3d*) { }
void tgobject::DrawBackground(tp3d*) { }
tvPoint* tgobject::PrevPoint(tvPoint*) { return nullptr; }
tvPoint* tgobject::NextPoint(tvPoint*) { return nullptr; }
void tgobject::SetActive(bool value) { Active = value; }

bool tgobject::ChangeFlag(int32_t mask, bool value)
{
    if (value)
        Flags = static_cast<int16_t>(Flags | mask);
    else
        Flags = static_cast<int16_t>(Flags & ~mask);
    return TestFlag(Flags, mask);
}

tp3d::tp3d() = default;

tp3d::tp3d(const TProjection& projection)
    : TProjection(projection)
{
}

void tp3d::SetCamera(const TCameraPart& c)
{
    Dirty = Dirty || !SameCamera(c, Camera);
    CameraChanged = Dirty;
    Camera = c;
}

void tp3d::SetAtmosphere(const TAtmospherePart& a)
{
    Dirty = Dirty || !SameAtmosphere(a, Atmosphere);
    Atmosphere = a;
}

int32_t tp3d::DepthDistance() const
{
    return static_cast<int32_t>(std::min<int64_t>(std::llabs(static_cast<int64_t>(Camera.CamDist) + Depth), 500));
}

// A point at or behind the eye; the flat divisor counts the same way, so an
// object at depth -20 on a foreground track never divides by zero.
bool tp3d::behindEye(bool flat) const
{
    if (flat)
        return static_cast<int64_t>(Depth) + 20 <= 0 || Scale <= 0;
    return static_cast<int64_t>(Camera.CamDist) <= -static_cast<int64_t>(Depth);
}

const tp3d::CameraShift& tp3d::cameraShift()
{
    CameraShift& s = m_shift;
    if (!s.valid || s.rotation != Camera.Rotation || s.tilt != Camera.Tilt || s.zoom != zoom || s.scale != Scale) {
        s = { Camera.Rotation, Camera.Tilt, zoom, Scale, 0, 0, true };
        s.x = mulDivRound(Camera.Rotation, zoom, 10 * static_cast<int64_t>(Scale));
        s.y = mulDivTrunc(Camera.Tilt, zoom, 10 * static_cast<int64_t>(Scale));
    }
    return s;
}

int32_t tp3d::ScreenX(int32_t x)
{
    const bool flat = FlatProjection;
    if (behindEye(flat))
        return kOffScreen;
    if (flat)
        return saturate(static_cast<int64_t>(mulDivRound(100, x, (static_cast<int64_t>(Depth) + 20) * Scale)) + CentreX);
    int64_t d = (static_cast<int64_t>(Camera.CamDist) + Depth) * Scale;
    return saturate(static_cast<int64_t>(mulDivRound(zoom, static_cast<int64_t>(x) - Camera.CX, d)) + cameraShift().x + CentreX);
}

int32_t tp3d::ScreenY(int32_t y)
{
    const bool flat = FlatProjection;
    if (behindEye(flat))
        return kOffScreen;
    if (flat)
        return saturate(static_cast<int64_t>(mulDivTrunc(100, -static_cast<int64_t>(y), (static_cast<int64_t>(Depth) + 20) * Scale)) + CentreY);
    int64_t d = (static_cast<int64_t>(Camera.CamDist) + Depth) * Scale;
    return saturate(static_cast<int64_t>(cameraShift().y) + CentreY + mulDivTrunc(zoom, -static_cast<int64_t>(y) - Camera.CY, d));
}

ScreenProjection::ScreenProjection(const TProjection& view, int32_t shiftX, int32_t shiftY)
    : m_camera(view.Camera)
    , m_depth(view.Depth)
    , m_scale(view.Scale)
    , m_zoom(view.zoom)
    , m_centreX(view.CentreX)
    , m_centreY(view.CentreY)
    , m_flat(view.FlatProjection)
    , m_made(true)
{
    if (m_flat) {
        m_offScreen = static_cast<int64_t>(m_depth) + 20 <= 0 || m_scale <= 0;
        m_factor = 100;
        m_offsetX = m_centreX;
        m_offsetY = m_centreY;
        m_signedDivisor = (static_cast<int64_t>(m_depth) + 20) * m_scale;
    } else {
        m_offScreen = static_cast<int64_t>(m_camera.CamDist) <= -static_cast<int64_t>(m_depth);
        m_factor = m_zoom;
        m_cx = m_camera.CX;
        m_cy = m_camera.CY;
        m_offsetX = static_cast<int64_t>(shiftX) + m_centreX;
        m_offsetY = static_cast<int64_t>(shiftY) + m_centreY;
        m_signedDivisor = (static_cast<int64_t>(m_camera.CamDist) + m_depth) * m_scale;
    }
    // The divisions give 0 for a divisor of 0, as a factor of 0 does.
    if (m_signedDivisor == 0)
        m_factor = 0;
    m_negative = m_signedDivisor < 0;
    m_divisor = std::max<uint64_t>(magnitude(m_signedDivisor), 1);
    m_halfDivisor = magnitude(m_signedDivisor) / 2;
}

TPoint ScreenProjection::wide(int64_t bx, int64_t by) const
{
    return { saturate(static_cast<int64_t>(mulDivRound(m_factor, bx, m_signedDivisor)) + m_offsetX),
             saturate(static_cast<int64_t>(mulDivTrunc(m_factor, by, m_signedDivisor)) + m_offsetY) };
}

void tp3d::ScreenPoints(std::span<TPoint> points)
{
    if (!m_projection.madeFor(*this)) {
        const CameraShift& shift = FlatProjection ? CameraShift {} : cameraShift();
        m_projection = ScreenProjection(*this, shift.x, shift.y);
    }
    for (TPoint& p : points)
        p = m_projection(p);
}

int32_t tp3d::ScreenX2(int32_t x)
{
    const bool flat = FlatProjection;
    if (behindEye(flat))
        return kOffScreen;
    if (flat)
        return saturate(static_cast<int64_t>(mulDivTrunc(100, x, (static_cast<int64_t>(Depth) + 20) * Scale)) + CentreX);
    int64_t d = (static_cast<int64_t>(Camera.CamDist) + Depth) * Scale;
    return saturate(static_cast<int64_t>(mulDivTrunc(Camera.Rotation, zoom, 10 * static_cast<int64_t>(Scale))) + CentreX + mulDivTrunc(zoom, static_cast<int64_t>(x) - Camera.CX, d));
}

int32_t tp3d::ScreenY2(int32_t y) { return tp3d::ScreenY(y); }

int32_t tp3d::ScaleSize(int32_t size)
{
    if (static_cast<int64_t>(Camera.CamDist) <= -static_cast<int64_t>(Depth))
        return 0;
    int64_t d = (static_cast<int64_t>(Camera.CamDist) + Depth) * Scale;
    if (d == 0)
        return 0;
    int64_t scaled = static_cast<int64_t>(zoom) * size / d;
    return mulDivTrunc(scaled, SkeletonSize, 50);
}

int32_t tp3d::WorldX(int32_t sx)
{
    if (FlatProjection)
        return mulDivTrunc(static_cast<int64_t>(sx) - CentreX, (static_cast<int64_t>(Depth) + 20) * Scale, 100);
    int64_t d = (static_cast<int64_t>(Camera.CamDist) + Depth) * Scale;
    int64_t shift = mulDivTrunc(Camera.Rotation, zoom, 10 * static_cast<int64_t>(Scale));
    return saturate(static_cast<int64_t>(mulDivTrunc(static_cast<int64_t>(sx) - CentreX - shift, d, zoom)) + Camera.CX);
}

int32_t tp3d::WorldY(int32_t sy)
{
    if (FlatProjection)
        return saturate(-static_cast<int64_t>(mulDivTrunc(static_cast<int64_t>(sy) - CentreY, (static_cast<int64_t>(Depth) + 20) * Scale, 100)));
    int64_t d = (static_cast<int64_t>(Camera.CamDist) + Depth) * Scale;
    int64_t shift = mulDivTrunc(Camera.Tilt, zoom, 10 * static_cast<int64_t>(Scale));
    return saturate(-static_cast<int64_t>(Camera.CY) - mulDivTrunc(static_cast<int64_t>(sy) - CentreY - shift, d, zoom));
}

int32_t tp3d::WorldDX(int32_t d)
{
    return saturate(static_cast<int64_t>(WorldX(d)) - WorldX(0));
}

void tp3d::Repaint() { }

THandleHooks& tp3d::Handles() const
{
    static TNoHandles none;
    return Hooks ? *Hooks : none;
}

}

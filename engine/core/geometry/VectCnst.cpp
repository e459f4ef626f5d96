#include "engine/core/geometry/VectCnst.h"

#include "engine/core/files/ReadFailure.h"
#include "engine/core/geometry/Mathfunc.h"
#include "platform/arith/Arith.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine {

bool SamePoint3D(const TPoint3D& a, const TPoint3D& b) { return a == b; }

bool SameCamera(const TCameraPart& a, const TCameraPart& b) { return a == b; }

bool SameAtmosphere(const TAtmospherePart& a, const TAtmospherePart& b)
{
    return a.AtmColor == b.AtmColor && a.AtmMode == b.AtmMode && a.AtmAmount == b.AtmAmount;
}

TPoint3D MakePoint3D(int32_t x, int32_t y, int32_t z) { return { x, y, z }; }

bool ReadPoint3D(Stream* stream, TPoint3D& p)
{
    if (!stream)
        return false;
    StreamCursor in(stream, "TPoint3D", 6);
    return ReadPoint3D(*in, p);
}

bool ReadPoint3D(platform::ByteCursor& in, TPoint3D& p)
{
    int32_t* coordinates[3] = { &p.X, &p.Y, &p.Z };
    const char* names[3] = { "X", "Y", "Z" };
    for (int i = 0; i < 3; ++i) {
        if (!in.has(2)) {
            in.skip(in.remaining(), names[i]);
            return false;
        }
        const int16_t v = in.i16(names[i]);
        *coordinates[i] = i < 2 ? v * 10 : v;
    }
    return true;
}

bool WritePoint3D(Stream* stream, const TPoint3D& p)
{
    uint8_t b[6];
    platform::putI16(b, static_cast<int16_t>(p.X / 10));
    platform::putI16(b + 2, static_cast<int16_t>(p.Y / 10));
    platform::putI16(b + 4, static_cast<int16_t>(p.Z));
    stream->WriteBuffer(b, 6);
    return true;
}

void WriteCameraPart(platform::ByteWriter& out, const TCameraPart& c)
{
    out.i16(c.CX);
    out.i16(c.CY);
    out.i16(c.CamDist);
    out.i16(c.Zoom);
    out.i16(c.Tilt);
    out.i16(c.Rotation);
}

TCameraPart ReadCameraPart(platform::ByteCursor& in)
{
    platform::RecordScope scope(in, "TCameraPart");
    TCameraPart c;
    c.CX = in.i16("CX");
    c.CY = in.i16("CY");
    c.CamDist = in.i16("CamDist");
    c.Zoom = in.i16("Zoom");
    c.Tilt = in.i16("Tilt");
    c.Rotation = in.i16("Rotation");
    return c;
}

void WriteAtmospherePart(platform::ByteWriter& out, const TAtmospherePart& a)
{
    out.u32(a.AtmColor);
    out.bytes(a.Reserved1, 4);
    out.u8(a.AtmMode);
    out.u8(a.AtmAmount);
    out.bytes(a.Reserved2, 2);
}

TAtmospherePart ReadAtmospherePart(platform::ByteCursor& in)
{
    platform::RecordScope scope(in, "TAtmospherePart");
    TAtmospherePart a;
    a.AtmColor = in.u32("AtmColor");
    in.bytes(a.Reserved1, 4, "Reserved1");
    a.AtmMode = in.u8("AtmMode");
    a.AtmAmount = in.u8("AtmAmount");
    in.bytes(a.Reserved2, 2, "Reserved2");
    return a;
}

int32_t LerpInt(int32_t from, int32_t to, int32_t step, int32_t steps)
{
    return static_cast<int32_t>(static_cast<uint32_t>(from) + static_cast<uint32_t>(MulDiv64(static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from)), step, steps)));
}

TPoint3D LerpPoint3D(const TPoint3D& from, const TPoint3D& to, int32_t step, int32_t steps)
{
    return { LerpInt(from.X, to.X, step, steps), LerpInt(from.Y, to.Y, step, steps), LerpInt(from.Z, to.Z, step, steps) };
}

uint8_t LerpByte(uint8_t from, uint8_t to, int32_t step, int32_t steps)
{
    return static_cast<uint8_t>(from + MulDiv64(to - from, step, steps));
}

TColor LerpColor(TColor from, TColor to, int32_t step, int32_t steps)
{
    TColor result = to & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        uint8_t b = LerpByte(static_cast<uint8_t>(from >> shift), static_cast<uint8_t>(to >> shift), step, steps);
        result |= static_cast<TColor>(b) << shift;
    }
    return result;
}

double LerpFloat(int32_t step, int32_t steps, double from, double to)
{
    return from + (to - from) * step / steps;
}

double LerpAngle(int32_t step, int32_t steps, double from, double to)
{
    double d = to - from;
    if (d > 0 && d > 179.9)
        d -= 360;
    if (d < 0 && d < -179.9)
        d += 360;
    double r = d == 0 ? from : from + step * d / steps;
    while (r < 0)
        r += 360;
    while (r > 359)
        r -= 360;
    return r;
}

bool NearSegment(TPoint p, TPoint a, TPoint b)
{
    TRect r = OrderRect({ a.X, a.Y, b.X, b.Y });
    r.Left -= 6;
    r.Top -= 6;
    r.Right += 6;
    r.Bottom += 6;
    if (p.X < r.Left || p.X >= r.Right || p.Y < r.Top || p.Y >= r.Bottom)
        return false;
    int64_t dx = static_cast<int64_t>(b.X) - a.X, dy = static_cast<int64_t>(b.Y) - a.Y;
    if (std::llabs(dx) < 6)
        return std::llabs(static_cast<int64_t>(p.X) - a.X) < 6;
    if (std::llabs(dy) > std::llabs(dx)) {
        int64_t x = a.X + platform::Round64(static_cast<double>(static_cast<int64_t>(p.Y) - a.Y) * dx / dy);
        return std::llabs(x - p.X) < 6;
    }
    int64_t y = a.Y + platform::Round64(static_cast<double>(static_cast<int64_t>(p.X) - a.X) * dy / dx);
    return std::llabs(y - p.Y) < 6;
}

bool TestFlag(int16_t flags, int32_t mask) { return (flags & mask) != 0; }

bool SetFlag(int16_t& flags, int32_t mask, bool value)
{
    if (TestFlag(flags, kFlagLock) && mask != kFlagLock)
        return TestFlag(flags, mask);
    if (value)
        flags = static_cast<int16_t>(flags | mask);
    else
        flags = static_cast<int16_t>(flags & ~mask);
    return value;
}

}

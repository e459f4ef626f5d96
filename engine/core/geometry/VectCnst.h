#pragma once
// Records and helpers shared by the scene model, the shot readers and the
// cassette format: 3D points and their packed form, camera and atmosphere
// records, interpolation, the near-segment hit test and the guarded flag
// helpers. The readers' error lives in engine/core/files/ReadFailure.h.

#include "engine/core/geometry/Types.h"
#include "platform/stream/ByteCursor.h"
#include "platform/stream/Endian.h"
#include "platform/stream/Stream.h"

#include <cstdint>
#include <span>

namespace engine {

using platform::Stream;

struct TPoint3D {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Z = 0;
    friend bool operator==(const TPoint3D&, const TPoint3D&) = default;
};

// Six 16-bit words, 12 bytes stored.
struct TCameraPart {
    int16_t CX = 0;
    int16_t CY = 0;
    int16_t CamDist = 0;
    int16_t Zoom = 0;
    int16_t Tilt = 0;
    int16_t Rotation = 0;
    friend bool operator==(const TCameraPart&, const TCameraPart&) = default;
};
inline constexpr int kCameraPartSize = 12;

// 12 bytes stored; the reserved bytes are carried along, never compared.
struct TAtmospherePart {
    uint32_t AtmColor = 0;
    uint8_t Reserved1[4] = {};
    uint8_t AtmMode = 0;
    uint8_t AtmAmount = 0;
    uint8_t Reserved2[2] = {};
};
inline constexpr int kAtmospherePartSize = 12;

inline constexpr TCameraPart DefaultCamera { 0, -1000, 500, 200, 0, 0 };
inline constexpr TAtmospherePart DefaultAtmosphere {};
// Degrees per unit of a stored pose angle byte.
inline constexpr int AngleUnit = 6;

enum tdrawmode : uint8_t {
    dmnormal,
    dmDraw,
    dmDrawPoints,
    DmDrawSkelet,
    DmDrawBkgr,
    DmDrawDwg,
    DmDrawGrid,
    DmDrawExt,
    DmBkgFill,
    dmdrawFinder,
};
// A set of tdrawmode, bit n = value n.
using tdrawSet = uint16_t;
inline constexpr tdrawSet DrawSetOf(tdrawmode m) { return static_cast<tdrawSet>(1u << m); }
inline constexpr bool InDrawSet(tdrawSet s, tdrawmode m) { return (s & DrawSetOf(m)) != 0; }

bool SamePoint3D(const TPoint3D& a, const TPoint3D& b);
bool SameCamera(const TCameraPart& a, const TCameraPart& b);
bool SameAtmosphere(const TAtmospherePart& a, const TAtmospherePart& b);
TPoint3D MakePoint3D(int32_t x, int32_t y, int32_t z);

// The 6-byte packed point: X div 10, Y div 10, Z as int16. A short stream
// leaves the coordinates not reached unchanged and returns false (a stray
// last byte is consumed).
bool ReadPoint3D(Stream* stream, TPoint3D& p);
bool ReadPoint3D(platform::ByteCursor& in, TPoint3D& p);
bool WritePoint3D(Stream* stream, const TPoint3D& p);

void WriteCameraPart(platform::ByteWriter& out, const TCameraPart& c);
TCameraPart ReadCameraPart(platform::ByteCursor& in);
void WriteAtmospherePart(platform::ByteWriter& out, const TAtmospherePart& a);
TAtmospherePart ReadAtmospherePart(platform::ByteCursor& in);

// Steps must not be 0.
int32_t LerpInt(int32_t from, int32_t to, int32_t step, int32_t steps);
TPoint3D LerpPoint3D(const TPoint3D& from, const TPoint3D& to, int32_t step, int32_t steps);
uint8_t LerpByte(uint8_t from, uint8_t to, int32_t step, int32_t steps);
TColor LerpColor(TColor from, TColor to, int32_t step, int32_t steps);
double LerpFloat(int32_t step, int32_t steps, double from, double to);
// The shorter way round; from and to are non-negative.
double LerpAngle(int32_t step, int32_t steps, double from, double to);

// p lies within 6 pixels of the segment a-b.
bool NearSegment(TPoint p, TPoint a, TPoint b);

inline constexpr int32_t kFlagLock = 0x8000;
bool TestFlag(int16_t flags, int32_t mask);
// Leaves a locked word alone unless mask is the lock bit itself.
bool SetFlag(int16_t& flags, int32_t mask, bool value);

}

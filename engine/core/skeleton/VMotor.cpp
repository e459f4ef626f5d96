#include "engine/core/skeleton/VMotor.h"

#include "engine/core/files/ReadFailure.h"
#include "engine/core/geometry/VectCnst.h"
#include "engine/core/skeleton/vectors.h"
#include "platform/arith/Arith.h"
#include "platform/random/Random.h"

#include <cstdlib>

namespace engine {

const std::array<std::array<int8_t, 17>, kWaveCount> WaveTable { {
    { 0, 38, 71, 92, 100, 92, 71, 38, 0, -38, -71, -92, -100, -92, -71, -38, 0 },
    { 0, 25, 50, 75, 100, 75, 50, 25, 0, -25, -50, -75, -100, -75, -50, -25, 0 },
    { 0, 8, 29, 62, 100, 62, 29, 8, 0, -8, -29, -62, -100, -62, -29, -8, 0 },
    { 0, 2, 10, 40, 100, 40, 10, 2, 0, -2, -10, -40, -100, -40, -10, -2, 0 },
    { 0, 30, 65, 85, 95, 100, 95, 85, 65, 30, 0, -30, -60, -100, -60, -30, 0 },
    { 0, 20, 38, 62, 71, 82, 89, 95, 100, 95, 89, 82, 71, 60, 38, 20, 0 },
    { 0, -20, -38, -62, -71, -82, -89, -95, -100, -95, -89, -82, -71, -60, -38, -20, 0 },
    { 0, 60, 95, 100, 95, 60, 0, -100, 0, 60, 95, 100, 95, 60, 0, -100, 0 },
    { -100, -88, -75, -63, -50, -38, -25, -12, 0, 12, 25, 38, 50, 63, 75, 88, 100 },
    { 0, 25, 50, 75, 100, 75, 50, 25, 0, -25, -50, -75, -100, -75, -50, -25, 0 },
    { 0, 25, 50, 75, 100, 75, 50, 25, 0, -25, -50, -75, -100, -75, -50, -25, 0 },
} };

const std::array<int32_t, 33> SpeedTable { 100, 400, 800, 1280, 2000, 3000, 4000, 5200, 6400, 8000, 10000,
    12000, 14000, 16000, 18000, 20000, 24000, 26000, 29000, 32000, 35000, 39000, 42000, 46000, 50000, 54000,
    58000, 64000, 68000, 72000, 77000, 80000, 90000 };

namespace {

// The generator's sums wrap in 32 and 16 bits as the stored motors expect.
int32_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
int16_t wrap16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// A random whole number in -10..10.
int32_t randomStep() { return platform::Random(21) - 10; }

uint16_t periodFor(uint8_t channelSpeed, uint8_t speed, int32_t gear)
{
    const int32_t d = SpeedTable[channelSpeed / 8] * speed * gear;
    return d > 0 ? static_cast<uint16_t>(300000000 / d) : 0;
}

}

double WaveSample(int32_t pos, uint8_t wave)
{
    const auto& row = WaveTable[wave < kWaveCount ? wave : 0];
    const int32_t q = (pos % kWaveSteps) / 10;
    const int32_t i = std::abs(q % 16);
    const int32_t f = pos % 10;
    return (row[i] * (10 - f) + row[i + 1] * f) * 0.001;
}

int32_t WavePos(int32_t origin, int32_t period, int32_t phase, int32_t time)
{
    if (period == 0)
        return 0;
    const int32_t t = wrap32(static_cast<int64_t>(platform::WinMulDiv(phase, period, 100)) + time - origin);
    const int32_t r = period == -1 ? 0 : t % period;
    return platform::WinMulDiv(r, kWaveSteps, period);
}

double WaveValue(int32_t origin, int32_t period, int32_t phase, uint8_t wave, int32_t time)
{
    return WaveSample(WavePos(origin, period, phase, time), wave);
}

TMotor::TMotor(tskelet* owner)
    : Owner(owner)
{
}

void TMotor::Evaluate(int32_t time, int32_t& angle, int32_t& lenOffset)
{
    angle = 0;
    lenOffset = 0;
    if (Power == 0)
        return;

    if ((AngleAmp != 0 && AnglePeriod > 0) || Spin != 0) {
        const int32_t k = std::abs(Spin) * Spin * Speed;
        const int32_t t = wrap32(static_cast<int64_t>(platform::WinMulDiv(k, AnglePhase, 100)) + time - TimeOrigin);
        SpinAngle = static_cast<int16_t>(platform::WinMulDiv(k, t, 100000) % 360);
        AngleDrift = wrap16(AngleDrift + randomStep());
        platform::Random(60);  // drawn and not used; keeps the sequence of later draws
        const int32_t period = AnglePeriod + platform::WinMulDiv(AngleDrift * AnglePeriod, AngleJitter, 100000);
        const double w = WaveValue(TimeOrigin, period, AnglePhase, AngleWave, time);
        const int32_t amp = platform::WinMulDiv(AngleAmp, Power, 100);
        angle = platform::Round(amp * w + SpinAngle) % 360;
        if (angle < 0)
            angle += 360;
    }

    if (LenAmp > 0) {
        if (platform::Random(2 * AngleSpeed) > AngleSpeed) {
            LenShift = wrap16(LenShift + randomStep());
            LenSwell = wrap16(LenSwell + randomStep());
        }
        const double w = WaveValue(wrap32(static_cast<int64_t>(LenShift) * LenJitter + TimeOrigin), LenPeriod, LenPhase, LenWave, time);
        const int32_t amp = platform::WinMulDiv(LenAmp + platform::WinMulDiv(LenAmp * LenSwell, LenJitter, 10000), Power, 100);
        lenOffset = platform::Round(amp * w);
    }
}

void TMotor::Reset()
{
    TimeOrigin = 0;
    AngleAmp = 0;
    AngleDrift = 0;
    LenShift = 0;
    LenSwell = 0;
    SpinAngle = 0;
    AngleSpeed = 100;
    AngleJitter = 0;
    AnglePhase = 0;
    LenAmp = 0;
    LenSpeed = 100;
    LenJitter = 0;
    LenPhase = 0;
    Spin = 0;
    Speed = 0;
    Power = 0;
}

void TMotor::readRecord(platform::ByteCursor& in)
{
    platform::RecordScope scope(in, "TMotor");
    AngleAmp = in.u8("AngleAmp");
    if (AngleAmp != 0) {
        AngleSpeed = in.u8("AngleSpeed");
        AngleJitter = in.u8("AngleJitter");
        AnglePhase = in.i8("AnglePhase");
        AngleWave = in.u8("AngleWave");
    }
    LenAmp = in.u8("LenAmp");
    if (LenAmp != 0) {
        LenSpeed = in.u8("LenSpeed");
        LenJitter = in.u8("LenJitter");
        LenPhase = in.i8("LenPhase");
        LenWave = in.u8("LenWave");
    }
    Spin = in.i8("Spin");
}

void TMotor::writeRecord(platform::ByteWriter& out) const
{
    out.u8(AngleAmp);
    if (AngleAmp != 0) {
        out.u8(AngleSpeed);
        out.u8(AngleJitter);
        out.i8(AnglePhase);
        out.u8(AngleWave);
    }
    out.u8(LenAmp);
    if (LenAmp != 0) {
        out.u8(LenSpeed);
        out.u8(LenJitter);
        out.i8(LenPhase);
        out.u8(LenWave);
    }
    out.i8(Spin);
}

void TMotor::LoadFromStream(Stream* stream)
{
    StreamCursor in(stream, "TMotor");
    readRecord(*in);
}

void TMotor::SaveToStream(Stream* stream)
{
    if (!stream)
        return;
    platform::ByteWriter out;
    writeRecord(out);
    stream->WriteBuffer(out.data().data(), static_cast<int64_t>(out.size()));
}

void TMotor::SetDrive(uint8_t speed, uint8_t power, int32_t time, bool restart)
{
    if (restart || Power == 0)
        TimeOrigin = time;
    Speed = speed;
    Power = power;
    const int32_t gear = speed / 56 + 1;
    AnglePeriod = periodFor(AngleSpeed, speed, gear);
    LenPeriod = periodFor(LenSpeed, speed, gear);
}

trobot::trobot(tskelet* skeleton)
    : TMotor(skeleton)
{
    Reset();
}

void trobot::Reset() { }

int32_t trobot::BoneCount() const
{
    if (!Owner || !Owner->Owner)
        return -1;
    return static_cast<int32_t>(Owner->Owner->size());
}

TMotor* trobot::GetBoneMotor(int32_t index) const
{
    if (index < 0 || index >= BoneCount())
        return nullptr;
    auto* bone = BoneOf((*Owner->Owner)[static_cast<size_t>(index)]);
    return bone ? bone->Motor.get() : nullptr;
}

void trobot::LoadFromStream(Stream* stream)
{
    StreamCursor in(stream, "trobot");
    Marker = in->u8("Marker");
    ReadFilling(*in, Reserved, 2, "Reserved");
    if (Marker == kMarker)
        readRecord(*in);
    const int32_t count = BoneCount();
    for (int32_t i = 1; i < count; ++i) {
        if (TMotor* m = GetBoneMotor(i))
            m->readRecord(*in);
    }
}

void trobot::SaveToStream(Stream* stream)
{
    if (!stream)
        return;
    Marker = kMarker;
    platform::ByteWriter out;
    out.u8(Marker);
    out.bytes(Reserved, 2);
    writeRecord(out);
    const int32_t count = BoneCount();
    for (int32_t i = 1; i < count; ++i) {
        if (TMotor* m = GetBoneMotor(i))
            m->writeRecord(out);
    }
    stream->WriteBuffer(out.data().data(), static_cast<int64_t>(out.size()));
}

void trobot::SetDrive(uint8_t speed, uint8_t power, int32_t time, bool restart)
{
    TMotor::SetDrive(speed, power, time, restart);
    const int32_t count = BoneCount();
    for (int32_t i = 1; i < count; ++i) {
        if (TMotor* m = GetBoneMotor(i))
            m->TMotor::SetDrive(speed, power, time, restart);
    }
}

}

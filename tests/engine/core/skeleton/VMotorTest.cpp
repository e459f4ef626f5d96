#include "engine/core/files/ReadFailure.h"
#include "engine/core/skeleton/VMotor.h"
#include "engine/core/skeleton/vectors.h"
#include "platform/random/Random.h"

#include <gtest/gtest.h>

using namespace engine;
using platform::MemoryStream;

namespace {

// Replays the generator from a known state and restores it afterwards.
struct SeedGuard {
    explicit SeedGuard(uint32_t seed = 0) : saved(platform::RandSeed()) { platform::SetRandSeed(seed); }
    ~SeedGuard() { platform::SetRandSeed(saved); }
    uint32_t saved;
};

uint32_t seedAfterDraws(uint32_t seed, int draws)
{
    for (int i = 0; i < draws; ++i)
        seed = seed * 134775813u + 1u;
    return seed;
}

std::vector<uint8_t> savedRecord(TMotor& m)
{
    MemoryStream s;
    m.SaveToStream(&s);
    return s.bytes();
}

}

TEST(MotorDrive, PeriodsFollowSpeedClassAndGear)
{
    struct Case { uint8_t channelSpeed, speed; uint16_t period; };
    const Case cases[] = {
        { 100, 100, 107 },   // 14000 x 100 x gear 2
        { 100, 200, 26 },    // gear 4
        { 100, 10, 2142 },   // gear 1
        { 0, 1, 50880 },     // 3000000 keeps its low 16 bits
        { 7, 1, 50880 },
        { 255, 255, 2 },     // 80000 x 255 x 5
        { 100, 0, 0 },       // no drive, no period
    };
    for (const auto& c : cases) {
        TMotor m;
        m.AngleSpeed = c.channelSpeed;
        m.LenSpeed = c.channelSpeed;
        m.SetDrive(c.speed, 100, 0, true);
        EXPECT_EQ(m.AnglePeriod, c.period) << int(c.channelSpeed) << " at " << int(c.speed);
        EXPECT_EQ(m.LenPeriod, c.period) << int(c.channelSpeed) << " at " << int(c.speed);
    }
}

TEST(MotorDrive, TimeOriginMovesOnRestartOrFromStandstill)
{
    TMotor m;
    m.SetDrive(50, 0, 100, false);
    EXPECT_EQ(m.TimeOrigin, 100);  // power was 0
    m.SetDrive(60, 80, 200, false);
    EXPECT_EQ(m.TimeOrigin, 200);  // power was still 0
    m.SetDrive(70, 80, 300, false);
    EXPECT_EQ(m.TimeOrigin, 200);  // running: only speed and power change
    m.SetDrive(70, 80, 400, true);
    EXPECT_EQ(m.TimeOrigin, 400);
    EXPECT_EQ(m.GetSpeed(), 70);
    EXPECT_EQ(m.GetPower(), 80);
}

TEST(MotorWave, SamplesInterpolateBetweenTableEntries)
{
    struct Case { int32_t pos; uint8_t wave; double value; };
    const Case cases[] = {
        { 5, 0, 0.19 },
        { 40, 0, 1.0 },
        { 159, 1, -0.025 },
        { 160, 0, 0.0 },       // a full cycle starts again
        { 120, 8, 0.5 },
        { -5, 0, -0.19 },      // mirrored index, extrapolated
        { 40, 11, 1.0 },       // beyond the table: row 0
        { 40, 255, 1.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(WaveSample(c.pos, c.wave), c.value, 1e-12) << c.pos << " row " << int(c.wave);
}

TEST(MotorWave, PositionRoundsHalvesAwayFromZero)
{
    EXPECT_EQ(WavePos(0, 0, 50, 1234), 0);
    EXPECT_EQ(WavePos(0, 107, 0, 27), 40);     // 4320 / 107 = 40.37
    EXPECT_EQ(WavePos(0, 107, 0, 80), 120);    // 119.6
    EXPECT_EQ(WavePos(0, 107, 0, 107 + 27), 40);
    EXPECT_EQ(WavePos(7, 107, 0, 34), 40);     // from the origin
    EXPECT_EQ(WavePos(0, 100, 25, 0), 40);     // a quarter period ahead
    EXPECT_EQ(WavePos(0, 32, 0, 1), 5);        // 160 / 32 exactly
    EXPECT_EQ(WavePos(0, 64, 0, 1), 3);        // 2.5 away from zero
    EXPECT_EQ(WavePos(0, 64, 0, -1), -3);
    EXPECT_EQ(WavePos(0, -1, 0, 12345), 0);
}

TEST(MotorEvaluate, PowerZeroGivesNothingAndDrawsNothing)
{
    SeedGuard seed;
    TMotor m;
    m.AngleAmp = 90;
    m.LenAmp = 50;
    m.Spin = 100;
    m.AngleSpeed = m.LenSpeed = 100;
    m.SetDrive(100, 0, 0, true);
    int32_t angle = -1, len = -1;
    m.Evaluate(500, angle, len);
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(platform::RandSeed(), 0u);
}

TEST(MotorEvaluate, AngleFollowsTheWaveAtThePowersAmplitude)
{
    struct Case { uint8_t wave; uint8_t power; int32_t time; int32_t angle; };
    const Case cases[] = {
        { 0, 100, 27, 20 },     // step 40: the crest
        { 0, 100, 80, 340 },    // step 120: the trough, -20
        { 0, 50, 27, 10 },
        { 1, 100, 13, 10 },     // step 19 of the triangle: 0.475 x 20 = 9.5, to even
        { 8, 100, 0, 340 },     // the ramp starts at -100
    };
    for (const auto& c : cases) {
        SeedGuard seed;
        TMotor m;
        m.AngleAmp = 20;
        m.AngleSpeed = 100;
        m.AngleWave = c.wave;
        m.SetDrive(100, c.power, 0, true);
        ASSERT_EQ(m.AnglePeriod, 107);
        int32_t angle = 0, len = 0;
        m.Evaluate(c.time, angle, len);
        EXPECT_EQ(angle, c.angle) << int(c.wave) << " at " << c.time;
        EXPECT_EQ(len, 0);
    }
}

TEST(MotorEvaluate, SpinTurnsATenthOfADegreePerTick)
{
    struct Case { int8_t spin; int32_t time; int32_t angle; };
    const Case cases[] = {
        { 10, 0, 0 },
        { 10, 100, 10 },      // 10 degrees per second at 100 ticks per second
        { 10, 1000, 100 },
        { 10, 3650, 5 },      // 365 wraps
        { -10, 1000, 260 },   // -100
        { 1, 100000, 100 },   // k = 100: 1 degree per 1000 ticks
    };
    for (const auto& c : cases) {
        SeedGuard seed;
        TMotor m;
        m.Spin = c.spin;
        m.SetDrive(100, 100, 0, true);
        int32_t angle = 0, len = 0;
        m.Evaluate(c.time, angle, len);
        EXPECT_EQ(angle, c.angle) << int(c.spin) << " at " << c.time;
    }
}

TEST(MotorEvaluate, StandingDriveWithSpinHoldsTheFirstSample)
{
    // Speed 0: no periods and no spin part; the wave stays at sample 0, so
    // only the ramp (which starts at -100) shows.
    for (uint8_t wave = 0; wave < kWaveCount; ++wave) {
        SeedGuard seed;
        TMotor m;
        m.AngleAmp = 30;
        m.AngleWave = wave;
        m.Spin = 5;
        m.SetDrive(0, 100, 0, true);
        int32_t angle = -1, len = -1;
        m.Evaluate(777, angle, len);
        EXPECT_EQ(angle, wave == 8 ? 330 : 0) << int(wave);
    }
    // Without spin the channel is off.
    SeedGuard seed;
    TMotor m;
    m.AngleAmp = 30;
    m.AngleWave = 8;
    m.SetDrive(0, 100, 0, true);
    int32_t angle = -1, len = -1;
    m.Evaluate(777, angle, len);
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(platform::RandSeed(), 0u);
}

TEST(MotorEvaluate, LengthChannelAndItsDraws)
{
    SeedGuard seed;
    TMotor m;
    m.LenAmp = 10;
    m.LenSpeed = 100;
    m.AngleSpeed = 0;  // the length drift never fires
    m.SetDrive(100, 50, 0, true);
    int32_t angle = -1, len = -1;
    m.Evaluate(27, angle, len);
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(len, 5);  // amplitude 10 at half power, at the crest
    EXPECT_EQ(platform::RandSeed(), seedAfterDraws(0, 1));

    // An active angle channel draws two numbers, the drifting length
    // channel three; the drift is the first number as -10..10.
    SeedGuard again;
    TMotor both;
    both.AngleAmp = 10;
    both.AngleSpeed = 1;   // Random(2) > 1 never holds
    both.LenAmp = 10;
    both.SetDrive(100, 100, 0, true);
    both.Evaluate(5, angle, len);
    EXPECT_EQ(platform::RandSeed(), seedAfterDraws(0, 3));
    platform::SetRandSeed(0);
    EXPECT_EQ(both.AngleDrift, platform::Random(21) - 10);
}

TEST(MotorRecord, ChannelBytesFollowTheirAmplitude)
{
    const std::vector<uint8_t> bytes { 45, 100, 7, 0xF6, 3, 12, 64, 3, 50, 8, 0xFF };
    MemoryStream in(bytes);
    TMotor m;
    m.LoadFromStream(&in);
    EXPECT_EQ(m.AngleAmp, 45);
    EXPECT_EQ(m.AngleSpeed, 100);
    EXPECT_EQ(m.AngleJitter, 7);
    EXPECT_EQ(m.AnglePhase, -10);
    EXPECT_EQ(m.AngleWave, 3);
    EXPECT_EQ(m.LenAmp, 12);
    EXPECT_EQ(m.LenSpeed, 64);
    EXPECT_EQ(m.LenJitter, 3);
    EXPECT_EQ(m.LenPhase, 50);
    EXPECT_EQ(m.LenWave, 8);
    EXPECT_EQ(m.Spin, -1);
}

TEST(MotorRecord, ChannelOffKeepsItsOtherFields)
{
    TMotor m;
    m.AngleSpeed = 77;
    m.LenWave = 4;
    MemoryStream in(std::vector<uint8_t> { 0, 0, 5 });
    m.LoadFromStream(&in);
    EXPECT_EQ(m.AngleSpeed, 77);
    EXPECT_EQ(m.LenWave, 4);
    EXPECT_EQ(m.Spin, 5);
}

namespace {

// A skeleton with two bones besides itself, in a bone list.
struct Figure {
    Figure()
    {
        skeleton = std::make_unique<tskelet>("robo", &bones);
        a = skeleton->AddChild(std::make_unique<tvect>(skeleton.get(), 1, 90, 100, &bones));
        b = a->AddChild(std::make_unique<tvect>(a, 2, 0, 60, &bones));
    }
    trobot& robot() { return *skeleton->GetRobot(); }
    BoneList bones;
    std::unique_ptr<tskelet> skeleton;
    tvect* a = nullptr;
    tvect* b = nullptr;
};

}

TEST(RobotRecord, CarriesEveryBonesMotorInListOrder)
{
    Figure f;
    ASSERT_NE(f.skeleton->GetRobot(), nullptr);
    EXPECT_EQ(f.robot().BoneCount(), 3);
    EXPECT_EQ(f.robot().GetBoneMotor(1), f.a->Motor.get());
    EXPECT_EQ(f.robot().GetBoneMotor(0), f.skeleton->Motor.get());
    EXPECT_EQ(f.robot().GetBoneMotor(3), nullptr);
    EXPECT_EQ(f.robot().GetBoneMotor(-1), nullptr);

    const std::vector<uint8_t> bytes {
        'o', 0xAB, 0xCD,                       // marker, reserved
        0, 0, 3,                               // the robot: spin 3
        45, 100, 7, 0xF6, 3, 0, 0,             // bone 1: angle channel
        0, 12, 64, 3, 50, 8, 0xFE,             // bone 2: length channel
    };
    MemoryStream in(bytes);
    f.robot().LoadFromStream(&in);
    EXPECT_EQ(f.robot().Spin, 3);
    EXPECT_EQ(f.a->Motor->AngleAmp, 45);
    EXPECT_EQ(f.b->Motor->LenSpeed, 64);
    EXPECT_EQ(f.b->Motor->Spin, -2);
    EXPECT_EQ(savedRecord(f.robot()), bytes);
}

TEST(RobotRecord, WithoutMarkerTheBonesFollowAtOnce)
{
    Figure f;
    f.robot().Spin = 9;
    const std::vector<uint8_t> bytes { 0, 0, 0, 0, 0, 4, 0, 0, 5 };
    MemoryStream in(bytes);
    f.robot().LoadFromStream(&in);
    EXPECT_EQ(in.Position(), 9);
    EXPECT_EQ(f.robot().Spin, 9);  // its own record was not there
    EXPECT_EQ(f.a->Motor->Spin, 4);
    EXPECT_EQ(f.b->Motor->Spin, 5);
    // Written back it has the marker and the robot's own record.
    EXPECT_EQ(savedRecord(f.robot()), (std::vector<uint8_t> { 'o', 0, 0, 0, 0, 9, 0, 0, 4, 0, 0, 5 }));
}

TEST(RobotRecord, CutRecordRaisesAndKeepsWhatWasRead)
{
    const std::vector<uint8_t> whole { 'o', 0, 0, 0, 0, 3, 0, 0, 4, 0, 0, 5 };
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        Figure g;
        MemoryStream in(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_THROW(g.robot().LoadFromStream(&in), ReadFailure) << cut;
        EXPECT_EQ(g.a->Motor->Spin, cut > 8 ? 4 : 0) << cut;
    }
}

TEST(RobotDrive, DrivesEveryBone)
{
    Figure f;
    f.a->Motor->AngleSpeed = 100;
    f.robot().SetDrive(100, 80, 40, true);
    EXPECT_EQ(f.robot().GetSpeed(), 100);
    EXPECT_EQ(f.a->Motor->GetPower(), 80);
    EXPECT_EQ(f.a->Motor->TimeOrigin, 40);
    EXPECT_EQ(f.a->Motor->AnglePeriod, 107);
    EXPECT_EQ(f.b->Motor->GetSpeed(), 100);

    trobot lonely(nullptr);
    EXPECT_EQ(lonely.BoneCount(), -1);
    lonely.SetDrive(10, 10, 0, false);
    EXPECT_EQ(lonely.GetPower(), 10);
}

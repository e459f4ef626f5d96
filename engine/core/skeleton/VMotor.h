#pragma once
// Procedural motion of bones. A TMotor turns a time in ticks (20 per frame)
// into an angle offset (a waveform swing plus a steady spin) and a length
// offset (a second waveform), scaled by the drive power and slowly disturbed
// by random drift from the thread's generator. A trobot is the motor of a
// skeleton's root: it also loads, stores and drives the motors of every bone
// of that skeleton. Main thread only (or the one thread that owns the actor).

#include "engine/core/geometry/VectCnst.h"

#include <array>
#include <cstdint>

namespace engine {

class tskelet;

// 11 waveforms of 17 samples (sample 16 closes the cycle), -100..100.
inline constexpr int kWaveCount = 11;
extern const std::array<std::array<int8_t, 17>, kWaveCount> WaveTable;
// Indexed by a channel speed div 8; the last entry is never reached.
extern const std::array<int32_t, 33> SpeedTable;

// Steps per waveform cycle.
inline constexpr int32_t kWaveSteps = 160;

// The waveform at step pos of a 160-step cycle, interpolated between samples
// 10 steps apart; a wave number beyond the table reads row 0.
double WaveSample(int32_t pos, uint8_t wave);
// The step of a wave of the given period (ticks) and phase (percent of the
// period) at time; 0 for a zero period.
int32_t WavePos(int32_t origin, int32_t period, int32_t phase, int32_t time);
double WaveValue(int32_t origin, int32_t period, int32_t phase, uint8_t wave, int32_t time);

class TMotor {
public:
    // owner: the skeleton of a robot, not owned; plain motors have none.
    explicit TMotor(tskelet* owner = nullptr);
    virtual ~TMotor() = default;
    TMotor(const TMotor&) = delete;
    TMotor& operator=(const TMotor&) = delete;

    // Angle in 0..359 and the length offset at time. Draws from the
    // thread's generator (two numbers for an active angle channel, one or
    // three for an active length channel).
    virtual void Evaluate(int32_t time, int32_t& angle, int32_t& lenOffset);
    virtual void Reset();
    // One motor record: 3 to 11 bytes, the channel bytes present only when
    // the channel's amplitude is not 0. A cut record raises ReadFailure;
    // the fields read before the cut keep what they read.
    virtual void LoadFromStream(Stream* stream);
    virtual void SaveToStream(Stream* stream);
    virtual void SetDrive(uint8_t speed, uint8_t power, int32_t time, bool restart);

    uint8_t GetSpeed() const { return Speed; }
    uint8_t GetPower() const { return Power; }

    uint8_t Speed = 0;
    uint8_t Power = 0;
    uint16_t AnglePeriod = 0;
    uint16_t LenPeriod = 0;
    uint8_t AngleAmp = 0;
    uint8_t AngleSpeed = 0;
    uint8_t AngleJitter = 0;
    uint8_t AngleWave = 0;
    int8_t AnglePhase = 0;
    uint8_t LenAmp = 0;
    uint8_t LenSpeed = 0;
    int8_t LenPhase = 0;
    uint8_t LenJitter = 0;
    uint8_t LenWave = 0;
    int8_t Spin = 0;
    int16_t AngleDrift = 0;
    int16_t LenShift = 0;
    int16_t LenSwell = 0;
    int16_t SpinAngle = 0;
    tskelet* Owner = nullptr;
    int32_t TimeOrigin = 0;

    // The plain motor record, whatever the motor's class (a robot stores its
    // bones' records this way).
    void readRecord(platform::ByteCursor& in);
    void writeRecord(platform::ByteWriter& out) const;
};

class trobot : public TMotor {
public:
    // skeleton: the figure whose bone list the robot drives; not owned.
    explicit trobot(tskelet* skeleton);

    // The robot record: marker, two reserved bytes, the robot's own motor
    // record (read only behind the marker 'o'), then one motor record per
    // bone 1 .. BoneCount-1 in bone-list order.
    void LoadFromStream(Stream* stream) override;
    void SaveToStream(Stream* stream) override;
    void Reset() override;
    void SetDrive(uint8_t speed, uint8_t power, int32_t time, bool restart) override;

    // The motor of entry index of the skeleton's bone list; nullptr without a
    // skeleton or list, outside the list, or for an entry that is no bone.
    TMotor* GetBoneMotor(int32_t index) const;
    // The bone list's count; -1 without a skeleton or list.
    int32_t BoneCount() const;

    static constexpr uint8_t kMarker = 'o';
    uint8_t Marker = 0;
    uint8_t Reserved[2] = {};
};

}

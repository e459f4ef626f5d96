#pragma once
// Slides: the state of one actor at one frame of its track (flags, position,
// phase, size, motor drive, and in key slides a pose and a motor set-up), the
// per-track list of them, and the change record that cassettes carry.
//
// Stored forms, little-endian:
// - slide record: int16 State, int32 X, Y, Z, uint8 Phase, Size, MotorSpeed,
//   MotorPower, int32 PoseRef, int32 MotorRef, int16 PoseLen and the pose
//   bytes, int16 MotorLen and the motor bytes (30 bytes without either);
// - slide list: int32 Count, then Count slide records in frame order;
// - change record: a flags byte, then the parts its flags name in the order
//   state, position, drive, motor, pose (see WriteDelta).
//
// Pose bytes are one (length, angle) pair per free bone of the actor's bone
// list: length in units of 20, angle in units of AngleUnit degrees.
//
// Ownership: a slide owns its pose and motor bytes, but CopyTo shares them
// with the slide it copies into (a track's composed slide), so they are held
// by shared pointers. A slide list owns its slides. Actors and robots are
// only referred to. Main thread only (or the one thread that owns the actor).

#include "engine/core/geometry/VectCnst.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class tgobject;
class trobot;

// Flags of a change record.
inline constexpr uint8_t sdPosition = 0x01;
inline constexpr uint8_t sdPose = 0x02;
inline constexpr uint8_t sdDrive = 0x04;
inline constexpr uint8_t sdMotor = 0x08;
inline constexpr uint8_t sdState = 0x10;

inline constexpr int kSlideRecordBaseSize = 30;

// The pose pair: length / 20 rounded, within 0..127 (slides and pose
// records alike); a slide's angle brought into 0..359 first, then
// divided by AngleUnit, truncating (0..59).
uint8_t PoseLengthByte(double length);
uint8_t SlideAngleByte(double angle);

class tSlide {
public:
    explicit tSlide(TPoint3D position = {}, int32_t poseRef = 0, int32_t motorRef = 0);

    // One slide record, every field checked: a cut record raises ReadFailure.
    static std::unique_ptr<tSlide> CreateFromStream(Stream* stream);
    static std::unique_ptr<tSlide> CreateFromStream(platform::ByteCursor& in);
    void SaveToStream(Stream* stream) const;

    bool HasPose() const { return Pose != nullptr; }
    bool HasMotor() const { return Motor != nullptr; }

    // Copies every field into dest; the pose and motor bytes are shared.
    void CopyTo(tSlide* dest) const;
    // An independent copy (pose and motor bytes copied) through the record.
    std::unique_ptr<tSlide> Clone() const;

    // The change-record flags against the previous frame's slide; 0 without one.
    uint8_t DeltaFlags(const tSlide* prev) const;
    void WriteDelta(Stream* stream, uint8_t flags) const;
    void WriteDelta(platform::ByteWriter& out, uint8_t flags) const;
    // Reads the parts that follow a flags byte the caller has read, each
    // checked. Parts left out keep their values.
    void ReadDelta(Stream* stream, uint8_t flags);
    void ReadDelta(platform::ByteCursor& in, uint8_t flags);
    void WritePoseDelta(platform::ByteWriter& out) const;
    // Reads the pose part when flags has sdPose; pairs the record does not
    // reach keep their values.
    void ReadPoseDelta(Stream* stream, uint8_t flags);
    void ReadPoseDelta(platform::ByteCursor& in, uint8_t flags);

    // Whether this slide's pose differs from other pose bytes: true when
    // either is missing or they differ in length or in any byte.
    bool PoseDiffers(const platform::MemoryStream* pose) const;

    // Pose bytes from / to an actor (the tactor's bone list); nothing for an
    // object that is not an actor. Step < 0 jumps to the pose, 0 starts an
    // interpolation towards it, 1..20 advances the running one.
    void StorePose(tgobject* actor);
    void LoadPose(tgobject* actor, int32_t step);
    // The pose between this slide's and to's, step of span: lengths in
    // units, angles the shorter way round, in pose units. Written over this
    // slide's pose from its start; a pair that to lacks reads as 0, 0.
    void TweenPose(const tSlide& from, const tSlide& to, int32_t step, int32_t span);

    // The robot's record as motor bytes; the robot's time origin := time and
    // its drive is copied into MotorSpeed and MotorPower.
    void StoreMotor(trobot* robot, int32_t time);
    // A cut motor record loads what it holds and raises nothing.
    void LoadMotor(trobot* robot);

    // The whole slide from an actor / onto an actor (a jump).
    void Capture(tgobject* actor);
    void ApplyTo(tgobject* actor);

    int16_t State = 0;
    TPoint3D Position;
    uint8_t Phase = 0;
    uint8_t Size = 0;
    uint8_t MotorSpeed = 0;
    uint8_t MotorPower = 0;
    int32_t MotorRef = 0;
    int32_t PoseRef = 0;
    std::shared_ptr<platform::MemoryStream> Pose;
    std::shared_ptr<platform::MemoryStream> Motor;
};

class tSlideList {
public:
    int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
    // nullptr outside 0..Count-1.
    tSlide* Items(int32_t index) const;
    // Takes the slide; nullptr is ignored.
    void Add(std::unique_ptr<tSlide> slide);
    // index limited to 0..Count; nullptr is ignored.
    void Insert(int32_t index, std::unique_ptr<tSlide> slide);

    // A stream at its end, or a count below 1, gives an empty list. A cut
    // record raises the read error and leaves the slides read before it.
    void LoadFromStream(Stream* stream);
    void LoadFromStream(platform::ByteCursor& in);
    void SaveToStream(Stream* stream) const;

    void Clear() { m_items.clear(); }
    // Removes slide index and relinks; nothing outside 0..Count-1.
    void DeleteSlide(int32_t index);
    // Recomputes PoseRef and MotorRef from slide from on and drops pose
    // bytes equal to the last kept pose.
    void Relink(int32_t from);

private:
    std::vector<std::unique_ptr<tSlide>> m_items;
};

}

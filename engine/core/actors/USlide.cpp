#include "engine/core/actors/USlide.h"

#include "engine/core/actors/Actors.h"
#include "engine/core/files/ReadFailure.h"
#include "engine/core/skeleton/VMotor.h"
#include "platform/arith/Arith.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace engine {

namespace {

// Byte counts stored in 16 bits: a buffer never grows past what the count
// can say, so a record always reads back in step.
constexpr int64_t kMaxStoredBytes = 0x7FFF;

void writeTo(Stream* stream, const platform::ByteWriter& out)
{
    stream->WriteBuffer(out.data().data(), static_cast<int64_t>(out.size()));
}

std::shared_ptr<platform::MemoryStream> readBytes(platform::ByteCursor& in, size_t n, const char* field)
{
    const std::span<const uint8_t> bytes = in.view(n, field);
    return std::make_shared<platform::MemoryStream>(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

const std::vector<uint8_t>& bytesOf(const std::shared_ptr<platform::MemoryStream>& s)
{
    return s->bytes();
}

// Overwrites (or appends) bytes at offset of a buffer, leaving what follows.
void writeAt(platform::MemoryStream& s, int64_t offset, const uint8_t* data, int64_t n)
{
    s.SetPosition(offset);
    s.WriteBuffer(data, n);
}

bool freeBone(const tvect* bone) { return bone && !TestFlag(bone->Flags, kBoneLocked); }

}

uint8_t PoseLengthByte(double length)
{
    return static_cast<uint8_t>(std::clamp(platform::Round(length / 20), 0, 127));
}

uint8_t SlideAngleByte(double angle)
{
    int32_t a = platform::Round(angle) % 360;
    if (a < 0)
        a += 360;
    return static_cast<uint8_t>(a / AngleUnit);
}

tSlide::tSlide(TPoint3D position, int32_t poseRef, int32_t motorRef)
    : Position(position)
    , MotorRef(motorRef)
    , PoseRef(poseRef)
{
}

std::unique_ptr<tSlide> tSlide::CreateFromStream(Stream* stream)
{
    StreamCursor in(stream, "tSlide");
    return CreateFromStream(*in);
}

std::unique_ptr<tSlide> tSlide::CreateFromStream(platform::ByteCursor& in)
{
    platform::RecordScope scope(in, "tSlide");
    auto slide = std::make_unique<tSlide>();
    slide->State = in.i16("State");
    slide->Position.X = in.i32("Position.X");
    slide->Position.Y = in.i32("Position.Y");
    slide->Position.Z = in.i32("Position.Z");
    slide->Phase = in.u8("Phase");
    slide->Size = in.u8("Size");
    slide->MotorSpeed = in.u8("MotorSpeed");
    slide->MotorPower = in.u8("MotorPower");
    slide->PoseRef = in.i32("PoseRef");
    slide->MotorRef = in.i32("MotorRef");
    const int16_t poseLen = in.i16("PoseLen");
    if (poseLen > 0)
        slide->Pose = readBytes(in, static_cast<size_t>(poseLen), "Pose");
    const int16_t motorLen = in.i16("MotorLen");
    if (motorLen > 0)
        slide->Motor = readBytes(in, static_cast<size_t>(motorLen), "Motor");
    return slide;
}

void tSlide::SaveToStream(Stream* stream) const
{
    platform::ByteWriter out;
    out.i16(State);
    out.i32(Position.X);
    out.i32(Position.Y);
    out.i32(Position.Z);
    out.u8(Phase);
    out.u8(Size);
    out.u8(MotorSpeed);
    out.u8(MotorPower);
    out.i32(PoseRef);
    out.i32(MotorRef);
    for (const auto* part : { &Pose, &Motor }) {
        const int64_t n = *part ? std::min((*part)->Size(), kMaxStoredBytes) : 0;
        out.i16(static_cast<int16_t>(n));
        if (n > 0)
            out.bytes(bytesOf(*part).data(), static_cast<size_t>(n));
    }
    writeTo(stream, out);
}

void tSlide::CopyTo(tSlide* dest) const
{
    if (dest)
        *dest = *this;
}

std::unique_ptr<tSlide> tSlide::Clone() const
{
    platform::MemoryStream s;
    SaveToStream(&s);
    s.SetPosition(0);
    return CreateFromStream(&s);
}

uint8_t tSlide::DeltaFlags(const tSlide* prev) const
{
    if (!prev)
        return 0;
    uint8_t flags = 0;
    if (!SamePoint3D(Position, prev->Position))
        flags |= sdPosition;
    if (HasPose())
        flags |= sdPose;
    if (State != prev->State || Phase != prev->Phase || Size != prev->Size)
        flags |= sdState;
    if (MotorSpeed != prev->MotorSpeed || MotorPower != prev->MotorPower)
        flags |= sdDrive;
    if (HasMotor())
        flags |= sdMotor;
    return flags;
}

void tSlide::WriteDelta(Stream* stream, uint8_t flags) const
{
    platform::ByteWriter out;
    WriteDelta(out, flags);
    writeTo(stream, out);
}

void tSlide::WriteDelta(platform::ByteWriter& out, uint8_t flags) const
{
    if (!HasMotor())
        flags &= static_cast<uint8_t>(~sdMotor);
    if (!HasPose())
        flags &= static_cast<uint8_t>(~sdPose);
    out.u8(flags);
    if (flags & sdState) {
        out.u8(static_cast<uint8_t>(State));
        out.u8(Phase);
        out.u8(Size);
    }
    if (flags & sdPosition) {
        out.i32(Position.X);
        out.i32(Position.Y);
        out.i32(Position.Z);
    }
    if (flags & sdDrive) {
        out.u8(MotorSpeed);
        out.u8(MotorPower);
    }
    if (flags & sdMotor) {
        // The count is one byte: longer set-ups are cut, never misread.
        const auto count = static_cast<uint8_t>(Motor->Size());
        out.u8(MotorSpeed);
        out.u8(MotorPower);
        out.u8(count);
        out.bytes(bytesOf(Motor).data(), count);
    }
    if (flags & sdPose)
        WritePoseDelta(out);
}

void tSlide::WritePoseDelta(platform::ByteWriter& out) const
{
    const auto pairs = static_cast<uint8_t>(Pose ? Pose->Size() / 2 : 0);
    out.u8(pairs);
    if (pairs > 0)
        out.bytes(bytesOf(Pose).data(), 2u * pairs);
}

void tSlide::ReadDelta(Stream* stream, uint8_t flags)
{
    if (flags == 0)
        return;
    StreamCursor in(stream, "tSlide delta");
    ReadDelta(*in, flags);
}

void tSlide::ReadDelta(platform::ByteCursor& in, uint8_t flags)
{
    if (flags == 0)
        return;
    platform::RecordScope scope(in, "tSlide delta");
    if (flags & sdState) {
        const uint8_t low = in.u8("State");
        State = static_cast<int16_t>((static_cast<uint16_t>(State) & 0xFF00u) | low);
        Phase = in.u8("Phase");
        Size = in.u8("Size");
    }
    if (flags & sdPosition) {
        // Taken whole: a cut position leaves the old one.
        platform::ByteCursor position = in.slice(12, "Position");
        const int32_t x = position.i32("X");
        const int32_t y = position.i32("Y");
        Position = { x, y, position.i32("Z") };
    }
    if (flags & sdDrive) {
        MotorSpeed = in.u8("MotorSpeed");
        MotorPower = in.u8("MotorPower");
    }
    if (flags & sdMotor) {
        MotorSpeed = in.u8("MotorSpeed");
        MotorPower = in.u8("MotorPower");
        const uint8_t count = in.u8("MotorCount");
        if (count != 0) {
            const std::span<const uint8_t> bytes = in.view(count, "Motor");
            if (!Motor)
                Motor = std::make_shared<platform::MemoryStream>();
            writeAt(*Motor, 0, bytes.data(), count);
        }
    }
    ReadPoseDelta(in, flags);
}

void tSlide::ReadPoseDelta(Stream* stream, uint8_t flags)
{
    if (!(flags & sdPose))
        return;
    StreamCursor in(stream, "tSlide delta");
    ReadPoseDelta(*in, flags);
}

void tSlide::ReadPoseDelta(platform::ByteCursor& in, uint8_t flags)
{
    if (!(flags & sdPose))
        return;
    platform::RecordScope scope(in, "tSlide delta");
    const uint8_t pairs = in.u8("PosePairs");
    const std::span<const uint8_t> bytes = in.view(2u * pairs, "Pose");
    if (!Pose)
        Pose = std::make_shared<platform::MemoryStream>();
    writeAt(*Pose, 0, bytes.data(), 2 * pairs);
}

bool tSlide::PoseDiffers(const platform::MemoryStream* pose) const
{
    if (!pose || !Pose)
        return true;
    return pose->bytes() != Pose->bytes();
}

void tSlide::StorePose(tgobject* object)
{
    auto* actor = dynamic_cast<tactor*>(object);
    if (!actor)
        return;
    if (!Pose)
        Pose = std::make_shared<platform::MemoryStream>();
    Pose->SetPosition(0);
    for (tgobject* entry : actor->Bones) {
        tvect* bone = BoneOf(entry);
        if (!freeBone(bone))
            continue;
        const uint8_t pair[2] = { PoseLengthByte(bone->Length), SlideAngleByte(bone->Angle) };
        Pose->WriteBuffer(pair, 2);
    }
}

void tSlide::LoadPose(tgobject* object, int32_t step)
{
    auto* actor = dynamic_cast<tactor*>(object);
    if (!actor || !Pose)
        return;
    if (step <= 0)
        actor->SetFlip(TestFlag(State, kBoneFlipped), 0);
    const std::vector<uint8_t>& bytes = Pose->bytes();
    size_t at = 0;
    for (tgobject* entry : actor->Bones) {
        tvect* bone = BoneOf(entry);
        if (!freeBone(bone))
            continue;
        uint8_t length = 0, angle = 0;
        if (step <= 0) {
            if (at < bytes.size())
                length = bytes[at];
            if (at + 1 < bytes.size())
                angle = bytes[at + 1];
            at += 2;
        }
        bone->SetPoseTarget(length * 20, angle * AngleUnit, step);
    }
}

void tSlide::TweenPose(const tSlide& from, const tSlide& to, int32_t step, int32_t span)
{
    if (!from.Pose || span == 0)
        return;
    const std::vector<uint8_t>& a = from.Pose->bytes();
    const std::vector<uint8_t> b = to.Pose ? to.Pose->bytes() : std::vector<uint8_t> {};
    std::vector<uint8_t> out(a.size() / 2 * 2);
    for (size_t i = 0; i + 1 < a.size(); i += 2) {
        const uint8_t lb = i < b.size() ? b[i] : 0;
        const uint8_t ab = i + 1 < b.size() ? b[i + 1] : 0;
        out[i] = static_cast<uint8_t>(LerpInt(a[i], lb, step, span));
        const double angle = LerpAngle(step, span, a[i + 1] * AngleUnit, ab * AngleUnit);
        out[i + 1] = static_cast<uint8_t>(platform::Round(angle) / AngleUnit);
    }
    if (!Pose)
        Pose = std::make_shared<platform::MemoryStream>();
    writeAt(*Pose, 0, out.data(), static_cast<int64_t>(out.size()));
}

void tSlide::StoreMotor(trobot* robot, int32_t time)
{
    if (!robot)
        return;
    if (Motor)
        Motor->Clear();
    else
        Motor = std::make_shared<platform::MemoryStream>();
    robot->SaveToStream(Motor.get());
    robot->TimeOrigin = time;
    MotorSpeed = robot->GetSpeed();
    MotorPower = robot->GetPower();
}

void tSlide::LoadMotor(trobot* robot)
{
    if (!robot || !Motor)
        return;
    Motor->SetPosition(0);
    // Motor bytes may come from a change record cut to 255 bytes: the robot
    // keeps what the bytes hold, and a slide being shown is no failed load.
    try {
        robot->LoadFromStream(Motor.get());
    } catch (const ReadFailure&) {
    }
}

void tSlide::Capture(tgobject* object)
{
    auto* actor = dynamic_cast<tactor*>(object);
    if (!actor)
        return;
    State = actor->Flags;
    Phase = actor->Phase;
    Size = actor->Size;
    if (trobot* robot = actor->GetRobot()) {
        MotorSpeed = robot->GetSpeed();
        MotorPower = robot->GetPower();
        StoreMotor(robot, robot->TimeOrigin);
    }
    StorePose(actor);
    Position = actor->Start;
}

void tSlide::ApplyTo(tgobject* object)
{
    auto* actor = dynamic_cast<tactor*>(object);
    if (!actor)
        return;
    actor->SavedState = State;
    actor->SelectPhase(Phase);
    actor->Size = Size;
    LoadMotor(actor->GetRobot());
    LoadPose(actor, -1);
    actor->SetDepth(Position.Z);
    TPoint3D end;
    actor->MoveStart(Position.X, Position.Y, end, Position.Z);
}

tSlide* tSlideList::Items(int32_t index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

void tSlideList::Add(std::unique_ptr<tSlide> slide)
{
    if (slide)
        m_items.push_back(std::move(slide));
}

void tSlideList::Insert(int32_t index, std::unique_ptr<tSlide> slide)
{
    if (!slide)
        return;
    index = std::clamp(index, 0, Count());
    m_items.insert(m_items.begin() + index, std::move(slide));
}

void tSlideList::LoadFromStream(Stream* stream)
{
    Clear();
    // No stream at all is the read error.
    StreamCursor in(stream, "tSlideList");
    LoadFromStream(*in);
}

void tSlideList::LoadFromStream(platform::ByteCursor& in)
{
    Clear();
    // An exhausted stream is an empty list.
    if (in.atEnd())
        return;
    platform::RecordScope scope(in, "tSlideList");
    const int32_t count = in.i32("Count");
    if (count < 1)
        return;
    // The count is not trusted for the reservation: every slide takes at
    // least its fixed part.
    m_items.reserve(std::min<size_t>(static_cast<size_t>(count), in.remaining() / kSlideRecordBaseSize));
    for (int32_t i = 0; i < count; ++i)
        m_items.push_back(tSlide::CreateFromStream(in));
}

void tSlideList::SaveToStream(Stream* stream) const
{
    uint8_t b[4];
    platform::putI32(b, Count());
    stream->WriteBuffer(b, 4);
    for (const auto& slide : m_items)
        slide->SaveToStream(stream);
}

void tSlideList::DeleteSlide(int32_t index)
{
    if (index < 0 || index >= Count())
        return;
    m_items.erase(m_items.begin() + index);
    Relink(index > 0 ? index - 1 : 0);
}

void tSlideList::Relink(int32_t from)
{
    from = std::max(from, 0);
    if (from >= Count() - 1)
        return;
    int32_t pose = 0;
    int32_t motor = 0;
    if (from >= 2) {
        pose = m_items[static_cast<size_t>(from - 1)]->PoseRef;
        motor = m_items[static_cast<size_t>(from - 1)]->MotorRef;
    }
    const platform::MemoryStream* kept = nullptr;
    for (int32_t i = from; i < Count(); ++i) {
        tSlide& slide = *m_items[static_cast<size_t>(i)];
        if (slide.HasPose()) {
            if (!kept || slide.PoseDiffers(kept)) {
                pose = i;
                kept = slide.Pose.get();
            } else {
                slide.Pose.reset();
            }
        }
        if (slide.HasMotor())
            motor = i;
        slide.PoseRef = pose;
        slide.MotorRef = motor;
    }
}

}

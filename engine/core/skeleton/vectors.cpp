#include "engine/core/skeleton/vectors.h"

#include "engine/core/files/ReadFailure.h"
#include "engine/core/geometry/MPointHandles.h"
#include "engine/core/geometry/Mathfunc.h"
#include "platform/arith/Arith.h"
#include "platform/canvas/Canvas.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr TColor kRed = 0x0000FF;
constexpr TColor kYellow = 0x00FFFF;
constexpr TColor kGreen = 0x00FF00;
constexpr TColor kBlack = 0x000000;
constexpr uint8_t kForegroundTrack = 3;
// Handle levels from this on make the bone's own handle only.
constexpr int32_t kOwnHandleLevel = 10;

const char kDepthDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int32_t kDepthDigitCount = sizeof kDepthDigits - 1;

// Coordinates wrap in 32 bits as the stored positions always have.
int32_t add32(int32_t a, int64_t b) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(a) + b)); }

void writeTo(Stream* stream, const platform::ByteWriter& out)
{
    stream->WriteBuffer(out.data().data(), static_cast<int64_t>(out.size()));
}


}

tvect::tvect(tvect* parent, int16_t id, int32_t angle, int32_t length, BoneList* bones)
    : Parent(parent)
    , Motor(std::make_unique<TMotor>())
    , Length(static_cast<float>(length))
    , Angle(static_cast<float>(angle))
    , Root(parent ? parent->Root : this)
{
    Kind = kBoneKind;
    Flags = kBoneRelativeAngle;
    Id = id;
    TPoint3D p;
    if (parent)
        MoveStart(parent->EndPoint.X, parent->EndPoint.Y, p, parent->EndPoint.Z);
    else
        MoveStart(0, 0, p, 0);
    if (bones) {
        Owner = bones;
        bones->push_back(this);
    }
}

tvect::~tvect()
{
    while (!m_children.empty())
        m_children.pop_back();
    ReleaseHandle(Handle);
}

std::unique_ptr<tvect> tvect::CreateFromStream(tvect* parent, Stream* stream, BoneList* bones)
{
    StreamCursor in(stream, "tvect");
    return CreateFromStream(parent, *in, bones);
}

std::unique_ptr<tvect> tvect::CreateFromStream(tvect* parent, platform::ByteCursor& in, BoneList* bones)
{
    const size_t listed = bones ? bones->size() : 0;
    try {
        auto bone = std::make_unique<tvect>(parent, 0, 0, 0, bones);
        ReadLimits limits;
        bone->readBone(in, bones, limits, 1);
        return bone;
    } catch (...) {
        if (bones)
            bones->resize(listed);
        throw;
    }
}

void tvect::readBone(platform::ByteCursor& in, BoneList* bones, ReadLimits& limits, int32_t depth)
{
    platform::RecordScope scope(in, "tvect");
    Kind = in.i16("Kind");
    Id = in.i16("Id");
    Flags = in.i16("Flags");
    Length = in.f32("Length");
    if (!(std::fabs(Length) <= kMaxBoneLength))
        in.reject("Length");
    Angle = in.f32("Angle");
    const int32_t phases = PhaseCount();
    for (int32_t i = 0; i < phases; ++i)
        Keys[static_cast<size_t>(i)] = in.u16("Keys");
    TPoint3D p;
    if (Parent)
        MoveStart(Parent->EndPoint.X, Parent->EndPoint.Y, p, Parent->EndPoint.Z);
    else
        MoveStart(0, 0, p, 0);
    readChildren(in, bones, limits, depth);
}

void tvect::readChildren(platform::ByteCursor& in, BoneList* bones, ReadLimits& limits, int32_t depth)
{
    const int16_t count = in.i16("ChildCount");
    if (count <= 0)
        return;
    // Each child record holds at least its fixed fields, its keys and its
    // own child count.
    const size_t smallest = 16 + 2 * static_cast<size_t>(std::max(0, PhaseCount()));
    if (depth >= kMaxBoneDepth || static_cast<size_t>(count) > in.remaining() / smallest)
        in.reject("ChildCount");
    for (int16_t i = 0; i < count; ++i) {
        if (++limits.bones > kMaxBones)
            in.reject("ChildCount");
        tvect* child = AddChild(std::make_unique<tvect>(this, 0, 0, 0, bones));
        child->readBone(in, bones, limits, depth + 1);
    }
}

void tvect::writeBone(platform::ByteWriter& out, bool compact)
{
    if (compact) {
        out.u8(static_cast<uint8_t>(Flags));
    } else {
        out.i16(Kind);
        out.i16(Id);
        out.i16(Flags);
    }
    out.f32(Length);
    out.f32(Angle);
    const int32_t phases = PhaseCount();
    for (int32_t i = 0; i < phases; ++i)
        out.u16(Keys[static_cast<size_t>(i)]);
    writeChildren(out, compact, !compact);
}

void tvect::writeChildren(platform::ByteWriter& out, bool compact, bool wideCount)
{
    if (!wideCount)
        out.u8(static_cast<uint8_t>(m_children.size()));
    else
        out.i16(static_cast<int16_t>(m_children.size()));
    for (auto& child : m_children)
        child->writeBone(out, compact);
}

void tvect::SaveToStream(Stream* stream)
{
    if (!stream)
        return;
    platform::ByteWriter out;
    writeBone(out, false);
    writeTo(stream, out);
}

void tvect::SaveCompact(Stream* stream)
{
    if (!stream)
        return;
    platform::ByteWriter out;
    writeBone(out, true);
    writeTo(stream, out);
}

std::string tvect::Signature()
{
    std::string out;
    signature(out, 0);
    return out;
}

void tvect::signature(std::string& out, int32_t depth)
{
    // Depths beyond the digits share the last one.
    out += kDepthDigits[std::min(depth, kDepthDigitCount - 1)];
    for (auto& child : m_children)
        child->signature(out, depth + 1);
}

bool tvect::flipped() const { return Root && TestFlag(Root->Flags, kBoneFlipped); }

double tvect::AbsAngle()
{
    // While a placement is under way the angles stand still: each bone
    // works its angle out once, and its children build on it.
    const uint32_t placement = Root ? Root->m_placement : 0;
    if (placement != 0 && m_angleIn == placement)
        return m_placedAngle;
    double a = static_cast<double>(Angle) + MotorAngle;
    if (Parent)
        a += Parent->AbsAngle();
    if (a > 359)
        a -= 360;
    else if (a < -359)
        a += 360;
    if (placement != 0) {
        m_angleIn = placement;
        m_placedAngle = a;
    }
    return a;
}

void tvect::CalcEnd(TPoint3D& p)
{
    placeEnd(AbsAngle(), GetSize());
    p = EndPoint;
}

void tvect::placeEnd(double absAngle, int32_t size)
{
    const int32_t z = Start.Z;
    EndPoint.Z = z;
    if (Parent)
        Start = Parent->EndPoint;
    double a = absAngle;
    if (flipped())
        a = 360 - a;
    a = DegToRad(a);
    const double reach = (static_cast<double>(Length) + MotorLength) * size / 50;
    m_direction.of(a);
    EndPoint.X = add32(Start.X, platform::Round64(m_direction.sin * reach));
    EndPoint.Y = add32(Start.Y, -platform::Round64(m_direction.cos * reach));
    Start.Z = z;
    EndPoint.Z = z;
}

void tvect::BonePoint(int32_t x, int32_t y, TPoint& p)
{
    const bool placed = placedNow();
    const int32_t size = placed ? m_placedSize : GetSize();
    if (Length == 0) {
        p = { add32(Start.X, MulDiv64(x, size, 50)), add32(Start.Y, MulDiv64(y, size, 50)) };
    } else {
        if (!placed) {
            const double absAngle = AbsAngle();
            placeEnd(absAngle, size);
            double b = absAngle - 90;
            if (flipped())
                b = 360 - b;
            if (b < 0)
                b += 360;
            m_side.of(DegToRad(b));
        }
        const double dx = static_cast<double>(EndPoint.X) - Start.X;
        const double dy = static_cast<double>(EndPoint.Y) - Start.Y;
        const double baseX = Start.X + x * dx / 100;
        const double baseY = Start.Y + x * dy / 100;
        const double d = static_cast<double>(size) * y / 50;
        p.X = platform::Round(baseX + m_side.sin * d / 100);
        p.Y = platform::Round(baseY - m_side.cos * d / 100);
    }
    if (!placed && Root && Root->m_placement != 0) {
        m_placedIn = Root->m_placement;
        m_placedSize = static_cast<uint8_t>(size);
    }
}

tvect::DrawPlacement::DrawPlacement(tvect& root)
    : m_root(root)
{
    // Zero stands for no placement.
    if (++m_root.m_placements == 0)
        ++m_root.m_placements;
    m_root.m_placement = m_root.m_placements;
}

tvect::DrawPlacement::~DrawPlacement() { m_root.m_placement = 0; }

void tvect::SetEnd(TPoint3D p, TPoint3D& q)
{
    if (!Parent) {
        Start = p;
        EndPoint = p;
    } else {
        double a = VectorAngle(static_cast<double>(Start.X) - p.X, static_cast<double>(Start.Y) - p.Y);
        if (flipped())
            a = 360 - a;
        Angle = static_cast<float>(a);
        // A figure drawn at size 0 shows no length to take from the drag.
        const int32_t size = GetSize();
        if (!TestFlag(Flags, kBoneLengthLocked) && size > 0) {
            const double units = std::clamp(PointDistance(p.X, p.Y, Start.X, Start.Y) * 50 / (size * 20.0), 1.0, 127.0);
            Length = static_cast<float>(units * 20);
        }
        if (TestFlag(Flags, kBoneRelativeAngle)) {
            double relative = Angle - Parent->AbsAngle();
            if (relative < 0)
                relative += 360;
            Angle = static_cast<float>(relative);
        }
        CalcEnd(q);
    }
    TPoint3D r;
    for (auto& child : m_children)
        child->MoveStart(EndPoint.X, EndPoint.Y, r, p.Z);
}

tvect* tvect::AddChild(std::unique_ptr<tvect> bone)
{
    if (!bone)
        return nullptr;
    bone->Parent = this;
    bone->Root = Root;
    m_children.push_back(std::move(bone));
    return m_children.back().get();
}

tvect* tvect::GetChild(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(m_children.size()))
        return nullptr;
    return m_children[static_cast<size_t>(index)].get();
}

int32_t tvect::CountChildren() const
{
    return m_children.empty() ? -1 : static_cast<int32_t>(m_children.size());
}

trobot* tvect::GetRobot() { return Root ? dynamic_cast<trobot*>(Root->Motor.get()) : nullptr; }

int32_t tvect::PhaseCount() { return Parent ? Parent->PhaseCount() : 0; }
uint8_t tvect::GetSize() { return Parent ? Parent->GetSize() : 0; }
uint8_t tvect::GetTrackKind() { return Parent ? Parent->GetTrackKind() : 0; }

void tvect::UseTrackProjection(tp3d* display)
{
    if (display)
        display->FlatProjection = GetTrackKind() == kForegroundTrack;
}

void tvect::SetModified(bool value)
{
    if (Parent)
        Parent->SetModified(value);
}

void tvect::placeRotatePoint(int32_t z)
{
    tmpoint* rotor = Handle ? Handle->Links[0] : nullptr;
    if (!rotor || !Handle->Display)
        return;
    double a = flipped() ? 360 - Angle : Angle;
    a = DegToRad(a);
    const double r = Handle->Display->WorldDX(40);
    rotor->SetPosition(platform::Round(EndPoint.X + std::sin(a) * r), platform::Round(EndPoint.Y - std::cos(a) * r), z);
}

void tvect::MoveStart(int32_t x, int32_t y, TPoint3D& p, int32_t z)
{
    if (x != KeepCoord)
        Start.X = x;
    if (y != KeepCoord)
        Start.Y = y;
    CalcEnd(p);
    if (Handle) {
        Handle->SetPosition(EndPoint.X, EndPoint.Y, z);
        placeRotatePoint(z);
    }
    TPoint3D q;
    for (auto& child : m_children)
        child->MoveStart(EndPoint.X, EndPoint.Y, q, EndPoint.Z);
    SetDepth(Start.Z);
}

void tvect::SetDepth(int32_t z)
{
    Start.Z = z;
    EndPoint.Z = z;
    for (auto& child : m_children)
        child->SetDepth(z);
}

void tvect::RunMotors(int32_t time)
{
    int32_t angle = 0, length = 0;
    Motor->Evaluate(time, angle, length);
    MotorAngle = static_cast<float>(angle);
    MotorLength = static_cast<float>(length);
    if (Parent)
        Parent->CalcEnd(Start);
    if (!m_children.empty()) {
        for (auto& child : m_children)
            child->RunMotors(time);
    } else {
        TPoint3D p;
        CalcEnd(p);
    }
}

void tvect::Animate(int32_t time) { RunMotors(time); }

void tvect::SetPoseTarget(int32_t length, int32_t angle, int32_t step)
{
    if (step < 0) {
        TargetLength = static_cast<float>(length);
        TargetAngle = static_cast<float>(angle);
        step = 0;
    }
    if (step == 0) {
        Length = TargetLength;
        Angle = TargetAngle;
        FromLength = Length;
        FromAngle = Angle;
        TargetLength = static_cast<float>(length);
        TargetAngle = static_cast<float>(angle);
    } else {
        Length = static_cast<float>(LerpFloat(step, 20, FromLength, TargetLength));
        Angle = static_cast<float>(LerpAngle(step, 20, FromAngle, TargetAngle));
    }
}

void tvect::SelectPhase(int32_t phase)
{
    if (phase < 0 || phase >= PhaseCount())
        return;
    StoreKey(Phase);
    Phase = static_cast<uint8_t>(phase);
    const uint16_t key = Keys[static_cast<size_t>(phase)];
    Length = static_cast<float>((key & 0xFF) * 20);
    Angle = static_cast<float>((key >> 8) * 3);
    TPoint3D p;
    CalcEnd(p);
    for (auto& child : m_children)
        child->SelectPhase(phase);
}

uint16_t tvect::StoreKey(int32_t phase)
{
    // The angle byte holds 0..360 in steps of 3 and the length byte 0..255
    // units of 20: bring both into range so a key reloads as the same pose.
    double angle = std::fmod(static_cast<double>(Angle), 360.0);
    if (angle < 0)
        angle += 360;
    const int32_t angleUnits = platform::Round(angle / 3);
    const int32_t lengthUnits = std::clamp(platform::Round(Length / 20.0), 0, 255);
    const uint16_t key = static_cast<uint16_t>((angleUnits << 8) | lengthUnits);
    if (phase >= 0 && phase < PhaseCount()) {
        Keys[static_cast<size_t>(phase)] = key;
        for (auto& child : m_children)
            child->StoreKey(phase);
    }
    return key;
}

int32_t tvect::AddPhase()
{
    StoreKey(PhaseCount() - 1);
    for (auto& child : m_children)
        child->AddPhase();
    return PhaseCount();
}

tvect* tvect::HitTest(int32_t x, int32_t y)
{
    TPoint3D p;
    CalcEnd(p);
    if (NearSegment({ x, y }, { Start.X, Start.Y }, { EndPoint.X, EndPoint.Y }))
        return this;
    tvect* hit = nullptr;
    for (auto& child : m_children) {
        if (tvect* h = child->HitTest(x, y))
            hit = h;
    }
    return hit;
}

void tvect::GetBounds(tp3d* display, TRect& r)
{
    UseTrackProjection(display);
    TPoint3D p;
    CalcEnd(p);
    r = OrderRect({ Start.X, Start.Y, EndPoint.X, EndPoint.Y });
}

void tvect::drawLine(tp3d* display)
{
    platform::Canvas* canvas = display->Canvas;
    if (!canvas)
        return;
    const bool selected = display->Selvect == this;
    canvas->setRop2(platform::R2_COPYPEN);
    canvas->setPen({ selected ? platform::PS_DASH : platform::PS_SOLID, 2, selected ? kRed : kYellow });
    canvas->moveTo(display->ScreenX(Start.X), display->ScreenY(Start.Y));
    canvas->lineTo(display->ScreenX(EndPoint.X), display->ScreenY(EndPoint.Y));
}

void tvect::Draw(tp3d* display)
{
    if (!display)
        return;
    drawLine(display);
    for (auto& child : m_children)
        child->Draw(display);
    if (platform::Canvas* canvas = display->Canvas) {
        platform::LogPen pen = canvas->pen();
        pen.width = 1;
        canvas->setPen(pen);
    }
}

void tvect::DrawOutline(tp3d* display) { tvect::Draw(display); }

void tvect::CreateHandles(tp3d* display, int32_t level)
{
    MotorAngle = 0;
    MotorLength = 0;
    TPoint3D p;
    CalcEnd(p);
    if (TestFlag(Flags, kBoneLocked)) {
        ReleaseHandle(Handle);
    } else if (!Handle && display) {
        Handle = display->Handles().NewPoint(this, kRed, EndPoint.X, EndPoint.Y, Id, 0);
        if (Handle) {
            Handle->Z = EndPoint.Z;
            Handle->Flat = GetTrackKind() == kForegroundTrack;
            Handle->HalfWidth = 6;
            Handle->HalfHeight = 6;
            Handle->Visible = true;
        }
    }
    if (level < kOwnHandleLevel) {
        for (auto& child : m_children)
            child->CreateHandles(display, level);
    }
}

void tvect::RemoveHandles()
{
    ReleaseHandle(Handle);
    for (auto& child : m_children)
        child->RemoveHandles();
}

void tvect::HandleMoved(int16_t id, tp3d* display, double& x, double& y, double&)
{
    UseTrackProjection(display);
    TPoint3D q;
    if (id == kRotatePointId) {
        double a = VectorAngle(Start.X - x, Start.Y - y);
        if (flipped())
            a = 360 - a;
        Angle = static_cast<float>(a);
        SetEnd(EndPoint, q);
        return;
    }
    EndPoint.Z = Start.Z;
    if (TestFlag(Flags, kBoneLocked))
        return;
    SetEnd({ platform::Round(x), platform::Round(y), Start.Z }, q);
    if (!Parent) {
        Start = EndPoint;
        Length = 0;
        placeRotatePoint(EndPoint.Z);
    }
    x = EndPoint.X;
    y = EndPoint.Y;
    SetModified(true);
}

// The skeleton

tskelet::tskelet(const std::string& name, BoneList* bones)
    : tvect(nullptr, 0, 0, 0, bones)
    , Name(name.substr(0, 8))
{
    Motor = std::make_unique<trobot>(this);
    Kind = kSkeletonKind;
}

std::unique_ptr<tskelet> tskelet::CreateFromStream(Stream* stream, BoneList* bones)
{
    const size_t listed = bones ? bones->size() : 0;
    try {
        auto skeleton = std::make_unique<tskelet>("skelet", bones);
        StreamCursor in(stream, "tskelet");
        skeleton->ReadFromStream(*in, bones);
        return skeleton;
    } catch (...) {
        if (bones)
            bones->resize(listed);
        throw;
    }
}

void tskelet::ReadFromStream(Stream* stream, BoneList* bones)
{
    StreamCursor in(stream, "tskelet");
    ReadFromStream(*in, bones);
}

void tskelet::ReadFromStream(platform::ByteCursor& in, BoneList* bones)
{
    platform::RecordScope scope(in, "tskelet");
    Kind = in.i16("Kind");
    ReadFilling(in, Reserved, 4, "Reserved");
    // Seven characters are stored; a longer length byte would reach past them.
    Name = in.shortString(7, "Name");
    Id = in.i16("Id");
    Flags = in.i16("Flags");
    PhaseCountField = in.u8("PhaseCount");
    ReadLimits limits;
    readChildren(in, bones, limits, 0);
}

void tskelet::SaveToStream(Stream* stream)
{
    if (!stream)
        return;
    PhaseCount();
    platform::ByteWriter out;
    out.i16(Kind);
    out.bytes(Reserved, 4);
    out.shortString(Name, 7);
    out.i16(Id);
    out.i16(Flags);
    out.u8(PhaseCountField);
    writeChildren(out, false, true);
    writeTo(stream, out);
}

void tskelet::SaveCompact(Stream* stream)
{
    if (!stream)
        return;
    PhaseCount();
    platform::ByteWriter out;
    out.i16(Flags);
    out.u8(PhaseCountField);
    writeChildren(out, true, true);
    writeTo(stream, out);
}

int32_t tskelet::PhaseCount()
{
    // Counts above seven are cut to seven; a count byte of 128..255 (which
    // no writer could give keys for) means no phases.
    if (PhaseCountField > kMaxPhases)
        PhaseCountField = PhaseCountField >= 128 ? 0 : kMaxPhases;
    return PhaseCountField;
}

int32_t tskelet::AddPhase()
{
    if (PhaseCount() >= kMaxPhases)
        return -1;
    ++PhaseCountField;
    return tvect::AddPhase();
}

uint8_t tskelet::GetSize() { return Size; }

uint8_t tskelet::GetTrackKind() { return static_cast<uint8_t>(TrackKind); }

void tskelet::SetEnd(TPoint3D p, TPoint3D&)
{
    Start = p;
    EndPoint = p;
    TPoint3D r;
    for (int32_t i = 0; i < CountChildren(); ++i)
        GetChild(i)->MoveStart(p.X, p.Y, r, p.Z);
}

void tskelet::Draw(tp3d* display)
{
    if (!display)
        return;
    UseTrackProjection(display);
    display->SkeletonSize = Size;
    display->Depth = Start.Z;
    Flipped = TestFlag(Flags, kBoneFlipped);
    tvect::Draw(display);
}

void tskelet::SetFlip(bool value, int32_t time)
{
    if (value == Flipped)
        return;
    Flipped = value;
    if (Owner) {
        for (tgobject* member : *Owner) {
            if (member)
                SetFlag(member->Flags, kBoneFlipped, value);
        }
    } else {
        // A skeleton without a bone list flips its own tree.
        std::vector<tvect*> pending { this };
        while (!pending.empty()) {
            tvect* bone = pending.back();
            pending.pop_back();
            SetFlag(bone->Flags, kBoneFlipped, value);
            for (int32_t i = 0; i < bone->CountChildren(); ++i)
                pending.push_back(bone->GetChild(i));
        }
    }
    RunMotors(time);
}

void tskelet::CreateHandles(tp3d* display, int32_t level)
{
    UseTrackProjection(display);
    tvect::CreateHandles(display, level);
    if (!Handle || !display)
        return;
    Handle->ShowLinks();
    display->Selvect = this;
    Handle->HalfWidth = 8;
    Handle->HalfHeight = 8;
    if (!Handle->Links[0]) {
        double b = flipped() ? 360 - Angle : Angle;
        b = DegToRad(b);
        const double r = display->WorldDX(40);
        tmpoint* rotor = display->Handles().NewPoint(this, kBlack, platform::Round(Start.X + std::sin(b) * r), platform::Round(Start.Y - std::cos(b) * r), kRotatePointId, 0);
        if (rotor) {
            Handle->Links[0] = rotor;
            rotor->HalfWidth = 4;
            rotor->HalfHeight = 4;
            rotor->Z = EndPoint.Z;
            rotor->Flat = TrackKind == kForegroundTrack;
        }
    }
    Handle->Colour = kGreen;
}

}

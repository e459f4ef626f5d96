#include "engine/core/actors/Actors.h"

#include "engine/core/files/ReadFailure.h"
#include "engine/core/geometry/MPointHandles.h"
#include "engine/core/geometry/MathfuncDraw.h"
#include "engine/core/geometry/VectCnst.h"
#include "platform/arith/Arith.h"

#include <algorithm>
#include <limits>

namespace engine {

namespace {

constexpr TColor kRootHandleColour = 0x008000;
constexpr TColor kGhostColour = 0x00FFFFFF;
// A static track's handles are always those of the root alone.
constexpr int32_t kStaticHandleLevel = 11;
// Actors nearer than this to the eye are at or behind it.
constexpr int32_t kNearestDepth = 10;
// Every shape record holds at least its 16-bit tag.
constexpr int64_t kSmallestShape = 2;

void writeTo(Stream* stream, const platform::ByteWriter& out)
{
    stream->WriteBuffer(out.data().data(), static_cast<int64_t>(out.size()));
}

bool freeBone(const tvect* bone) { return bone && !TestFlag(bone->Flags, kBoneLocked); }

void unite(TRect& r, const TRect& s)
{
    r.Left = std::min(r.Left, s.Left);
    r.Top = std::min(r.Top, s.Top);
    r.Right = std::max(r.Right, s.Right);
    r.Bottom = std::max(r.Bottom, s.Bottom);
}

}

uint8_t PoseRecordAngleByte(double angle)
{
    int32_t a = platform::Round(angle);
    if (a < 0)
        a += 360;
    if (a > 359)
        a -= 360;
    return static_cast<uint8_t>(a / AngleUnit);
}

tactor::tactor(const std::string& name)
    : tskelet(name, nullptr)
{
    Kind = kActorKind;
    Bones.push_back(this);
    Owner = &Bones;
    Shapes = &PhaseShapes[0];
    Phase = 0;
    PhaseCountField = 0;
    Size = 50;
    AddPhase();
    Flags = kActorVisible;
}

tactor::~tactor()
{
    RemoveHandles();
    // Shapes and the ghost go before the bone tree they refer to.
    Ghost.reset();
    for (ShapeList& list : PhaseShapes)
        list.clear();
}

std::unique_ptr<tactor> tactor::CreateFromStream(Stream* stream)
{
    if (!stream)
        return std::make_unique<tactor>("");
    StreamCursor in(stream, "tactor");
    return CreateFromStream(*in);
}

std::unique_ptr<tactor> tactor::CreateFromStream(platform::ByteCursor& in)
{
    auto actor = std::make_unique<tactor>("");
    if (in.atEnd())
        return actor;
    platform::RecordScope scope(in, "tactor");
    actor->ReadFromStream(in, &actor->Bones);
    // A count below 1 as a signed byte is one phase.
    if (static_cast<int8_t>(actor->PhaseCountField) < 1)
        actor->PhaseCountField = 1;
    actor->Root = actor.get();
    actor->Kind = kActorKind;
    const int32_t phases = actor->PhaseCount();
    for (int32_t p = 0; p < phases; ++p) {
        actor->SelectPhase(p);
        const int16_t count = in.i16("ShapeCount");
        if (count > static_cast<int64_t>(in.remaining()) / kSmallestShape)
            in.reject("ShapeCount");
        for (int16_t i = 0; i < count; ++i)
            actor->InsertShape(LoadShape(in, actor.get()), 0);
    }
    // No link records exist: a link count, when there is one, is passed over.
    if (in.remaining() >= 2)
        in.i16("LinkCount");
    actor->SelectPhase(0);
    actor->RenumberBones();
    actor->Flags = kActorVisible;
    actor->TrackKind = tkActor;
    actor->TrackEnabled = true;
    actor->SetLocked(false);
    actor->SetActive(actor->Active);
    actor->Size = 50;
    return actor;
}

void tactor::SaveToStream(Stream* stream)
{
    if (!stream)
        return;
    const int32_t phase = Phase;
    SelectPhase(0);
    tskelet::SaveToStream(stream);
    const int32_t phases = PhaseCount();
    for (int32_t q = 0; q < phases; ++q) {
        SelectPhase(q);
        platform::ByteWriter count;
        count.i16(static_cast<int16_t>(Shapes->size()));
        writeTo(stream, count);
        for (auto it = Shapes->rbegin(); it != Shapes->rend(); ++it)
            (*it)->SaveToStream(stream);
    }
    SelectPhase(phase);
    platform::ByteWriter links;
    links.i16(0);
    writeTo(stream, links);
}

void tactor::SaveCompact(Stream* stream)
{
    if (!stream)
        return;
    const int32_t phase = Phase;
    tskelet::SaveCompact(stream);
    const int32_t phases = PhaseCount();
    for (int32_t q = 0; q < phases; ++q) {
        SelectPhase(q);
        const auto count = static_cast<uint8_t>(Shapes->size());
        stream->WriteBuffer(&count, 1);
        for (auto& shape : *Shapes)
            shape->SaveToStream(stream);
    }
    SelectPhase(phase);
}

void tactor::SelectPhase(int32_t phase)
{
    phase = std::clamp(phase, 0, kPhaseLists - 1);
    tskelet::SelectPhase(phase);
    SetDepth(Start.Z);
    const auto current = static_cast<uint8_t>(std::max(0, std::min(phase, PhaseCount() - 1)));
    // A phase beyond the bones' leaves their pose as it is, but they count as
    // being in the phase shown, so that leaving it later stores the pose
    // into that phase's keys and not into the keys of another.
    for (tgobject* entry : Bones) {
        if (tvect* bone = BoneOf(entry))
            bone->Phase = current;
    }
    Shapes = &PhaseShapes[current];
}

void tactor::SetActive(bool value)
{
    const int32_t phases = PhaseCount();
    for (int32_t p = 0; p < phases; ++p) {
        for (auto& shape : PhaseShapes[static_cast<size_t>(p)])
            shape->SetActive(value);
    }
}

void tactor::SetDepth(int32_t z)
{
    Start.Z = z;
    for (tgobject* entry : Bones) {
        if (tvect* bone = BoneOf(entry)) {
            bone->Start.Z = z;
            bone->EndPoint.Z = z;
        }
    }
}

void tactor::SetModified(bool value) { Modified = value; }

void tactor::SetLocked(bool value)
{
    if (value && !Locked)
        RemoveHandles();
    Locked = value;
}

tvobject* tactor::GetShape(int32_t index) const
{
    if (!Shapes || index < 0 || index >= static_cast<int32_t>(Shapes->size()))
        return nullptr;
    return (*Shapes)[static_cast<size_t>(index)].get();
}

void tactor::InsertShape(std::unique_ptr<tvobject> shape, int32_t index)
{
    if (!shape || !Shapes)
        return;
    const auto count = static_cast<int32_t>(Shapes->size());
    index = count == 0 ? 0 : std::clamp(index, 0, count - 1);
    shape->Owner = &Bones;
    Shapes->insert(Shapes->begin() + index, std::move(shape));
}

void tactor::RenumberBones()
{
    // Every id a bone can carry has an entry, so no stored id reaches past
    // the map; ids that name no bone map to the actor itself.
    std::vector<int16_t> map(static_cast<size_t>(std::numeric_limits<int16_t>::max()) + 1, 0);
    for (size_t i = 0; i < Bones.size(); ++i) {
        tgobject* bone = Bones[i];
        if (bone->Id >= 0)
            map[static_cast<size_t>(bone->Id)] = static_cast<int16_t>(i);
        bone->Id = static_cast<int16_t>(i);
    }
    for (ShapeList& list : PhaseShapes) {
        for (auto& shape : list)
            shape->RemapBones(map);
    }
}

void tactor::Draw(tp3d* display)
{
    if (!IsVisible() || !TrackEnabled || !Shapes || !display)
        return;
    // Flat for this figure's drawing only: the next one sets its own.
    const ScopedValue flat(display->FlatProjection, TrackKind == tkFground);
    SetFlip(TestFlag(Flags, kBoneFlipped), display->Tick);
    if (TrackKind == tkActor && static_cast<int64_t>(Start.Z) + display->Camera.CamDist < kNearestDepth)
        return;
    display->Depth = EndPoint.Z;
    {
        const ScopedValue skeletonSize(display->SkeletonSize, Size);
        const DrawPlacement placement(*this);
        // The first shape ends on top.
        for (auto it = Shapes->rbegin(); it != Shapes->rend(); ++it)
            (*it)->Draw(display);
    }
    if (InDrawSet(display->DrawMode, DmDrawSkelet) || Shapes->empty()) {
        SetDepth(Start.Z);
        tskelet::Draw(display);
    }
    if (Ghost)
        DrawGhost(display);
    if (OnDraw)
        OnDraw(display);
}

void tactor::DrawGhost(tp3d* display)
{
    if (!Ghost || !display)
        return;
    Ghost->TrackKind = TrackKind;
    TDrawState& state = display->State();
    const ScopedValue band(state.OutlineXor, true);
    const ScopedValue colour(state.OutlineColor, kGhostColour);
    Ghost->Draw(display);
}

void tactor::GetBounds(tp3d* display, TRect& r)
{
    tvect::GetBounds(display, r);
    for (size_t i = 1; i < Bones.size(); ++i) {
        tvect* bone = BoneOf(Bones[i]);
        if (!bone)
            continue;
        TRect b;
        bone->GetBounds(display, b);
        unite(r, { b.Left - 1, b.Top - 1, b.Right + 1, b.Bottom + 1 });
    }
    for (auto& shape : *Shapes) {
        TRect b;
        shape->GetBounds(display, b);
        unite(r, b);
    }
}

tvobject* tactor::ShapeAt(tp3d* display, int32_t x, int32_t y, int32_t mode)
{
    if (!display || TrackKind == tkBkground || !IsVisible() || Locked || !TrackEnabled)
        return nullptr;
    TPoint3D end;
    CalcEnd(end);
    const ScopedValue flat(display->FlatProjection, TrackKind == tkFground);
    const ScopedValue depth(display->Depth, EndPoint.Z);
    tvobject* hit = nullptr;
    SelectedShape = -1;
    for (size_t i = 0; i < Shapes->size() && !hit; ++i) {
        hit = (*Shapes)[i]->HitTest(display, x, y, mode);
        if (hit)
            SelectedShape = static_cast<int32_t>(i);
    }
    return hit;
}

void tactor::CreateHandles(tp3d* display, int32_t level)
{
    if (!display || display->Switches.NoHandles)
        return;
    display->FlatProjection = TrackKind == tkFground;
    Display = display;
    if ((level == 0 || level == kStaticHandleLevel) && display->Switches.GhostEnabled && !m_cloning && !Ghost)
        Ghost = Clone();
    if (level < 0)
        level = HandleLevel;
    if (TrackKind == tkStatic)
        level = kStaticHandleLevel;
    HandleLevel = level;
    // Only a figure the user can work on gets edit points.
    if (!IsVisible() || Locked || !TrackEnabled || TrackKind == tkBkground)
        return;
    tskelet::CreateHandles(display, level);
    if (Handle) {
        Handle->Resize(8, 8);
        Handle->Colour = kRootHandleColour;
    }
    HandlesShown = true;
}

void tactor::RemoveHandles()
{
    // The view is remembered only when it allows handles, and forgotten with
    // them: it may go before the actor does.
    if (!Display)
        return;
    tvect::RemoveHandles();
    Ghost.reset();
    for (auto& shape : *Shapes)
        shape->RemoveHandles();
    HandlesShown = false;
    Display->Selvect = nullptr;
    Display = nullptr;
}

std::unique_ptr<tactor> tactor::Clone()
{
    const bool handlesShown = HandlesShown;
    tp3d* display = Display;
    RemoveHandles();
    const int32_t phase = Phase;
    std::unique_ptr<tactor> copy;
    {
        const ScopedValue cloning(m_cloning, true);
        SelectPhase(0);
        platform::MemoryStream s;
        SaveToStream(&s);
        s.SetPosition(0);
        copy = CreateFromStream(&s);
        copy->SetActive(Active);
        copy->SelectPhase(0);
        const size_t bones = std::min(Bones.size(), copy->Bones.size());
        for (size_t i = 0; i < bones; ++i) {
            tvect* from = BoneOf(Bones[i]);
            tvect* to = BoneOf(copy->Bones[i]);
            if (from && to) {
                to->Length = from->Length;
                to->Angle = from->Angle;
            }
        }
        TPoint3D end;
        copy->MoveStart(Start.X, Start.Y, end, Start.Z);
        copy->SetDepth(Start.Z);
        copy->Flags = Flags;
        copy->SelectPhase(phase);
        copy->FileName = FileName;
        SelectPhase(phase);
        if (handlesShown)
            CreateHandles(display, HandleLevel);
    }
    // Giving the handles back forgot the view; the actor is still on it.
    Display = display;
    return copy;
}

// The pose record is taken as far as its bytes go: fields it lacks keep
// their values.
void tactor::readPose(platform::ByteCursor& in, bool target)
{
    uint8_t flags[2];
    platform::putI16(flags, Flags);
    const size_t got = in.bytesUpTo(flags, 2);
    Flags = platform::getI16(flags);
    uint8_t phase = Phase;
    in.bytesUpTo(&phase, 1);
    Posed = false;
    if (got < 2 || !ReadPoint3D(in, TargetPosition))
        return;
    if (!target) {
        Start = TargetPosition;
        SelectPhase(phase);
    }
    for (tgobject* entry : Bones) {
        tvect* bone = BoneOf(entry);
        if (!freeBone(bone))
            continue;
        uint8_t pair[2] = {};
        in.bytesUpTo(pair, 2);
        bone->SetPoseTarget(pair[0] * 20, pair[1] * AngleUnit, target ? 0 : -1);
    }
    TPoint3D end;
    MoveStart(Start.X, Start.Y, end, Start.Z);
    Posed = true;
}

void tactor::ReadPose(Stream* stream)
{
    if (!stream)
        return;
    StreamCursor in(stream, "pose");
    readPose(*in, false);
}

void tactor::ReadPose(platform::ByteCursor& in) { readPose(in, false); }

void tactor::ReadPoseTarget(Stream* stream)
{
    if (!stream)
        return;
    StreamCursor in(stream, "pose");
    readPose(*in, true);
}

void tactor::WritePose(Stream* stream)
{
    if (!stream)
        return;
    platform::ByteWriter out;
    out.i16(Flags);
    out.u8(Phase);
    writeTo(stream, out);
    WritePoint3D(stream, Start);
    platform::ByteWriter pairs;
    for (tgobject* entry : Bones) {
        tvect* bone = BoneOf(entry);
        if (!freeBone(bone))
            continue;
        pairs.u8(PoseLengthByte(bone->Length));
        pairs.u8(PoseRecordAngleByte(bone->Angle));
    }
    writeTo(stream, pairs);
}

void tactor::ApplySlide(tSlide* slide, int32_t step, int32_t time)
{
    if (!slide)
        return;
    if (slide->State != Flags)
        step = -1;
    trobot* robot = GetRobot();
    if (step < 0) {
        PrevPosition = TargetPosition;
        slide->ApplyTo(this);
        SavedState = Flags = slide->State;
        TargetPosition = PrevPosition = slide->Position;
        if (robot)
            robot->SetDrive(slide->MotorSpeed, slide->MotorPower, time, true);
        return;
    }
    if (step == 0) {
        PrevPosition = TargetPosition;
        TargetPosition = slide->Position;
        Flags = SavedState;
        SavedState = slide->State;
        Size = slide->Size;
        if (slide->HasMotor())
            slide->LoadMotor(robot);
        if (robot && (robot->GetSpeed() != slide->MotorSpeed || robot->GetPower() != slide->MotorPower))
            robot->SetDrive(slide->MotorSpeed, slide->MotorPower, time, false);
        SetFlip(TestFlag(Flags, kBoneFlipped), time);
        if (Phase != slide->Phase) {
            SelectPhase(slide->Phase);
            slide->ApplyTo(this);
        }
    }
    if (TrackKind == tkStatic) {
        Flags = SavedState;
        Start = TargetPosition;
    } else {
        slide->LoadPose(this, step);
        Start = LerpPoint3D(PrevPosition, TargetPosition, step, 20);
    }
    TPoint3D end;
    CalcEnd(end);
    Animate(time);
}

std::unique_ptr<tactor> LoadActorFile(const std::filesystem::path& fileName)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fileName, ec))
        return nullptr;
    const std::vector<uint8_t> bytes = platform::readWholeFile(fileName);
    platform::ByteCursor in = SceneCursor(bytes, "actor file");
    if (!in.has(kActorFileHeadSize))
        return nullptr;
    in.skip(4, "Reserved");
    if (in.u32("Magic") != ActorFileMagic)
        return nullptr;
    auto actor = tactor::CreateFromStream(in);
    actor->FileName = fileName.string();
    return actor;
}

std::unique_ptr<tactor> LoadActor(Stream* stream)
{
    if (!stream)
        return nullptr;
    return tactor::CreateFromStream(stream);
}

}

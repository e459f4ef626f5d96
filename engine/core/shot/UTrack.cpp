#include "engine/core/shot/UTrack.h"

#include "engine/core/files/ReadFailure.h"
#include "engine/core/files/ZoFiles.h"
#include "engine/core/geometry/VectCnst.h"
#include "platform/arith/Arith.h"
#include "platform/paths/PathMapper.h"
#include "platform/stream/Endian.h"

#include <algorithm>
#include <filesystem>
#include <span>

namespace engine {

namespace {

constexpr uint32_t kHeaderMagic2 = 0xBEDA01AD;
constexpr uint32_t kHeaderMagic3 = 0xA6E1ADEB;
constexpr uint32_t kHeaderMagic4 = 0x83071827;
constexpr size_t kMagic3Offset = 1360;
constexpr size_t kMagic4Offset = 1364;

// A fixed string field: a length byte and 255 characters.
std::string fixedName(std::span<const uint8_t> bytes, size_t offset)
{
    platform::ByteCursor in(bytes, "name");
    in.skip(offset, "Offset");
    return in.shortString(kStoredNameSize - 1, "Name");
}

}

TTrackHeader::TTrackHeader()
{
    platform::putU32(&Bytes[0], TrackMagic);
    platform::putU32(&Bytes[4], kHeaderMagic2);
    platform::putU32(&Bytes[kMagic3Offset], kHeaderMagic3);
    platform::putU32(&Bytes[kMagic4Offset], kHeaderMagic4);
}

std::string TTrackHeader::name(size_t offset) const { return fixedName(Bytes, offset); }

int16_t TTrackHeader::TrackKind() const
{
    platform::ByteCursor in(Bytes, "TTrackHeader");
    in.skip(kKindOffset, "Names");
    return in.i16("TrackKind");
}

void TTrackHeader::SetTrackKind(int16_t kind) { platform::putI16(&Bytes[kKindOffset], kind); }

uint32_t TTrackHeader::Magic() const
{
    platform::ByteCursor in(Bytes, "TTrackHeader");
    return in.u32("Magic");
}

bool IsTrackFile(const std::string& Path)
{
    if (FileKindOfName(Path) != fkTrack)
        return false;
    const std::filesystem::path file = platform::localPath(Path);
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec))
        return false;
    try {
        platform::FileStream stream(file, platform::FileMode::OpenRead);
        StreamCursor in(&stream, "TTrack", 4);
        return in->has(4) && in->u32("Magic") == TrackMagic;
    } catch (const platform::IoError&) {
        return false;
    }
}

TTrack::TTrack(int32_t tag)
    : Tag(tag)
{
}

TTrack::~TTrack() = default;

tSlide* TTrack::GetCurrentSlide() { return Slides.Items(CurrentFrame); }

tSlide* TTrack::GetSlide(int32_t Index) { return Slides.Items(Index); }

tSlide* TTrack::GetComposedSlide()
{
    const int16_t kind = m_actor ? m_actor->TrackKind : TrackKind;
    if (kind == tkBkground)
        return Slides.Items(0);
    const int32_t count = Slides.Count();
    if (CurrentFrame < 0 || CurrentFrame >= count)
        return nullptr;
    Slides.Items(CurrentFrame)->CopyTo(&WorkSlide);
    if (WorkSlide.PoseRef >= count) {
        Slides.Relink(0);
        Slides.Items(CurrentFrame)->CopyTo(&WorkSlide);
    }
    // A key is a slide at or before this one; anything else (a reference
    // that relinking cannot mend, such as one in a list of a single slide)
    // counts as no key.
    auto keyAt = [&](int32_t ref) { return ref >= 0 && ref <= CurrentFrame ? Slides.Items(ref) : nullptr; };
    const tSlide* poseKey = keyAt(WorkSlide.PoseRef);
    const tSlide* motorKey = keyAt(WorkSlide.MotorRef);
    WorkSlide.Pose = poseKey ? poseKey->Pose : nullptr;
    WorkSlide.Motor = motorKey ? motorKey->Motor : nullptr;
    return &WorkSlide;
}

int32_t TTrack::GetReservedIndex() { return -1; }

bool TTrack::GetFrameMarks(int32_t index, TFrameMarks& marks) const
{
    const tSlide* s = Slides.Items(index);
    if (!s)
        return false;
    marks.State = s->State;
    marks.Position = s->Position;
    marks.Phase = s->Phase;
    marks.MotorPower = s->MotorPower;
    marks.HasPose = s->HasPose();
    marks.HasMotor = s->HasMotor();
    return true;
}

bool TTrack::LoadFromFile()
{
    if (!IsTrackFile(TrackPath))
        return false;
    SetActor(nullptr);
    {
        const std::vector<uint8_t> bytes = platform::readWholeFile(platform::localPath(TrackPath));
        platform::ByteCursor in = SceneCursor(bytes, "TTrack");
        // The header and the name are taken as far as the file goes (the
        // rest keeps what it held); only the slide list is read checked.
        in.bytesUpTo(Header.Bytes.data(), kTrackHeaderSize);
        uint8_t actorName[kStoredNameSize] = {};
        in.bytesUpTo(actorName, kStoredNameSize);
        ActorFile = ReplaceText(fixedName(actorName, 0), ".s\\", "_Cat\\");
        Slides.LoadFromStream(in);
    }
    TrackKind = Header.TrackKind();
    std::unique_ptr<tactor> actor = LoadActorFile(platform::localPath(ActorFile));
    if (!actor)
        return false;
    actor->FileName = ActorFile;
    SetActor(std::move(actor));
    m_actor->SetActive(true);
    m_actor->TrackKind = TrackKind;
    return true;
}

bool TTrack::SaveToFile()
{
    const std::filesystem::path file = platform::localPath(TrackPath);
    if (file.empty())
        return false;
    if (m_actor)
        TrackKind = m_actor->TrackKind;
    Header.SetTrackKind(TrackKind);
    platform::MemoryStream out;
    out.WriteBuffer(Header.Bytes.data(), kTrackHeaderSize);
    platform::ByteWriter name;
    name.shortString(ActorFile, kStoredNameSize - 1);
    out.WriteBuffer(name.data().data(), static_cast<int64_t>(name.size()));
    Slides.SaveToStream(&out);
    platform::writeFileAtomically(file, out.bytes());
    return true;
}

void TTrack::ReadFromTape(Stream* stream)
{
    StreamCursor in(stream, "TTrack");
    ReadFromTape(*in);
}

void TTrack::ReadFromTape(platform::ByteCursor& in)
{
    platform::RecordScope scope(in, "TTrack");
    ReadFilling(in, Header.Bytes.data(), kTrackHeaderSize, "Header");
    Name = Header.TrackName();
    ActorFile = Header.ActorFileName();
    TrackPath = Header.TrackPath();
    TrackKind = Header.TrackKind();
    const uint32_t bodySize = in.u32("BodySize");
    Slides.Clear();
    if (bodySize > in.remaining())
        in.reject("BodySize");
    // The body is read as a whole of its own: its faults give positions
    // within it.
    platform::ByteCursor body = SceneCursor(in.view(bodySize, "Body"), "TTrack body");
    Slides.LoadFromStream(body);
    std::unique_ptr<tactor> actor = tactor::CreateFromStream(body);
    actor->FileName = ActorFile;
    actor->TrackKind = TrackKind;
    SetActor(std::move(actor));
}

void TTrack::SetActor(std::unique_ptr<tactor> actor)
{
    m_ownedActor = std::move(actor);
    m_actor = m_ownedActor.get();
    ActorFile = m_actor ? m_actor->FileName : std::string();
}

std::unique_ptr<tactor> TTrack::TakeActor() { return std::move(m_ownedActor); }

void TTrack::SetSlideCount(int32_t Count)
{
    while (Slides.Count() > std::max(Count, 0))
        Slides.DeleteSlide(Slides.Count() - 1);
    while (Slides.Count() < Count)
        AppendSlide();
}

void TTrack::EnsureCurrentSlide()
{
    while (CurrentFrame >= 0 && Slides.Count() <= CurrentFrame)
        AppendSlide();
}

void TTrack::AppendSlide()
{
    auto slide = std::make_unique<tSlide>();
    if (const tSlide* last = Slides.Items(Slides.Count() - 1)) {
        last->CopyTo(slide.get());
        slide->Pose.reset();
        slide->Motor.reset();
    }
    Slides.Add(std::move(slide));
}

template <typename Value, typename Get, typename Set>
void TTrack::changeFrom(Value value, Get get, Set set)
{
    EnsureCurrentSlide();
    const tSlide* current = GetCurrentSlide();
    if (!current)
        return;
    const auto old = get(*current);
    for (int32_t i = CurrentFrame; tSlide* s = Slides.Items(i); ++i) {
        if (!(get(*s) == old))
            break;
        set(*s, value);
    }
}

void TTrack::SetVisibleFrom(bool Visible)
{
    changeFrom(Visible, [](const tSlide& s) { return TestFlag(s.State, kActorVisible); },
        [](tSlide& s, bool v) { SetFlag(s.State, kActorVisible, v); });
}

void TTrack::SetFlipFrom(bool Flip)
{
    changeFrom(Flip, [](const tSlide& s) { return TestFlag(s.State, kBoneFlipped); },
        [](tSlide& s, bool v) { SetFlag(s.State, kBoneFlipped, v); });
}

void TTrack::SetPhase(uint8_t Value)
{
    changeFrom(Value, [](const tSlide& s) { return s.Phase; }, [](tSlide& s, uint8_t v) { s.Phase = v; });
}

void TTrack::SetSize(uint8_t Value)
{
    changeFrom(Value, [](const tSlide& s) { return s.Size; }, [](tSlide& s, uint8_t v) { s.Size = v; });
}

void TTrack::SetMotorSpeed(uint8_t Value)
{
    changeFrom(Value, [](const tSlide& s) { return s.MotorSpeed; }, [](tSlide& s, uint8_t v) { s.MotorSpeed = v; });
}

void TTrack::SetPositionFrom()
{
    if (!m_actor)
        return;
    changeFrom(m_actor->Start, [](const tSlide& s) { return s.Position; },
        [](tSlide& s, const TPoint3D& p) { s.Position = p; });
}

void TTrack::SetRobot(trobot* Robot)
{
    EnsureCurrentSlide();
    tSlide* current = GetCurrentSlide();
    if (!current || !Robot)
        return;
    current->StoreMotor(Robot, 0);
    const uint8_t speed = current->MotorSpeed;
    const uint8_t power = current->MotorPower;
    changeFrom(CurrentFrame, [](const tSlide& s) { return s.MotorRef; },
        [speed, power](tSlide& s, int32_t frame) {
            s.MotorRef = frame;
            s.MotorSpeed = speed;
            s.MotorPower = power;
        });
}

void TTrack::Changed() { }

void TTrack::SetSlideFlags(int16_t Flags)
{
    EnsureCurrentSlide();
    const tSlide* current = GetCurrentSlide();
    if (!current)
        return;
    const bool visible = TestFlag(Flags, kActorVisible);
    if (visible != TestFlag(current->State, kActorVisible))
        SetVisibleFrom(visible);
    const bool flip = TestFlag(Flags, kBoneFlipped);
    if (flip != TestFlag(current->State, kBoneFlipped))
        SetFlipFrom(flip);
}

void TTrack::StoreActorPose(tactor* actor)
{
    if (!actor)
        actor = m_actor;
    if (!actor)
        return;
    EnsureCurrentSlide();
    tSlide* current = GetCurrentSlide();
    if (!current)
        return;
    const int32_t oldRef = current->PoseRef;
    tSlide wanted;
    wanted.StorePose(actor);
    // The pose shown at this frame before the change.
    const tSlide* shown = GetComposedSlide();
    current->Position = actor->Start;
    if (shown && !shown->PoseDiffers(wanted.Pose.get()))
        return;
    current->StorePose(actor);
    for (int32_t i = CurrentFrame; tSlide* s = Slides.Items(i); ++i) {
        if (s->PoseRef != oldRef)
            break;
        s->PoseRef = CurrentFrame;
    }
}

void TTrack::ApplyActorToFrames(int32_t FromFrame, int32_t ToFrame)
{
    if (!m_actor)
        return;
    const int16_t flags = m_actor->Flags;
    if (ToFrame - FromFrame <= 0) {
        SetSlideFlags(flags);
        SetPhase(m_actor->Phase);
        SetSize(m_actor->Size);
        SetPositionFrom();
        return;
    }
    SetFrame(ToFrame);
    EnsureCurrentSlide();
    for (int32_t f = FromFrame; f <= ToFrame; ++f) {
        if (tSlide* s = Slides.Items(f)) {
            s->State = flags;
            s->Phase = m_actor->Phase;
            s->Size = m_actor->Size;
        }
    }
}

void TTrack::Interpolate(int32_t FromFrame, int32_t ToFrame)
{
    const int32_t span = ToFrame - FromFrame;
    if (span < 2 || !m_actor)
        return;
    SetFrame(FromFrame);
    EnsureCurrentSlide();
    const tSlide* first = GetComposedSlide();
    if (!first)
        return;
    const std::unique_ptr<tSlide> a = first->Clone();
    const std::unique_ptr<tSlide> w = a->Clone();
    SetFrame(ToFrame);
    const tSlide* last = GetComposedSlide();
    if (!last || !a->HasPose() || !last->HasPose())
        return;
    const std::unique_ptr<tSlide> b = last->Clone();

    for (int32_t f = FromFrame; f <= ToFrame; ++f) {
        const int32_t s = f - FromFrame;
        const TPoint3D p = LerpPoint3D(a->Position, b->Position, s, span);
        w->TweenPose(*a, *b, s, span);
        SetFrame(f);
        w->LoadPose(m_actor, -1);
        m_actor->SetDepth(p.Z);
        TPoint3D end;
        m_actor->MoveStart(p.X, p.Y, end, p.Z);
        StoreActorPose(m_actor);
    }
}

void TTrack::InsertSlide(int32_t Index, const tSlide* Slide)
{
    if (Index < 0)
        return;
    while (Slides.Count() < Index)
        AppendSlide();
    const tSlide* source = Slide ? Slide : Slides.Items(Index);
    if (!source)
        return;
    Slides.Insert(Index, source->Clone());
    Slides.Relink(Index);
}

void TTrack::DeleteSlide(int32_t Index) { Slides.DeleteSlide(Index); }

std::unique_ptr<TTrack> LoadTrackFile(int32_t Tag, const std::string& Path)
{
    if (!IsTrackFile(Path))
        return nullptr;
    auto track = std::make_unique<TTrack>(Tag);
    track->TrackPath = Path;
    if (!track->LoadFromFile())
        return nullptr;
    return track;
}

}

#include "engine/core/shot/TapeServShot.h"

#include "engine/core/actors/Actors.h"
#include "engine/core/compose/Graph3DCompose.h"
#include "engine/core/files/ReadFailure.h"
#include "engine/core/files/ZoFiles.h"
#include "engine/core/geometry/VectCnst.h"
#include "engine/core/shot/ActList.h"
#include "engine/core/shot/TapeServShotScreen.h"
#include "engine/core/shot/UTrack.h"
#include "platform/codepage/Cp1250.h"
#include "platform/paths/FolderList.h"
#include "platform/paths/PathMapper.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace engine {

namespace {

// A tape track record is at least its header and its body size.
constexpr int64_t kTapeTrackMinSize = static_cast<int64_t>(kTrackHeaderSize) + 4;

// The path without the extension of its last name; a name whose only dot
// is its first character keeps it.
std::string withoutExtension(const std::string& path)
{
    const size_t nameStart = path.find_last_of("\\/:");
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (nameStart != std::string::npos && dot <= nameStart))
        return path;
    return path.substr(0, dot);
}
}

TShot::TShot()
    : ActorList(std::make_unique<TActList>())
    , CamTrack(std::make_unique<TCamTrack>())
{
    CamTrack->SetFrameCount(kMaxCameraFrames);
}

TShot::~TShot()
{
    if (m_view && m_view->ActorList == ActorList.get())
        m_view->ActorList = nullptr;
    if (m_screen)
        m_screen->SetActorList(nullptr);
}

void TShot::trackEvent(TTrackEvent event, int32_t index)
{
    if (OnTrackEvent)
        OnTrackEvent(event, index);
}

// ---------------------------------------------------------------- loading

void TShot::LoadShot(const std::string& Path)
{
    // Every file of the shot is looked up once, however often it is named.
    const platform::PathLookupScope paths;
    Invalid = -1;
    load([&] {
        if (FileKindOfName(JoinPath(Path, {})) == fkShot)
            loadFolder(Path);
        else
            loadTape(Path);
    });
}

void TShot::LoadShotFolder(const std::string& Path)
{
    load([&] { loadFolder(Path); });
}

void TShot::load(const std::function<void()>& read)
{
    m_notATape = false;
    ReadError = kReadOk;
    try {
        read();
    } catch (const std::exception& e) {
        ReadError = ReadErrorOf(e);
        abandonLoad();
        throw;
    } catch (...) {
        abandonLoad();
        throw;
    }
}

void TShot::loadTape(const std::string& path)
{
    TapePath = path;
    const std::filesystem::path file = platform::localPath(JoinPath(TapePath, {}));
    const std::vector<uint8_t> bytes = platform::readWholeFile(file);
    platform::ByteCursor in = SceneCursor(bytes, "tape");

    if (!in.has(kTapeSignatureSize) || in.u32("Signature1") != TapeSignature1 || in.u32("Signature2") != TapeSignature2) {
        loadFolder(path);
        m_notATape = true;
        return;
    }
    const int32_t count = in.i32("TrackCount");
    Clear();
    if (count < 1) {
        m_events.Resize(0);
        Invalid = 0;
        return;
    }
    // Every record holds at least its header and body size; a count the
    // file cannot hold is refused before any track is made.
    if (count > kMaxShotTracks || count > static_cast<int64_t>(in.remaining()) / kTapeTrackMinSize)
        in.reject("TrackCount");
    for (int32_t i = 0; i < count; ++i) {
        auto track = std::make_unique<TTrack>(0);
        track->ReadFromTape(in);
        if (track->Actor())
            track->Actor()->SetActive(true);
        AddTrack(std::move(track));
    }
    readCameraBlock(in);
    giveScreenResetCamera();
    m_events.LoadFromStream(in);
    Invalid = 0;
    ShowFirstFrame();
}

void TShot::readCameraBlock(platform::ByteCursor& in)
{
    // Unlike a camera file, a camera block is followed by the event text, so
    // a count outside the file's range would shift everything after it.
    platform::ByteCursor ahead = in;
    const int32_t count = ahead.i32("CameraCount");
    if (count < 0 || count > kMaxCameraFrames || (int64_t { count } + 1) * kCamDataSize > static_cast<int64_t>(ahead.remaining()))
        ahead.reject("CameraCount");
    CamTrack->LoadFromStream(in);
    CamTrack->SetIndex(0);
}

void TShot::loadFolder(const std::string& path)
{
    // A folder named like "Name._Shot" is the shot itself; only a tape's
    // name loses its extension.
    const std::string folder = FileKindOfName(JoinPath(path, {})) == fkShot ? path : withoutExtension(path);
    if (!folder.empty())
        SetPath(folder);
    Clear();
    const std::filesystem::path localFolder = platform::localPath(m_folder);
    for (const std::string& name : m_listing) {
        // A track file that cannot be read is skipped; the user is told which
        // and why. Files of other kinds are not the shot's tracks.
        const std::string file = JoinPath(m_folder, "\\" + name);
        std::unique_ptr<TTrack> track;
        try {
            track = LoadTrackFile(0, file);
        } catch (const std::exception& e) {
            if (const int32_t error = ReadErrorOf(e))
                ReadError = error;
            skipTrackFile(name, e.what());
            continue;
        }
        if (track)
            AddTrack(std::move(track), localFolder.empty() ? std::filesystem::path() : localFolder / platform::fromCp1250Path(name).toStdString());
        else if (FileKindOfName(name) == fkTrack)
            skipTrackFile(name, IsTrackFile(file) ? "herce stopy nelze načíst" : "není to soubor stopy");
    }
    CamTrack->LoadFromFile(JoinPath(m_folder, "\\CAM.TCA"));
    giveScreenResetCamera();
    // A shot without an event file has no events, not the last shot's.
    m_events.Resize(0);
    const std::filesystem::path events = platform::localPath(JoinPath(m_folder, "\\Aux_Track.ZOB"));
    if (!events.empty())
        m_events.LoadFromFile(events);
    ShowFirstFrame();
    Invalid = 0;
}

void TShot::skipTrackFile(const std::string& name, std::string why)
{
    m_skipped.push_back({ name, std::move(why), m_slotCount++ });
}

void TShot::abandonLoad()
{
    Clear();
    m_events.Resize(0);
}

void TShot::Clear()
{
    trackEvent(TTrackEvent::Closing, -1);
    while (!m_tracks.empty())
        m_tracks.pop_back();
    m_skipped.clear();
    m_slotCount = 0;
    m_maskBytes.fill('X');
    // The view gets the new list before the old one (and its actors) goes.
    std::unique_ptr<TActList> old = std::exchange(ActorList, std::make_unique<TActList>());
    giveViewTheList();
    old.reset();
    CamTrack = std::make_unique<TCamTrack>();
}

void TShot::Exchange(TShot& Other)
{
    if (&Other == this)
        return;
    trackEvent(TTrackEvent::Closing, -1);
    Other.trackEvent(TTrackEvent::Closing, -1);
    std::swap(m_tracks, Other.m_tracks);
    std::swap(m_skipped, Other.m_skipped);
    std::swap(m_slotCount, Other.m_slotCount);
    std::swap(m_maskBytes, Other.m_maskBytes);
    std::swap(m_notATape, Other.m_notATape);
    std::swap(ActorList, Other.ActorList);
    std::swap(CamTrack, Other.CamTrack);
    std::swap(m_folder, Other.m_folder);
    std::swap(m_listing, Other.m_listing);
    std::swap(TapePath, Other.TapePath);
    std::swap(CurrentFrame, Other.CurrentFrame);
    std::swap(Invalid, Other.Invalid);
    std::swap(ReadError, Other.ReadError);
    std::swap(m_lastEventFrame, Other.m_lastEventFrame);
    // The event lists stay where their observers are; only the texts move.
    std::vector<std::string> texts = m_events.Texts();
    m_events.Replace(Other.m_events.Texts());
    Other.m_events.Replace(std::move(texts));
    giveViewTheList();
    Other.giveViewTheList();
    for (TShot* shot : { this, &Other })
        for (int32_t i = 0; i < shot->GetTrackCount(); ++i)
            shot->trackEvent(TTrackEvent::Added, i);
}

void TShot::giveViewTheList()
{
    if (m_view)
        m_view->ActorList = ActorList.get();
    if (m_screen)
        m_screen->SetActorList(ActorList.get());
}

void TShot::AddTrack(std::unique_ptr<TTrack> Track, const std::filesystem::path& listedFile)
{
    if (!Track)
        return;
    if (m_slotCount >= kMaxShotTracks)
        throw ReadFailure(kReadDamaged, kReadFailedText);
    ActorList->AddChild(Track->TakeActor());
    m_tracks.push_back({ std::move(Track), listedFile, true, m_slotCount++ });
    trackEvent(TTrackEvent::Added, GetTrackCount() - 1);
}

void TShot::DeleteTrack(int32_t Index)
{
    TTrack* track = GetTrack(Index);
    if (!track)
        return;
    trackEvent(TTrackEvent::Removing, Index);
    const std::filesystem::path listedFile = m_tracks[static_cast<size_t>(Index)].listedFile;
    const int32_t slot = m_tracks[static_cast<size_t>(Index)].slot;
    if (tactor* actor = track->Actor()) {
        actor->RemoveHandles();
        ActorList->Remove(actor);
    }
    m_tracks.erase(m_tracks.begin() + Index);
    // The track files after it move up one place, as a new load finds them.
    for (TrackEntry& entry : m_tracks)
        entry.slot -= entry.slot > slot;
    for (TSkippedFile& skipped : m_skipped)
        skipped.Slot -= skipped.Slot > slot;
    std::copy(m_maskBytes.begin() + slot + 1, m_maskBytes.end(), m_maskBytes.begin() + slot);
    m_maskBytes.back() = 'X';
    --m_slotCount;

    // Only the file the folder listing named goes; the path a track carries
    // (a tape's track path above all) is not trusted with a deletion.
    if (!listedFile.empty()) {
        std::error_code ec;
        std::filesystem::remove(listedFile, ec);
    }
}

// ------------------------------------------------------------- track list

TTrack* TShot::GetTrack(int32_t Index) const
{
    if (Index < 0 || Index >= GetTrackCount())
        return nullptr;
    return m_tracks[static_cast<size_t>(Index)].track.get();
}

int32_t TShot::GetFrameCount() const
{
    int32_t frames = 0;
    for (const TrackEntry& entry : m_tracks)
        frames = std::max(frames, entry.track->GetSlideCount());
    return frames;
}

bool TShot::TrackChecked(int32_t Index) const
{
    return Index >= 0 && Index < GetTrackCount() && m_tracks[static_cast<size_t>(Index)].checked;
}

void TShot::SetTrackChecked(int32_t Index, bool Checked)
{
    if (Index < 0 || Index >= GetTrackCount() || m_tracks[static_cast<size_t>(Index)].checked == Checked)
        return;
    m_tracks[static_cast<size_t>(Index)].checked = Checked;
    trackEvent(TTrackEvent::Checked, Index);
}

int32_t TShot::TrackSlot(int32_t Index) const
{
    return Index < 0 || Index >= GetTrackCount() ? -1 : m_tracks[static_cast<size_t>(Index)].slot;
}

void TShot::SetTrackMask(const TTrackMask& Mask)
{
    m_maskBytes = Mask;
    for (int32_t i = 0; i < GetTrackCount(); ++i) {
        const bool checked = Mask[static_cast<size_t>(TrackSlot(i))] == 'X';
        SetTrackChecked(i, checked);
        if (tactor* actor = GetTrack(i)->Actor())
            actor->TrackEnabled = checked;
    }
}

void TShot::GetTrackMask(TTrackMask& Mask) const
{
    Mask.fill(0);
    for (const TSkippedFile& skipped : m_skipped)
        if (skipped.Slot < kMaxShotTracks)
            Mask[static_cast<size_t>(skipped.Slot)] = m_maskBytes[static_cast<size_t>(skipped.Slot)];
    for (int32_t i = 0; i < GetTrackCount(); ++i)
        Mask[static_cast<size_t>(TrackSlot(i))] = TrackChecked(i) ? 'X' : '0';
}

// ------------------------------------------------------------- properties

std::string TShot::GetPath() const
{
    return JoinPath(m_folder, {});
}

void TShot::SetPath(const std::string& Value)
{
    m_folder = JoinPath(Value, "\\");
    m_listing.clear();
    for (platform::FolderEntry& entry : platform::listFolder(m_folder, {}, platform::EntryKinds::Files))
        m_listing.push_back(std::move(entry.name));
    TapePath.clear();
}

void TShot::SetView(TFrameComposer* Value)
{
    m_view = Value;
    giveViewTheList();
}

// ----------------------------------------------------------------- frames

void TShot::GoToFrame(int32_t Frame)
{
    m_lastEventFrame = -1;
    recordScreenCamera(Frame);
    CurrentFrame = Frame;
    if (IsEmpty()) {
        CurrentFrame = -1;
        return;
    }
    CurrentFrame = std::max(CurrentFrame, 0);
    for (const TrackEntry& entry : m_tracks) {
        TTrack* track = entry.track.get();
        tactor* actor = track->Actor();
        if (!actor)
            continue;
        track->SetFrame(actor->TrackKind == tkBkground ? 0 : CurrentFrame);
        if (tSlide* slide = track->GetComposedSlide()) {
            slide->ApplyTo(actor);
            actor->Flags = actor->SavedState;
        }
        if (!Seeking && actor->Ghost && track->GetFrame() >= 0) {
            const int32_t frame = track->GetFrame();
            track->SetFrame(GhostFrame);
            if (tSlide* slide = track->GetComposedSlide())
                slide->ApplyTo(actor->Ghost.get());
            track->SetFrame(frame);
        }
    }
    CamTrack->SetIndex(CurrentFrame);
    readScreenCamera();
    if (m_view) {
        TCameraPart camera;
        CamTrack->GetCamera(camera);
        if (IsCameraKey(camera)) {
            m_view->ActorList = ActorList.get();
            if (ReadCam)
                m_view->SetCamera(camera);
            if (ReadAtm) {
                TAtmospherePart atm;
                CamTrack->GetAtmosphere(atm);
                m_view->SetAtmosphere(atm);
            }
        }
        if (!Seeking)
            m_view->Repaint();
    }
    if (OnChangePos)
        OnChangePos(this, CurrentFrame);
}

void TShot::ShowFirstFrame()
{
    GoToFrame(0);
    screenFirstFrame();
    if (!m_view)
        return;
    m_view->Dirty = true;
    TCameraPart camera;
    TAtmospherePart atm;
    GetCamera(camera);
    GetAtmosphere(atm);
    m_view->SetCamera(camera);
    m_view->SetAtmosphere(atm);
    m_view->Repaint();
}

void TShot::GetCamera(TCameraPart& Camera) const
{
    CamTrack->GetCamera(Camera);
}

void TShot::GetAtmosphere(TAtmospherePart& Atm) const
{
    CamTrack->GetAtmosphere(Atm);
}

}

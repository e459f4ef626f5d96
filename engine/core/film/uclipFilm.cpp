#include "engine/core/film/uclipFilm.h"

#include "engine/core/files/ReadFailure.h"
#include "engine/core/files/ZoFiles.h"
#include "engine/core/geometry/VectCnst.h"
#include "platform/codepage/Cp1250.h"
#include "platform/paths/PathMapper.h"
#include "platform/stream/Endian.h"
#include "platform/stream/Stream.h"


#include <algorithm>
#include <array>
#include <filesystem>
#include <stdexcept>

using namespace engine;

namespace {

constexpr size_t kPathFieldSize = 1 + kMaxShotPath;
static_assert(kClipRecordSize == 2 * kPathFieldSize + 8 + std::tuple_size_v<TTrackMask>);
static_assert(kClipListHeaderSize == 8 + kClipListReservedSize + 4);
}

// ------------------------------------------------------------------- clip

TClip::TClip(const std::string& Path)
    : ShotPath(Path.substr(0, kMaxShotPath))
{
}

std::unique_ptr<TClip> CreateClip(const std::string& Path)
{
    return std::make_unique<TClip>(Path);
}

std::unique_ptr<TClip> TClip::CreateFromStream(platform::Stream* Stream)
{
    StreamCursor in(Stream, "TClip", kClipRecordSize);
    return CreateFromStream(*in);
}

std::unique_ptr<TClip> TClip::CreateFromStream(platform::ByteCursor& In)
{
    // The whole record is there before anything is made of it.
    platform::ByteCursor in = In.slice(kClipRecordSize, "TClip");
    // A length byte of 255 would reach into the copy of the field.
    auto clip = std::make_unique<TClip>(in.shortString(kMaxShotPath, "ShotPath"));
    in.skip(kPathFieldSize, "ShotPathCopy");
    clip->StartFrame = in.i32("StartFrame");
    clip->StopFrame = in.i32("StopFrame");
    in.bytes(clip->TrackMask.data(), clip->TrackMask.size(), "TrackMask");
    return clip;
}

void TClip::SaveToStream(platform::Stream* Stream) const
{
    platform::ByteWriter out;
    out.shortString(ShotPath, kMaxShotPath);
    out.shortString(ShotPath, kMaxShotPath);
    out.i32(StartFrame);
    out.i32(StopFrame);
    out.bytes(TrackMask.data(), TrackMask.size());
    Stream->WriteBuffer(out.data().data(), static_cast<int64_t>(out.size()));
}

int32_t TClip::GetLength() const
{
    // Frames read from a file may lie anywhere in the 32-bit range.
    return static_cast<int32_t>(static_cast<uint32_t>(StopFrame) - static_cast<uint32_t>(StartFrame));
}

TCameraPart LastCameraKey(TCamTrack& Cameras, int32_t Frame)
{
    const int32_t index = Cameras.Index();
    TCameraPart camera = DefaultCamera;
    for (int32_t k = std::min(Frame, Cameras.High()); k >= 0; --k) {
        Cameras.SetIndex(k);
        TCameraPart c;
        Cameras.GetCamera(c);
        if (IsCameraKey(c)) {
            camera = c;
            break;
        }
    }
    Cameras.SetIndex(index);
    return camera;
}

std::string StoredShotPath(const QString& Path)
{
    const std::string stored = platform::toCp1250(Path);
    if (platform::fromCp1250(stored) != Path)
        throw std::runtime_error("Záběr nelze přidat: cesta obsahuje znaky, které projekt klipů neumí uložit (mimo středoevropskou znakovou sadu).\n"
                                 + Path.toStdString());
    if (stored.size() > kMaxShotPath)
        throw std::runtime_error("Záběr nelze přidat: cesta je delší než " + std::to_string(kMaxShotPath) + " znaků.\n" + Path.toStdString());
    return stored;
}

void ApplyClip(TShot& Shot, const TClip& Clip)
{
    Shot.LoadShot(Clip.ShotPath);
    ApplyClipTracks(Shot, Clip);
}

void ApplyClipTracks(TShot& Shot, const TClip& Clip)
{
    Shot.SetTrackMask(Clip.TrackMask);
    Shot.GoToFrame(0);
    // The editor's time line shows one event per frame of the shot, and the
    // compile reads them so.
    Shot.Events().Resize(Shot.GetFrameCount());
}

// ------------------------------------------------------------------- film

TFilm::TFilm() = default;
TFilm::~TFilm() = default;
TFilm::TFilm(TFilm&&) noexcept = default;
TFilm& TFilm::operator=(TFilm&&) noexcept = default;

TClip* TFilm::GetClip(int32_t Index) const
{
    if (Index < 0 || Index >= ClipCount())
        return nullptr;
    return m_clips[static_cast<size_t>(Index)].get();
}

int32_t TFilm::IndexOf(const TClip* Clip) const
{
    for (int32_t i = 0; i < ClipCount(); ++i)
        if (GetClip(i) == Clip)
            return i;
    return -1;
}

void TFilm::AddClip(std::unique_ptr<TClip> Clip)
{
    if (Clip)
        m_clips.push_back(std::move(Clip));
}

void TFilm::InsertClip(int32_t Index, std::unique_ptr<TClip> Clip)
{
    if (Clip)
        m_clips.insert(m_clips.begin() + std::clamp(Index, 0, ClipCount()), std::move(Clip));
}

std::unique_ptr<TClip> TFilm::TakeClip(int32_t Index)
{
    if (Index < 0 || Index >= ClipCount())
        return nullptr;
    std::unique_ptr<TClip> clip = std::move(m_clips[static_cast<size_t>(Index)]);
    m_clips.erase(m_clips.begin() + Index);
    return clip;
}

void TFilm::MoveClip(int32_t From, int32_t To)
{
    std::unique_ptr<TClip> clip = TakeClip(From);
    if (clip)
        InsertClip(To, std::move(clip));
}

void TFilm::Clear()
{
    m_clips.clear();
}

int32_t TFilm::GetTotalLength() const
{
    return GetLengthUpTo(ClipCount() - 1);
}

int32_t TFilm::GetLengthUpTo(int32_t Index) const
{
    uint32_t sum = 0;
    for (int32_t i = 0; i <= Index && i < ClipCount(); ++i)
        sum += static_cast<uint32_t>(GetClip(i)->GetLength());
    return static_cast<int32_t>(sum);
}

std::string TFilm::NextClipName() const
{
    return "Clip_" + PadNumber(ClipCount(), 3, '0');
}

// ------------------------------------------------------------------- file

bool TFilm::LoadFromFile(const std::string& Path)
{
    if (!Path.empty())
        FileName = Path;
    const std::filesystem::path file = platform::localPath(FileName);
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec))
        return false;

    // The file goes through one small buffer, a few dozen entries at a time:
    // a long film's project is never held whole in memory touched for it
    // alone. Faults give offsets and the size of the whole file.
    platform::FileStream stream(file, platform::FileMode::OpenRead);
    const auto size = static_cast<size_t>(std::max<int64_t>(stream.Size(), 0));
    std::array<uint8_t, kClipListHeaderSize> head;
    if (size < head.size() || stream.Read(head.data(), static_cast<int64_t>(head.size())) != static_cast<int64_t>(head.size()))
        return false;
    platform::ByteCursor in = SceneCursor(head, "clip project");
    in.setOrigin(0, size);
    if (in.u32("Magic") != ClipListMagic || in.u32("Version") != ClipListVersion)
        return false;
    in.bytes(Reserved.data(), kClipListReservedSize, "Reserved");
    const int32_t count = in.i32("Count");
    if (count < 1)
        return false;

    Clear();
    constexpr size_t kEntriesPerRead = 64;
    std::vector<uint8_t> chunk;
    size_t at = head.size();
    for (int32_t i = 0; i < count;) {
        // Whole entries that the film still wants, or the piece of one that
        // the file ends in.
        const size_t whole = std::min({ (size - at) / kClipEntrySize, static_cast<size_t>(count - i), kEntriesPerRead });
        const size_t want = whole > 0 ? whole * kClipEntrySize : size - at;
        chunk.resize(want);
        const int64_t got = stream.Read(chunk.data(), static_cast<int64_t>(want));
        platform::ByteCursor entries = SceneCursor({ chunk.data(), static_cast<size_t>(std::max<int64_t>(got, 0)) }, "clip project");
        entries.setOrigin(at, size);
        at += want;
        do {
            // A file that ends inside an entry is reported after the whole
            // entries before it have joined the film.
            if (!entries.has(kClipEntrySize))
                entries.reject("Entry");
            if (entries.i32("Index") != i)
                return true;
            AddClip(TClip::CreateFromStream(entries));
            ++i;
        } while (i < count && !entries.atEnd());
    }
    return true;
}

std::vector<uint8_t> TFilm::FileBytes() const
{
    platform::MemoryStream out;
    platform::ByteWriter header;
    header.u32(ClipListMagic);
    header.u32(ClipListVersion);
    header.bytes(Reserved.data(), Reserved.size());
    header.i32(ClipCount());
    out.WriteBuffer(header.data().data(), static_cast<int64_t>(header.size()));
    for (int32_t i = 0; i < ClipCount(); ++i) {
        platform::ByteWriter index;
        index.i32(i);
        out.WriteBuffer(index.data().data(), static_cast<int64_t>(index.size()));
        GetClip(i)->SaveToStream(&out);
    }
    return out.bytes();
}

void TFilm::SaveToFile() const
{
    const std::filesystem::path file = platform::localPath(FileName);
    if (file.empty())
        throw platform::IoError("Cannot create file \"" + platform::fromCp1250(FileName).toStdString() + "\"");
    platform::writeFileAtomically(file, FileBytes());
}

#pragma once
// A film: its clips and the clip project file (.zpj) that stores them.
//
// A clip is a cut of one shot, frames StartFrame..StopFrame, with a choice
// of the shot's tracks. Its length is StopFrame - StartFrame: the cassette
// holds the start frame and one record for each frame after it.
//
// Clip project file, little-endian:
//   0 uint32 ClipListMagic, 4 uint32 ClipListVersion, 8 528 reserved bytes
//   (kept as read and written back), 536 int32 Count, then Count entries of
//   778 bytes at 540 + 778 i: int32 i and the clip record.
// Clip record, 774 bytes: the shot path as a length byte (0..254) and its
// Windows-1250 characters in a 255-byte field, zeros after them; the same
// field once more (readers skip it); int32 StartFrame; int32 StopFrame; the
// 256 track-mask bytes.
// A file shorter than its header (a new clip project is an empty file), or
// one with a foreign magic or version, reads as no film at all.
//
// Paths (FileName, ShotPath) are stored paths (Windows form, Windows-1250),
// opened through platform::localPath().
//
// Ownership: the film owns its clips. One thread at a time.

#include "engine/core/shot/TapeServShot.h"

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class ByteCursor;
class Stream;
}

inline constexpr uint32_t ClipListMagic = 0x00FA8533;
inline constexpr uint32_t ClipListVersion = 0xAA12C9B6;
inline constexpr size_t kClipListReservedSize = 528;
inline constexpr size_t kClipListHeaderSize = 540;
inline constexpr size_t kClipRecordSize = 774;
inline constexpr size_t kClipEntrySize = 4 + kClipRecordSize;
// Characters of a shot path that the stored field holds after its length byte.
inline constexpr size_t kMaxShotPath = 254;

using TClipListReserved = std::array<uint8_t, kClipListReservedSize>;

class TClip {
public:
    // A clip of the shot at Path (cut to kMaxShotPath characters), frames
    // 0..0, no track used, an empty thumbnail.
    explicit TClip(const std::string& Path);

    // One clip record at the stream's position. A stored length above 254
    // reads 254 characters. A cut record raises the read error.
    static std::unique_ptr<TClip> CreateFromStream(platform::Stream* Stream);
    static std::unique_ptr<TClip> CreateFromStream(platform::ByteCursor& In);
    void SaveToStream(platform::Stream* Stream) const;

    // StopFrame - StartFrame; negative while the cut ends before it starts.
    int32_t GetLength() const;

    std::string ShotPath;
    int32_t StartFrame = 0;
    int32_t StopFrame = 0;
    engine::TTrackMask TrackMask {};
    // The first frame in small; rendered on demand, never stored.
    QImage Thumbnail;
};

std::unique_ptr<TClip> CreateClip(const std::string& Path);

// The camera in effect at a frame of a shot: its last camera key at or
// before the frame (the default camera when there is none). A frame between
// keys holds no camera of its own. The track's index is kept.
engine::TCameraPart LastCameraKey(engine::TCamTrack& Cameras, int32_t Frame);

// The stored form of a shot path given as text (a dropped or chosen file).
// A path the clip project file cannot hold, because Windows-1250 has no code
// for one of its characters or because it is longer than kMaxShotPath, is
// refused with the user's message (std::runtime_error, UTF-8).
std::string StoredShotPath(const QString& Path);

// Loads the clip's shot into Shot and applies its tracks (the check marks
// and the actors' TrackEnabled); the shot stands at frame 0 and its events
// run as long as the shot, one per frame. The shot's load errors pass to
// the caller.
void ApplyClip(engine::TShot& Shot, const TClip& Clip);
// The same for a shot that already holds the clip's shot: the tracks and
// the events as ApplyClip leaves them, nothing read from disk.
void ApplyClipTracks(engine::TShot& Shot, const TClip& Clip);

class TFilm {
public:
    TFilm();
    ~TFilm();
    TFilm(TFilm&&) noexcept;
    TFilm& operator=(TFilm&&) noexcept;

    int32_t ClipCount() const { return static_cast<int32_t>(m_clips.size()); }
    // nullptr outside 0..ClipCount - 1.
    TClip* GetClip(int32_t Index) const;
    // -1 when the clip is not in the film.
    int32_t IndexOf(const TClip* Clip) const;

    // nullptr adds nothing.
    void AddClip(std::unique_ptr<TClip> Clip);
    // Index is clamped to 0..ClipCount.
    void InsertClip(int32_t Index, std::unique_ptr<TClip> Clip);
    // Takes clip Index out; nullptr outside the film.
    std::unique_ptr<TClip> TakeClip(int32_t Index);
    // Moves clip From so that it lands at To (clamped to the film) after
    // being taken out.
    void MoveClip(int32_t From, int32_t To);
    void Clear();

    // The film's length in frames.
    int32_t GetTotalLength() const;
    // The length of clips 0..Index; 0 for a negative Index.
    int32_t GetLengthUpTo(int32_t Index) const;
    // "Clip_" and ClipCount, at least three digits.
    std::string NextClipName() const;

    // Reads the clip project at Path (at FileName when Path is empty; a
    // given Path becomes FileName). True when the film's clips were replaced;
    // a missing, short or foreign file leaves them as they were. A file that
    // ends inside an entry keeps the clips before it and raises the read
    // error.
    bool LoadFromFile(const std::string& Path);
    // The whole film in the clip project's form.
    std::vector<uint8_t> FileBytes() const;
    // Writes the whole film to FileName through a temporary file renamed
    // over the old one; platform::IoError when it cannot be written, the old
    // file then stays whole.
    void SaveToFile() const;

    std::string FileName;
    TClipListReserved Reserved {};

private:
    std::vector<std::unique_ptr<TClip>> m_clips;
};

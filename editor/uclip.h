#pragma once
// Clips, the clip list of a film and the clip project file (.zpj) that
// stores the list.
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
// one with a foreign magic or version, reads as no list at all.
//
// Paths (FileName, ShotPath) are stored paths (Windows form, Windows-1250),
// opened through platform::localPath().
//
// Ownership: the list owns its clips. The tape server and the thumbnail
// display are the form's; the list only refers to them. Main thread only.

#include "engine/controls/TapeServ.h"
#include "engine/core/geometry/Types.h"

#include <QImage>
#include <QListWidget>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Canvas;
class Stream;
}

namespace engine {
class TDisplay;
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

class tcliplist : public QListWidget {
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;

    explicit tcliplist(QWidget* parent = nullptr);
    ~tcliplist() override;

    int32_t ClipCount() const { return count(); }
    // nullptr outside 0..ClipCount - 1.
    TClip* GetClip(int32_t Index) const;
    TClip* SelectedClip() const { return GetClip(GetClipIndex()); }
    // The selected item; -1 when none.
    int32_t GetClipIndex() const { return currentRow(); }
    // Clamped to the list (-1 for an empty list), then Click, even when the
    // index stays.
    void SetClipIndex(int32_t Value);
    // With a clip selected: ShowClip, OnChange, OnClick. Nothing otherwise.
    virtual void Click();

    // Each fires OnChange, also when nothing was added.
    void AddClip(std::unique_ptr<TClip> Clip);
    // A negative Index counts as 0, one past the end appends.
    void InsertClip(int32_t Index, std::unique_ptr<TClip> Clip);
    // Selects the clip (which shows it), frees it and fires OnChange again.
    void DeleteClip(int32_t Index);
    void RemoveClip(TClip* Clip);
    void ClearClips();

    // The film's length in frames.
    int32_t GetTotalLength() const;
    // The length of clips 0..Index; 0 for a negative Index.
    int32_t GetLengthUpTo(int32_t Index) const;
    // "Clip_" and ClipCount, at least three digits.
    std::string NextClipName() const;

    // Loads the clip's shot into the tape server, applies its tracks and puts
    // the time line on its cut. Nothing without a clip or a tape server.
    // The tape server's load errors pass to the caller.
    void ShowClip(TClip* Clip);
    // Renders clip Index at its start frame into its Thumbnail through
    // Display. Nothing without a display, a tape server or such a clip.
    void RenderThumbnail(int32_t Index, int32_t Width, engine::TDisplay* Display, int32_t Height);
    // Draws item Index into Rect. The canvas holds the owner-draw defaults:
    // the brush in the highlight or the list's colour, the list's font.
    void DrawItem(platform::Canvas& Canvas, int32_t Index, const engine::TRect& Rect, bool Selected);

    // Reads the clip project at Path (at FileName when Path is empty; a
    // given Path becomes FileName). A missing, short or foreign file leaves
    // the list as it was. A file that ends inside an entry keeps the clips
    // before it and raises the read error.
    void LoadFromFile(const std::string& Path);
    // Writes the whole list to FileName through a temporary file renamed
    // over the old one; platform::IoError when it cannot be written, the old
    // file then stays whole.
    void SaveToFile();

    int32_t ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int32_t Value);
    engine::TTapeServer* tape() const { return m_tape; }
    void Settape(engine::TTapeServer* Value) { m_tape = Value; }

    TNotifyEvent OnChange;
    TNotifyEvent OnClick;
    std::string FileName;
    TClipListReserved Reserved {};
    int32_t DragFrom = -1;
    int32_t DragTo = -1;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void changed();
    void clickByUser();
    std::vector<uint8_t> fileBytes() const;

    QPointer<engine::TTapeServer> m_tape;
    int32_t m_itemHeight = 24;
};

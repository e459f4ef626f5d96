#pragma once
// One actor's track in a shot: the actor, one slide per frame, the track
// header, and the names of the track file and the actor file. It answers
// what the actor's state is at a frame, and edits runs of slides from the
// current frame on.
//
// Stored forms, little-endian:
// - track header, 1368 bytes: uint32 TrackMagic, uint32 0xBEDA01AD, the
//   track name at 8, the actor file name at 264, 256 unused bytes at 520,
//   the track path at 776 (each a fixed 256-byte string: length byte and
//   characters), 4 unused bytes, the int16 track kind at 1036, 322 unused
//   bytes, uint32 0xA6E1ADEB, uint32 0x83071827. Bytes this system does not
//   use are kept as read and written back.
// - track file (.trc): the header, the actor file name as a fixed 256-byte
//   string, the slide list. The header's own names are not read from it.
// - tape track record: the header, uint32 BodySize, then BodySize bytes
//   holding the slide list and the actor record. Here the header's names
//   are the ones used.
//
// Paths (TrackPath, ActorFile) are stored Windows paths in Windows-1250,
// opened through platform::localPath(); in memory they are never cut, only
// the fixed 255-character fields of the stored forms are.
//
// Ownership: a track owns its slides and its working slide, whose pose and
// motor bytes are shared with the key slides. It owns its actor until the
// shot's actor list takes it (TakeActor); Actor() keeps referring to it
// after that, so the list must outlive the track. Main thread only.

#include "engine/core/actors/Actors.h"
#include "engine/core/shot/FramePointerTrack.h"
#include "engine/core/actors/USlide.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

inline constexpr uint32_t TrackMagic = 0xFE171157;
inline constexpr size_t kTrackHeaderSize = 1368;
// A fixed string field: a length byte and 255 characters.
inline constexpr size_t kStoredNameSize = 256;

class TTrackHeader {
public:
    // The four constants and zeros elsewhere.
    TTrackHeader();

    std::string TrackName() const { return name(kNameOffset); }
    std::string ActorFileName() const { return name(kActorOffset); }
    std::string TrackPath() const { return name(kPathOffset); }
    int16_t TrackKind() const;
    void SetTrackKind(int16_t kind);
    uint32_t Magic() const;

    std::array<uint8_t, kTrackHeaderSize> Bytes {};

private:
    static constexpr size_t kNameOffset = 8;
    static constexpr size_t kActorOffset = 264;
    static constexpr size_t kPathOffset = 776;
    static constexpr size_t kKindOffset = 1036;
    std::string name(size_t offset) const;
};

// Whether path (stored form) names a ".trc" file, in any letter case, that
// starts with TrackMagic. A missing or unreadable file is not one.
bool IsTrackFile(const std::string& Path);

class TTrack : public TFrameTrack {
public:
    // An empty track: no slides, a working slide at (0, 0, 0), no actor.
    explicit TTrack(int32_t tag);
    virtual ~TTrack();
    TTrack(const TTrack&) = delete;
    TTrack& operator=(const TTrack&) = delete;

    // The slide of the current frame, nullptr outside the list.
    virtual tSlide* GetCurrentSlide();
    // The current frame's slide with the pose bytes of the slide its PoseRef
    // names and the motor bytes of the one its MotorRef names. A reference
    // outside the list, negative or ahead of the frame counts as none. A
    // background track answers its slide 0 at every frame. Valid until the
    // next call; nullptr when there is no slide.
    virtual tSlide* GetComposedSlide();
    virtual tSlide* GetSlide(int32_t Index);
    virtual int32_t GetReservedIndex();
    // Reads the track file named by TrackPath and loads the actor file it
    // names (".s\" becomes "_Cat\"). False when it is not a track file or
    // the actor cannot be loaded. A cut slide list raises ReadFailure.
    virtual bool LoadFromFile();
    // Writes the track file named by TrackPath (temporary file renamed over
    // the old one).
    virtual bool SaveToFile();
    // Stores the robot's set-up in the current slide and makes it the motor
    // key of the run of slides that shared the old one.
    virtual void SetRobot(trobot* Robot);
    virtual void Changed();
    // Tweens the poses and positions of FromFrame..ToFrame between the
    // composed slides at both ends.
    virtual void Interpolate(int32_t FromFrame, int32_t ToFrame);
    // Inserts a copy of Slide (of the slide at Index when nullptr) at Index.
    virtual void InsertSlide(int32_t Index, const tSlide* Slide);
    virtual void DeleteSlide(int32_t Index);
    virtual void SetSlideFlags(int16_t Flags);
    virtual void SetMotorSpeed(uint8_t Value);

    // One tape track record at the stream's position. Cut records raise
    // ReadFailure; a body longer than what remains is refused before
    // anything is allocated.
    void ReadFromTape(Stream* stream);
    void ReadFromTape(platform::ByteCursor& in);

    void SetFrame(int32_t Frame) override { CurrentFrame = Frame; }
    int32_t GetFrame() const { return CurrentFrame; }
    int32_t GetSlideCount() const override { return Slides.Count(); }
    bool GetFrameMarks(int32_t index, TFrameMarks& marks) const override;
    void SetSlideCount(int32_t Count);
    // Extends the list to reach the current frame.
    void EnsureCurrentSlide();
    // A copy of the last slide without pose or motor bytes, or a slide at
    // (0, 0, 0) for an empty list.
    void AppendSlide();

    tactor* Actor() const { return m_actor; }
    // Frees the previous actor when the track still owns it, takes actor and
    // copies its file name into ActorFile.
    void SetActor(std::unique_ptr<tactor> actor);
    // Hands the actor over to the shot's actor list; Actor() still names it.
    std::unique_ptr<tactor> TakeActor();

    // Editing from the current frame on: each changes the current slide and
    // the run of slides after it that still hold its old value.
    void SetVisibleFrom(bool Visible);
    void SetFlipFrom(bool Flip);
    void SetPhase(uint8_t Value);
    void SetSize(uint8_t Value);
    // Position := the actor's root point.
    void SetPositionFrom();
    // Stores the actor's pose (the track's own for nullptr) at the current
    // frame when it differs from the pose shown there.
    void StoreActorPose(tactor* actor);
    void ApplyActorToFrames(int32_t FromFrame, int32_t ToFrame);

    tSlideList Slides;
    tSlide WorkSlide;
    int32_t CurrentFrame = 0;
    int32_t Tag = 0;
    int16_t TrackKind = tkActor;
    TTrackHeader Header;
    std::string TrackPath;
    std::string ActorFile;
    std::string Name;

private:
    template <typename Value, typename Get, typename Set>
    void changeFrom(Value value, Get get, Set set);

    tactor* m_actor = nullptr;
    std::unique_ptr<tactor> m_ownedActor;
};

// A track read from the track file at Path (stored form), or nullptr when
// the path is not a track file or its actor cannot be loaded.
std::unique_ptr<TTrack> LoadTrackFile(int32_t Tag, const std::string& Path);

}

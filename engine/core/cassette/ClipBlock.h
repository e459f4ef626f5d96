#pragma once
// A cassette's clip blocks: block 0 is the header, then one block per clip,
// in the order of the clip list. This is the one writer of a clip block's
// content (the compiler) and the one reader of it (every cassette player).
//
// Uncompressed clip block, little-endian, in this order:
//   media objects  uint16 count, count objects in TZoObj form
//   actors         uint32 ActorSectionTag, uint8 count, count actor records
//   track map      uint8 count, count x (uint8 ActorIndex, uint8 TrackKind)
//   clip start     uint16 FrameCount, uint32 ClipStartTag, uint8 0x7F,
//                  camera (12), atmosphere (12), the first frame's event
//   initial slides one change record per track-map entry, all parts
//   frame records  one per frame after the first, up to the block's end:
//                  uint8 flags, then as flagged the event, the camera, the
//                  atmosphere and one change record per track-map entry.
//
// Media objects and actors are numbered across the whole cassette in the
// order the compiler first meets them (clip by clip; objects by frame,
// actors by track) and stored once, in the first block that uses them. A
// reader therefore keeps those of earlier blocks and reads the blocks in
// order from block 1.
//
// Time: frame record k holds the state of the clip's frame k; the clip
// start and the initial slides hold frame 0.
//
// Actors and slides handed to the writer or reader are not owned. One thread
// at a time (the compiler's or a player's).

#include "engine/core/geometry/VectCnst.h"
#include "engine/core/media/ZotaCMDS.h"
#include "platform/stream/Endian.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class tactor;
class tSlide;

inline constexpr uint32_t ActorSectionTag = 0xFAAC70B5;
inline constexpr uint32_t ClipStartTag = 0xDA7A57AB;
inline constexpr uint8_t ClipStartMarker = 0x7F;
inline constexpr int kClipStartSize = 2 + 4 + 1 + kCameraPartSize + kAtmospherePartSize;

// Flags of a frame record.
inline constexpr uint8_t ffCamera = 0x01;
inline constexpr uint8_t ffAtmosphere = 0x02;
inline constexpr uint8_t ffSlides = 0x04;
inline constexpr uint8_t ffEvent = 0x10;

// What the count and index fields can hold.
inline constexpr size_t kMaxClipObjects = 32767;  // new media objects in one block
inline constexpr size_t kMaxClipActors = 255;  // new actors in one block
inline constexpr size_t kMaxCassetteActors = 256;  // actors in the whole cassette
inline constexpr size_t kMaxClipTracks = 255;

struct TTrackMapEntry {
    uint8_t ActorIndex = 0;  // the track's actor, cassette-wide
    uint8_t TrackKind = 0;  // low byte of the track's TTrackKind
    friend bool operator==(const TTrackMapEntry&, const TTrackMapEntry&) = default;
};

// The clip start without its event.
struct TClipStart {
    // Frames after the first, that is the number of frame records; stored as
    // its low 16 bits.
    uint32_t FrameCount = 0;
    TCameraPart Camera;
    TAtmospherePart Atmosphere;
};

// One frame of a clip as the writer takes it: the shot's event string,
// camera record and atmosphere at that frame.
struct TFrameState {
    std::string Event;  // "" for a frame without an event
    int32_t ObjectIndex = -1;  // the media object an object event names, -1 for none
    TCameraPart Camera;  // a camera key when Zoom > 0
    TAtmospherePart Atmosphere;
};

// A frame record as read: the flags and the parts they name. Event is what
// ReadFrameEvent reports (empty for an object event that found its object).
struct TFrameRecord {
    uint8_t Flags = 0;
    std::string Event;
    TCameraPart Camera;
    TAtmospherePart Atmosphere;
};

// A track's slide at one frame and the parts of it to write; no slide writes
// the single byte 0.
struct TTrackSlide {
    const tSlide* Slide = nullptr;
    uint8_t Flags = 0;
};

// Writes one clip block, section by section, at the stream's position.
// Calls out of block order, counts that do not match, counts a field cannot
// hold (std::length_error) and an event the reader would misread, a lone
// text or object command (std::invalid_argument), raise std::logic_error
// before anything of that section is written; stream failures raise IoError.
class TClipBlockWriter {
public:
    explicit TClipBlockWriter(Stream* Out);

    // Count media objects follow (at most kMaxClipObjects).
    void WriteObjectCount(size_t Count);
    // Kind is the command letter of the event that named the file.
    void WriteObject(char Kind, const uint8_t* Data, uint32_t Size);
    // The actors new in this clip, each stored with phase 0 selected and its
    // Flags set to 1 (visible, not flipped): the actors are changed so.
    void WriteActors(std::span<tactor* const> Actors);
    void WriteTrackMap(std::span<const TTrackMapEntry> Map);
    // Start.Event is written as given ("*" when empty), with its ObjectIndex.
    // Start's camera and atmosphere become the last ones written.
    void WriteClipStart(uint32_t FrameCount, const TFrameState& Start);
    // Each track's state at the first frame, with every part it holds.
    void WriteInitialSlides(std::span<const tSlide* const> Slides);
    // The next frame's record; returns its flags. The event, with its
    // leading blanks removed, is written when it is a text command or "*",
    // or names a media object (an ObjectIndex of 0 or more). The camera is
    // written when it is a key that differs from the last camera written,
    // the atmosphere when it differs from the last one written. A background
    // track's slide part is always 0.
    uint8_t WriteFrame(const TFrameState& Frame, std::span<const TTrackSlide> Slides);

private:
    enum class Next { Objects, Object, Actors, TrackMap, ClipStart, InitialSlides, Frames };
    void expect(Next section) const;
    void writeSlide(const TTrackSlide& slide);

    Stream* m_out;
    // The record being built: each frame goes to m_out in one write, and
    // the room is reused from frame to frame.
    platform::ByteWriter m_record;
    Next m_next = Next::Objects;
    size_t m_objectsLeft = 0;
    std::vector<TTrackMapEntry> m_map;
    uint32_t m_framesLeft = 0;
    TCameraPart m_camera;
    TAtmospherePart m_atmosphere;
};

// Reads one clip block. Load reads and checks the whole block before
// anything plays or is handed out; then the start event, the initial slides
// and the frame records are read in order as the clip plays. A damaged
// block (cut, a count beyond the bytes that remain, a wrong tag, bytes left
// over, a number of frame records other than FrameCount) raises ReadFailure
// with the read error's text.
class TClipBlockReader {
public:
    // Block holds the uncompressed block from its position on; not owned.
    explicit TClipBlockReader(Stream* Block);
    ~TClipBlockReader();
    TClipBlockReader(const TClipBlockReader&) = delete;
    TClipBlockReader& operator=(const TClipBlockReader&) = delete;

    // Fills NewObjects, NewActors, TrackMap and Start, and checks the rest
    // of the block without playing anything. Leaves the stream at the start
    // event; on failure the four are empty.
    void Load();

    // The media objects and actors new in this block, in cassette order, to
    // be appended to the player's lists; a player takes them over.
    TZoObjList NewObjects;
    std::vector<std::unique_ptr<tactor>> NewActors;
    std::vector<TTrackMapEntry> TrackMap;
    TClipStart Start;

    // The start event, played as ReadFrameEvent plays it; returns its text.
    // Objects is the player's whole list, this block's objects included.
    std::string ReadStartEvent(const TZoObjList& Objects, bool PlaySound, bool PlayMusic);
    // One slot per track-map entry (else std::logic_error): each change
    // record is read into its slide (nullptr: read and dropped).
    void ReadInitialSlides(std::span<tSlide* const> Slides);
    // Whether every frame record has been read.
    bool AtEnd();
    // The next frame record; its change records go into Slides as above.
    TFrameRecord ReadFrame(std::span<tSlide* const> Slides, const TZoObjList& Objects, bool PlaySound, bool PlayMusic);

private:
    void load(platform::ByteCursor& in);
    void reset();
    void readObjects(platform::ByteCursor& in);
    void readActors(platform::ByteCursor& in);
    void readTrackMap(platform::ByteCursor& in);
    void readClipStart(platform::ByteCursor& in);
    void readSlides(platform::ByteCursor& in, std::span<tSlide* const> Slides);
    TFrameRecord readFrame(platform::ByteCursor& in, std::span<tSlide* const> Slides, const TZoObjList& Objects, bool PlaySound,
        bool PlayMusic);

    Stream* m_block;
    // Where the change records of tracks without a slide go.
    std::unique_ptr<tSlide> m_scratch;
};

// The cassette-wide numbering of media objects and actors, kept by the
// compiler for one compile.
//
// Two event strings name the same object when they are equal after
// upper-casing and cutting each at its "###" parameter part and at its first
// "["; the command letter belongs to the name. Two actors are the same when
// their file names are equal, ignoring case.
class TCassetteNumbering {
public:
    struct Object {
        char Kind = 0;  // the command letter
        std::string FileName;  // as the event names it
    };
    // Tells whether a media file exists.
    using FileTest = std::function<bool(const std::string& FileName)>;

    void Clear();
    // Starts the next clip: the lists of new objects and actors empty.
    void BeginClip();

    // The number of the object Event names, or -1.
    int32_t FindObject(std::string_view Event) const;
    // Numbers the objects that a clip's events name, in frame order from the
    // clip's first frame, so that an object event on that frame plays too.
    // Every event that begins with a command letter (text, object or "*")
    // is looked at; a new file is numbered only when Exists says it exists.
    void CollectObjects(std::span<const std::string> Events, const FileTest& Exists);
    int32_t ObjectCount() const { return static_cast<int32_t>(m_objects.size()); }
    const Object& ObjectAt(int32_t Number) const { return m_objects.at(size_t(Number)); }
    // Numbers of the objects new in this clip, in order.
    const std::vector<int32_t>& NewObjects() const { return m_newObjects; }

    // The actor's number, numbering it when new. Raises std::length_error
    // for an actor beyond kMaxCassetteActors; nullptr gives 0.
    int32_t AddActor(tactor* Actor);
    int32_t ActorCount() const { return static_cast<int32_t>(m_actors.size()); }
    // Whether AddActor would find the actor already numbered.
    bool HasActor(const tactor* Actor) const;
    // How many tracks have used actor Number.
    int32_t ActorUses(int32_t Number) const { return m_actors.at(size_t(Number)).Uses; }
    // The actors new in this clip, in order (for WriteActors).
    const std::vector<tactor*>& NewActors() const { return m_newActors; }

private:
    int32_t addObject(const std::string& Event, const FileTest& Exists);

    struct NumberedActor {
        std::string Key;
        int32_t Uses = 0;
    };
    std::vector<Object> m_objects;
    std::vector<std::string> m_objectKeys;
    std::vector<int32_t> m_newObjects;
    std::vector<NumberedActor> m_actors;
    std::vector<tactor*> m_newActors;
};

}

#include "engine/core/cassette/ClipBlock.h"

#include "engine/core/actors/Actors.h"
#include "engine/core/actors/USlide.h"
#include "engine/core/files/ReadFailure.h"
#include "engine/core/geometry/VectCnst.h"
#include "platform/codepage/Cp1250Case.h"
#include "platform/stream/Endian.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace engine {

namespace {

// A clip's first slides ask for every part; WriteDelta leaves out the pose
// and motor parts a slide lacks.
constexpr uint8_t kEveryPart = 0x7F;

bool isTextCommand(char c) { return c != '\0' && std::strchr("!#$%?@", c); }
bool isObjectCommand(char c) { return c != '\0' && std::strchr("IMPSTVW", c); }

void put(Stream* out, const platform::ByteWriter& w) { out->WriteBuffer(w.data().data(), static_cast<int64_t>(w.size())); }

// Text and object commands always carry a payload; written as one byte they
// would make the reader take the next record's bytes for it.
void checkEvent(const std::string& Event)
{
    if (Event.empty() || (Event.size() == 1 && (isTextCommand(Event[0]) || isObjectCommand(Event[0]))))
        throw std::invalid_argument("frame event without its text or object: \"" + Event + "\"");
}

std::string withoutLeadingBlanks(const std::string& s)
{
    const size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

TFrameRecord readParts(platform::ByteCursor& in, uint8_t flags, const TZoObjList& Objects, bool PlaySound, bool PlayMusic)
{
    TFrameRecord record;
    record.Flags = flags;
    if (flags & ffEvent)
        ReadFrameEvent(in, Objects, PlaySound, PlayMusic, record.Event);
    if (flags & ffCamera) {
        platform::ByteCursor part = in.slice(kCameraPartSize, "TCameraPart");
        record.Camera = ReadCameraPart(part);
    }
    if (flags & ffAtmosphere) {
        platform::ByteCursor part = in.slice(kAtmospherePartSize, "TAtmospherePart");
        record.Atmosphere = ReadAtmospherePart(part);
    }
    return record;
}

}

// ---- writer

TClipBlockWriter::TClipBlockWriter(Stream* Out) : m_out(Out)
{
    if (!m_out)
        throw std::logic_error("clip block writer without a stream");
}

void TClipBlockWriter::expect(Next section) const
{
    if (m_next != section)
        throw std::logic_error("clip block section written out of order");
}

void TClipBlockWriter::WriteObjectCount(size_t Count)
{
    expect(Next::Objects);
    if (Count > kMaxClipObjects)
        throw std::length_error("more media objects in one clip than a cassette can hold");
    platform::ByteWriter w;
    w.u16(static_cast<uint16_t>(Count));
    put(m_out, w);
    m_objectsLeft = Count;
    m_next = Count ? Next::Object : Next::Actors;
}

void TClipBlockWriter::WriteObject(char Kind, const uint8_t* Data, uint32_t Size)
{
    expect(Next::Object);
    WriteZoObj(m_out, Kind, Data, Size);
    if (--m_objectsLeft == 0)
        m_next = Next::Actors;
}

void TClipBlockWriter::WriteActors(std::span<tactor* const> Actors)
{
    expect(Next::Actors);
    if (Actors.size() > kMaxClipActors)
        throw std::length_error("more new actors in one clip than a cassette can hold");
    for (const tactor* actor : Actors)
        if (!actor)
            throw std::logic_error("clip block actor missing");
    platform::ByteWriter w;
    w.u32(ActorSectionTag);
    w.u8(static_cast<uint8_t>(Actors.size()));
    put(m_out, w);
    for (tactor* actor : Actors) {
        actor->SelectPhase(0);
        actor->Flags = kActorVisible;
        actor->SaveToStream(m_out);
    }
    m_next = Next::TrackMap;
}

void TClipBlockWriter::WriteTrackMap(std::span<const TTrackMapEntry> Map)
{
    expect(Next::TrackMap);
    if (Map.size() > kMaxClipTracks)
        throw std::length_error("more tracks in one clip than a cassette can hold");
    platform::ByteWriter w;
    w.u8(static_cast<uint8_t>(Map.size()));
    for (const TTrackMapEntry& e : Map) {
        w.u8(e.ActorIndex);
        w.u8(e.TrackKind);
    }
    put(m_out, w);
    m_map.assign(Map.begin(), Map.end());
    m_next = Next::ClipStart;
}

void TClipBlockWriter::WriteClipStart(uint32_t FrameCount, const TFrameState& Start)
{
    expect(Next::ClipStart);
    const std::string event = Start.Event.empty() ? std::string("*") : Start.Event;
    checkEvent(event);
    platform::ByteWriter w;
    w.u16(static_cast<uint16_t>(FrameCount));
    w.u32(ClipStartTag);
    w.u8(ClipStartMarker);
    WriteCameraPart(w, Start.Camera);
    WriteAtmospherePart(w, Start.Atmosphere);
    WriteFrameEvent(w, event, Start.ObjectIndex);
    put(m_out, w);
    m_camera = Start.Camera;
    m_atmosphere = Start.Atmosphere;
    m_framesLeft = FrameCount;
    m_next = Next::InitialSlides;
}

void TClipBlockWriter::writeSlide(const TTrackSlide& slide)
{
    if (slide.Slide)
        slide.Slide->WriteDelta(m_record, slide.Flags);
    else
        m_record.u8(0);
}

void TClipBlockWriter::WriteInitialSlides(std::span<const tSlide* const> Slides)
{
    expect(Next::InitialSlides);
    if (Slides.size() != m_map.size())
        throw std::logic_error("initial slides do not match the track map");
    m_record.clear();
    for (const tSlide* slide : Slides)
        writeSlide({ slide, kEveryPart });
    put(m_out, m_record);
    m_next = Next::Frames;
}

uint8_t TClipBlockWriter::WriteFrame(const TFrameState& Frame, std::span<const TTrackSlide> Slides)
{
    expect(Next::Frames);
    if (m_framesLeft == 0)
        throw std::logic_error("more frame records than the clip start announced");
    if (Slides.size() != m_map.size())
        throw std::logic_error("frame slides do not match the track map");

    uint8_t flags = ffSlides;
    const std::string event = withoutLeadingBlanks(Frame.Event);
    if (!event.empty() && (Frame.ObjectIndex >= 0 || isTextCommand(event[0]) || event[0] == '*')) {
        checkEvent(event);
        flags |= ffEvent;
    }
    if (Frame.Camera.Zoom > 0 && !SameCamera(Frame.Camera, m_camera))
        flags |= ffCamera;
    if (!SameAtmosphere(Frame.Atmosphere, m_atmosphere))
        flags |= ffAtmosphere;

    m_record.clear();
    m_record.u8(flags);
    if (flags & ffEvent)
        WriteFrameEvent(m_record, event, Frame.ObjectIndex);
    if (flags & ffCamera)
        WriteCameraPart(m_record, Frame.Camera);
    if (flags & ffAtmosphere)
        WriteAtmospherePart(m_record, Frame.Atmosphere);
    // A background actor keeps its first slide for the whole clip.
    for (size_t i = 0; i < Slides.size(); ++i)
        writeSlide(m_map[i].TrackKind == tkBkground ? TTrackSlide {} : Slides[i]);
    put(m_out, m_record);
    if (flags & ffCamera)
        m_camera = Frame.Camera;
    if (flags & ffAtmosphere)
        m_atmosphere = Frame.Atmosphere;
    --m_framesLeft;
    return flags;
}

// ---- reader

TClipBlockReader::TClipBlockReader(Stream* Block) : m_block(Block), m_scratch(std::make_unique<tSlide>()) { }

TClipBlockReader::~TClipBlockReader() = default;

void TClipBlockReader::Load()
{
    StreamCursor in(m_block, "clip block");
    try {
        load(*in);
    } catch (const ReadFailure&) {
        reset();
        throw;
    } catch (const std::exception&) {
        // A size the reader could not hold.
        reset();
        in->reject("block");
    }
}

void TClipBlockReader::reset()
{
    NewObjects.clear();
    NewActors.clear();
    TrackMap.clear();
    Start = {};
}

void TClipBlockReader::load(platform::ByteCursor& in)
{
    readObjects(in);
    readActors(in);
    readTrackMap(in);
    readClipStart(in);

    // The rest is read once without effect, through a copy of the cursor,
    // so that a damaged block is refused before any of it plays; the block
    // is left at the start event.
    platform::ByteCursor rest = in;
    const TZoObjList none;
    std::string text;
    ReadFrameEvent(rest, none, false, false, text);
    const std::vector<tSlide*> dropped(TrackMap.size(), nullptr);
    readSlides(rest, dropped);
    uint32_t frames = 0;
    while (!rest.atEnd()) {
        readFrame(rest, dropped, none, false, false);
        ++frames;
    }
    // The clip start keeps only the low 16 bits of the count.
    if ((frames & 0xFFFFu) != Start.FrameCount)
        rest.reject("FrameCount");
}

void TClipBlockReader::readObjects(platform::ByteCursor& in)
{
    const uint16_t count = in.u16("ObjectCount");
    // An object is at least its kind and size fields.
    if (size_t { count } * 5 > in.remaining())
        in.reject("ObjectCount");
    NewObjects.reserve(count);
    for (uint16_t i = 0; i < count; ++i)
        NewObjects.push_back(std::make_unique<TZoObj>(in, static_cast<int32_t>(i)));
}

void TClipBlockReader::readActors(platform::ByteCursor& in)
{
    platform::ByteCursor head = in.slice(5, "actor section");
    const uint32_t tag = head.u32("Tag");
    const uint8_t count = head.u8("ActorCount");
    if (tag != ActorSectionTag)
        in.reject("ActorSectionTag");
    for (uint8_t i = 0; i < count; ++i) {
        // An actor reader takes an empty stream for an empty actor.
        if (in.atEnd())
            in.reject("ActorCount");
        NewActors.push_back(tactor::CreateFromStream(in));
    }
}

void TClipBlockReader::readTrackMap(platform::ByteCursor& in)
{
    const uint8_t count = in.u8("TrackCount");
    if (size_t { count } * 2 > in.remaining())
        in.reject("TrackCount");
    platform::ByteCursor map = in.slice(2u * count, "track map");
    TrackMap.resize(count);
    for (TTrackMapEntry& entry : TrackMap) {
        const uint8_t actor = map.u8("ActorIndex");
        entry = { actor, map.u8("TrackKind") };
    }
}

void TClipBlockReader::readClipStart(platform::ByteCursor& in)
{
    platform::ByteCursor record = in.slice(kClipStartSize, "TClipStart");
    Start.FrameCount = record.u16("FrameCount");
    if (record.u32("Tag") != ClipStartTag)
        in.reject("ClipStartTag");
    record.skip(1, "Marker");
    Start.Camera = ReadCameraPart(record);
    Start.Atmosphere = ReadAtmospherePart(record);
}

void TClipBlockReader::readSlides(platform::ByteCursor& in, std::span<tSlide* const> Slides)
{
    if (Slides.size() != TrackMap.size())
        throw std::logic_error("slides do not match the track map");
    for (tSlide* slide : Slides) {
        const uint8_t flags = in.u8("SlideFlags");
        (slide ? slide : m_scratch.get())->ReadDelta(in, flags);
    }
}

std::string TClipBlockReader::ReadStartEvent(const TZoObjList& Objects, bool PlaySound, bool PlayMusic)
{
    StreamCursor in(m_block, "clip block");
    std::string text;
    ReadFrameEvent(*in, Objects, PlaySound, PlayMusic, text);
    return text;
}

void TClipBlockReader::ReadInitialSlides(std::span<tSlide* const> Slides)
{
    StreamCursor in(m_block, "clip block");
    readSlides(*in, Slides);
}

bool TClipBlockReader::AtEnd() { return m_block->Remaining() <= 0; }

TFrameRecord TClipBlockReader::ReadFrame(std::span<tSlide* const> Slides, const TZoObjList& Objects, bool PlaySound, bool PlayMusic)
{
    StreamCursor in(m_block, "clip block");
    return readFrame(*in, Slides, Objects, PlaySound, PlayMusic);
}

TFrameRecord TClipBlockReader::readFrame(platform::ByteCursor& in, std::span<tSlide* const> Slides, const TZoObjList& Objects,
    bool PlaySound, bool PlayMusic)
{
    const uint8_t flags = in.u8("FrameFlags");
    TFrameRecord record = readParts(in, flags, Objects, PlaySound, PlayMusic);
    if (flags & ffSlides)
        readSlides(in, Slides);
    return record;
}

// ---- numbering

namespace {

std::string objectKey(std::string_view Event)
{
    std::string key = platform::upperCp1250(Event);
    TEventParams params;
    SplitEventParams(key, params);
    key.erase(std::min(key.find('['), key.size()));
    return key;
}

bool isCollected(const std::string& Event) { return !Event.empty() && (isTextCommand(Event[0]) || isObjectCommand(Event[0]) || Event[0] == '*'); }

}

void TCassetteNumbering::Clear()
{
    m_objects.clear();
    m_objectKeys.clear();
    m_actors.clear();
    BeginClip();
}

void TCassetteNumbering::BeginClip()
{
    m_newObjects.clear();
    m_newActors.clear();
}

int32_t TCassetteNumbering::FindObject(std::string_view Event) const
{
    const std::string key = objectKey(Event);
    for (size_t i = m_objectKeys.size(); i-- > 0;)
        if (m_objectKeys[i] == key)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t TCassetteNumbering::addObject(const std::string& Event, const FileTest& Exists)
{
    const int32_t known = FindObject(Event);
    if (known >= 0)
        return known;
    std::string name = Event.substr(0, Event.find('['));
    TEventParams params;
    SplitEventParams(name, params);
    name.erase(0, 1);
    if (!Exists(name))
        return -1;
    m_objects.push_back({ platform::upperCp1250(Event[0]), name });
    m_objectKeys.push_back(objectKey(Event));
    m_newObjects.push_back(ObjectCount() - 1);
    return ObjectCount() - 1;
}

void TCassetteNumbering::CollectObjects(std::span<const std::string> Events, const FileTest& Exists)
{
    for (const std::string& event : Events)
        if (isCollected(event))
            addObject(event, Exists);
}

bool TCassetteNumbering::HasActor(const tactor* Actor) const
{
    if (!Actor)
        return true;
    const std::string key = platform::upperCp1250(Actor->FileName);
    return std::any_of(m_actors.begin(), m_actors.end(), [&](const NumberedActor& a) { return a.Key == key; });
}

int32_t TCassetteNumbering::AddActor(tactor* Actor)
{
    if (!Actor)
        return 0;
    const std::string key = platform::upperCp1250(Actor->FileName);
    for (size_t i = 0; i < m_actors.size(); ++i) {
        if (m_actors[i].Key == key) {
            ++m_actors[i].Uses;
            return static_cast<int32_t>(i);
        }
    }
    if (m_actors.size() >= kMaxCassetteActors)
        throw std::length_error("more actors than a cassette can number");
    m_actors.push_back({ key, 1 });
    m_newActors.push_back(Actor);
    return ActorCount() - 1;
}

}

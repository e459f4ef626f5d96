// The player's state machine: the stream, the header and clip blocks, and
// the stepping through a clip. Everything here runs under the player's lock.

#include "manager/clipXplayer.h"

#include "engine/core/shot/ActList.h"
#include "engine/core/actors/Actors.h"
#include "engine/core/shot/CamTrack.h"
#include "engine/core/geometry/VectCnstRead.h"
#include "engine/core/cassette/compStrm.h"
#include "engine/core/cassette/mymemorystream.h"
#include "platform/sound/SoundDevice.h"

#include <algorithm>
#include <cstdint>

namespace manager {

using namespace engine;

namespace {

// Holds a stream that a download fills under its lock, so that its size and
// position do not move while a block is found and read.
class RawLock {
public:
    explicit RawLock(platform::Stream* s) : m_stream(dynamic_cast<TMymemoryStream*>(s))
    {
        if (m_stream)
            m_stream->Lock();
    }
    ~RawLock()
    {
        if (m_stream)
            m_stream->Unlock();
    }
    RawLock(const RawLock&) = delete;
    RawLock& operator=(const RawLock&) = delete;

private:
    TMymemoryStream* m_stream;
};

}

void TZoClipXPlayer::setStream(platform::Stream* Stream)
{
    const bool play = m_playing;
    setPlaying(false);
    ActorList = nullptr;
    makeActive();
    m_reader.reset();
    m_block = std::make_unique<platform::MemoryStream>();
    if (m_ownedStream && m_ownedStream.get() != Stream)
        m_ownedStream.reset();
    m_raw = Stream;
    m_damaged = false;
    if (!Stream) {
        // Nothing to step; the clock stays stopped.
        m_step = TStep::None;
        m_playing = play;
        return;
    }
    if (m_soundOn)
        platform::sndPlaySound(nullptr, 0, 0);
    if (m_musicOn)
        StopMusic();
    m_cassetteActors = std::make_unique<TActList>();
    m_working = std::make_unique<TActList>();
    m_trackActors.clear();
    m_objects.clear();
    {
        RawLock raw(m_raw);
        m_raw->SetPosition(0);
    }
    m_counter.Reset();
    m_stepsCounted = 0;
    m_nextReport = 0;
    m_readPosition = 0;
    m_step = TStep::ReadHeader;
    m_wake.notify_all();
    setPlaying(play);
}

// ---- header and clip blocks

bool TZoClipXPlayer::readHeader()
{
    if (!m_raw || m_damaged)
        return false;
    m_readPosition = 0;
    m_reader.reset();
    m_block = std::make_unique<platform::MemoryStream>();
    BlockResult block;
    {
        RawLock raw(m_raw);
        m_raw->SetPosition(0);
        block = DecompressBlock(m_raw, m_block.get());
        if (block.status == BlockStatus::Damaged || (block.status == BlockStatus::Incomplete && m_cassetteFull)) {
            m_raw->SetPosition(0);
            RaiseCorrupt(m_raw);
        }
    }
    if (block.status != BlockStatus::Ok)
        return false;
    m_header.LoadFromStream(*m_block);
    m_readPosition = block.position;
    raise([this, clips = int32_t(m_header.ClipCount), length = int32_t(m_header.TotalLength), title = m_header.GetTitle(),
           author = m_header.GetAuthor(), info = m_header.GetInfo()] {
        if (Onheader)
            Onheader(this, clips, length, title, author, info, std::string());
    });
    return true;
}

bool TZoClipXPlayer::isNearEnd() const
{
    return !m_raw || m_raw->Size() - m_raw->Position() < kNearEnd;
}

void TZoClipXPlayer::loadSectionsStep()
{
    m_step = TStep::None;
    if (loadSections())
        m_step = TStep::Frame;
    else if (m_step == TStep::None && !m_damaged)
        m_step = TStep::LoadSections;  // not there yet; a restart has set its own
}

bool TZoClipXPlayer::loadSections()
{
    Tick = 0;
    if (!m_raw || m_damaged)
        return false;
    {
        RawLock raw(m_raw);
        // A growing stream waits for enough bytes; a complete one plays
        // however short it is.
        if (!m_cassetteFull && m_raw->Size() < kMinGrowingStream)
            return false;
    }

    showTitle("@");
    const bool play = m_playing;
    setPlaying(false);
    m_counter.Reset();
    m_frame = 0;
    m_lastFrame = -1;
    m_stepsCounted = 0;
    m_nextReport = 0;

    m_reader.reset();
    m_block = std::make_unique<platform::MemoryStream>();
    BlockResult block;
    bool nearEnd = false;
    {
        RawLock raw(m_raw);
        m_readPosition = std::min(m_readPosition, m_raw->Position());
        m_raw->SetPosition(m_readPosition);
        nearEnd = isNearEnd();
        if (!nearEnd) {
            block = DecompressBlock(m_raw, m_block.get());
            if (block.status == BlockStatus::Damaged || (block.status == BlockStatus::Incomplete && m_cassetteFull)) {
                m_raw->SetPosition(m_readPosition);
                RaiseCorrupt(m_raw);
            }
        }
    }
    if (nearEnd || block.status != BlockStatus::Ok) {
        if (m_cassetteFull && nearEnd) {
            setStream(m_raw);
            if (m_loop) {
                setPlaying(play);
            } else {
                setPlaying(false);
                raise([this] {
                    if (OnFinish)
                        OnFinish(this);
                });
            }
            return false;
        }
        // A growing stream: the rest of the block is still to come.
        setPlaying(play);
        return false;
    }
    m_readPosition = block.position;

    // The whole block is checked before any of it is used.
    m_reader = std::make_unique<TClipBlockReader>(m_block.get());
    m_reader->Load();
    for (auto& object : m_reader->NewObjects)
        m_objects.push_back(std::move(object));
    m_reader->NewObjects.clear();
    readActors(*m_reader);
    readTrackMap(m_reader->TrackMap);
    readClipStart(*m_reader);

    Dirty = true;
    if (m_workerAlive) {
        m_pauseRequested = false;
        m_pauseMark = false;
        m_wake.notify_all();
    }
    showFrame();
    setPlaying(play);
    return true;
}

void TZoClipXPlayer::readActors(TClipBlockReader& reader)
{
    for (auto& loaded : reader.NewActors) {
        tactor* actor = m_cassetteActors->AddChild(std::move(loaded));
        actor->SetActive(false);
        actor->SelectPhase(0);
    }
    reader.NewActors.clear();
}

void TZoClipXPlayer::readTrackMap(const std::vector<TTrackMapEntry>& map)
{
    for (int32_t i = 0; i < m_cassetteActors->CountChildren(); ++i)
        m_cassetteActors->GetActor(i)->SetActive(false);
    ActorList = nullptr;
    m_working = std::make_unique<TActList>();
    m_trackActors.assign(map.size(), nullptr);
    for (size_t i = 0; i < map.size(); ++i) {
        tactor* original = m_cassetteActors->GetActor(map[i].ActorIndex);
        if (!original)
            continue;
        std::unique_ptr<tactor> copy = original->Clone();
        copy->TrackKind = map[i].TrackKind;
        copy->SelectPhase(0);
        copy->Slide = std::make_unique<tSlide>(copy->Start);
        copy->Slide->Capture(copy.get());
        m_trackActors[i] = m_working->AddChild(std::move(copy));
    }
    for (int32_t i = 0; i < m_working->CountChildren(); ++i)
        m_working->GetActor(i)->SetActive(true);
    ActorList = m_working.get();
}

void TZoClipXPlayer::readClipStart(TClipBlockReader& reader)
{
    m_nextCamera = reader.Start.Camera;
    m_nextAtmosphere = reader.Start.Atmosphere;
    SetCamera(m_nextCamera);
    SetAtmosphere(m_nextAtmosphere);
    // The first frame's event plays its object; its text is not shown.
    reader.ReadStartEvent(m_objects, m_soundOn, m_musicOn);
    m_prevCamera = m_nextCamera;
    m_prevAtmosphere = m_nextAtmosphere;

    reader.ReadInitialSlides(trackSlides());
    for (tactor* actor : m_trackActors)
        if (actor)
            actor->ApplySlide(actor->Slide.get(), -1, Tick);
}

std::vector<tSlide*> TZoClipXPlayer::trackSlides() const
{
    std::vector<tSlide*> slides(m_trackActors.size(), nullptr);
    for (size_t i = 0; i < m_trackActors.size(); ++i)
        if (m_trackActors[i])
            slides[i] = m_trackActors[i]->Slide.get();
    return slides;
}

// ---- stepping

bool TZoClipXPlayer::stepFrame()
{
    if (!m_playing || m_clockStopped)
        return true;
    if (!m_reader || m_reader->AtEnd()) {
        raise([this] {
            if (OnDone)
                OnDone(this);
        });
        m_step = TStep::LoadSections;
        return false;
    }
    const int64_t t = m_counter.Position();
    if (t < int64_t { Tick } + StepThreshold)
        return false;
    Tick = static_cast<int32_t>(t);
    ++m_stepsCounted;
    if (t > m_nextReport) {
        raise([this, t, steps = m_stepsCounted] {
            if (OnFrmps)
                OnFrmps(this, static_cast<int32_t>(t), steps);
        });
        m_stepsCounted = 1;
        m_nextReport += 100;
    }
    moveTo(Tick / m_stepsPerFrame, Tick % m_stepsPerFrame, INT32_MAX);
    showFrame();
    return false;
}

bool TZoClipXPlayer::renderAt(int32_t& Position)
{
    if (Position >= 0 && (!m_reader || m_reader->AtEnd())) {
        raise([this] {
            if (OnDone)
                OnDone(this);
        });
        if (!loadSections())
            Position = -1;
        m_step = TStep::None;
        // Loading a block lets the worker go on; the caller keeps stepping.
        pause();
        return false;
    }
    if (!m_reader)
        return false;
    Tick = Position;
    moveTo(Position / m_stepsPerFrame, Position % m_stepsPerFrame, 1);
    showFrame();
    raise([this] {
        if (OnPaintFrame)
            OnPaintFrame(this);
    });
    return true;
}

void TZoClipXPlayer::moveTo(int32_t frame, int32_t step, int32_t maxRecords)
{
    if (frame != m_lastFrame) {
        // A player that fell behind reads every record it missed; the
        // passage it shows starts from the camera before the first of them.
        const int64_t missed = int64_t { frame } - m_lastFrame;
        m_lastFrame = frame;
        m_prevCamera = m_nextCamera;
        SetCamera(m_prevCamera);
        for (int64_t n = std::min<int64_t>(missed, maxRecords); n > 0 && !m_reader->AtEnd(); --n)
            readFrameRecord();
        return;
    }
    if (!SameCamera(m_prevCamera, m_nextCamera)) {
        TCameraPart camera;
        InterpolateCamera(m_prevCamera, m_nextCamera, step, m_stepsPerFrame, camera);
        SetCamera(camera);
    }
    for (int32_t i = 0; i < m_working->CountChildren(); ++i) {
        tactor* actor = m_working->GetActor(i);
        actor->ApplySlide(actor->Slide.get(), step, Tick);
    }
}

void TZoClipXPlayer::readFrameRecord()
{
    const TFrameRecord record = m_reader->ReadFrame(trackSlides(), m_objects, m_soundOn, m_musicOn);
    if ((record.Flags & ffEvent) && !record.Event.empty()) {
        if (record.Event[0] == '-') {
            showTitle(" ");
        } else {
            showTitle(record.Event);
            raise([this, text = record.Event] {
                if (OnTitle)
                    OnTitle(this, text);
            });
        }
    }
    if (record.Flags & ffCamera) {
        // A record without a zoom keeps the camera where it is.
        m_nextCamera = record.Camera.Zoom == 0 ? m_prevCamera : record.Camera;
    }
    if (record.Flags & ffAtmosphere) {
        m_prevAtmosphere = m_nextAtmosphere;
        m_nextAtmosphere = record.Atmosphere;
        SetAtmosphere(m_nextAtmosphere);
    }
    if (record.Flags & ffSlides)
        for (tactor* actor : m_trackActors)
            if (actor)
                actor->ApplySlide(actor->Slide.get(), 0, Tick);
}

}

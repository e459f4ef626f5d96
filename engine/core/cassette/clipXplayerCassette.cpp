#include "engine/core/cassette/clipXplayerCassette.h"

#include "engine/core/cassette/compStrm.h"
#include "engine/core/cassette/mymemorystream.h"
#include "engine/core/geometry/VectCnst.h"
#include "engine/core/net/GetBufferfromHTTP.h"
#include "engine/core/shot/ActList.h"
#include "engine/core/shot/CamTrack.h"
#include "platform/sound/SoundDevice.h"

#include <algorithm>
#include <cstdint>

namespace engine {

TCassettePlayer::TCassettePlayer(TFrameComposer* Composer)
    : m_ownComposer(Composer ? nullptr : std::make_unique<TFrameComposer>())
    , m_composer(Composer ? Composer : m_ownComposer.get())
    , m_head(*m_composer)
{
    bindDownload();
}

TCassettePlayer::~TCassettePlayer()
{
    if (m_musicOn && m_playing)
        SetMusicPlaying(false);
    m_counter.Stop();
    m_step = TStep::None;
}

void TCassettePlayer::stopDamaged(const std::string& message)
{
    if (m_damaged)
        return;
    m_damaged = true;
    SetPlaying(false);
    m_step = TStep::None;
    // Nothing reads on in a block that failed.
    m_head.DropClip();
    if (OnError)
        OnError(message);
}

// ---- properties

void TCassettePlayer::SetPlaying(bool Play)
{
    m_playing = Play;
    if (Play)
        m_counter.Start(CounterDivisor);
    else
        m_counter.Stop();
    // The process has one music slot: a player whose music is off leaves it
    // to the player that plays music.
    if (m_musicOn)
        SetMusicPlaying(Play);
}

void TCassettePlayer::SetMusicOn(bool Value)
{
    if (Value == m_musicOn)
        return;
    m_musicOn = Value;
    SetMusicPlaying(Value && m_playing);
}

void TCassettePlayer::SetStepsPerFrame(int32_t Value) { m_stepsPerFrame = std::max(Value, 1); }

// ---- the view

void TCassettePlayer::showFrame()
{
    m_head.Compose();
    if (OnFrameReady)
        OnFrameReady();
}

void TCassettePlayer::RenderTo(const TRect& rect, QImage* bitmap)
{
    m_composer->ActorList = m_head.Actors();
    m_composer->RenderTo(rect, bitmap);
}

// ---- the stream

void TCassettePlayer::SetOwnedStream(std::unique_ptr<platform::Stream> Stream)
{
    // The old stream goes first: a cassette the player owns is let go
    // before the next one is taken.
    SetStream(nullptr);
    m_ownedStream = std::move(Stream);
    SetStream(m_ownedStream.get());
}

void TCassettePlayer::Restart() { SetStream(m_raw); }

void TCassettePlayer::SetStream(platform::Stream* Stream)
{
    // A download must not write into a stream that goes. (A restart keeps
    // the stream and leaves the download alone, on whatever thread.)
    if (Stream != m_raw && m_download && m_download->Stream && m_download->Stream != Stream) {
        m_download->Abort();
        m_download->Stream = nullptr;
    }
    const bool play = m_playing;
    SetPlaying(false);
    m_composer->ActorList = nullptr;
    m_head.Activate();
    m_head.DropClip();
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
    m_head.Clear();
    {
        TDownloadLock raw(m_raw);
        m_raw->SetPosition(0);
    }
    m_counter.Reset();
    m_stepsCounted = 0;
    m_nextReport = 0;
    m_readPosition = 0;
    m_clipsRead = 0;
    m_step = TStep::ReadHeader;
    SetPlaying(play);
}

// ---- stepping

bool TCassettePlayer::Step()
{
    try {
        switch (m_step) {
        case TStep::None:
            return false;
        case TStep::ReadHeader:
            if (readHeaderRaising())
                m_step = TStep::LoadSections;
            return false;
        case TStep::LoadSections:
            loadSectionsStep();
            return false;
        case TStep::Frame:
            return stepFrame();
        }
    } catch (const std::exception& e) {
        stopDamaged(e.what());
    }
    return false;
}

bool TCassettePlayer::ReadHeader()
{
    try {
        return readHeaderRaising();
    } catch (const std::exception& e) {
        stopDamaged(e.what());
        return false;
    }
}

bool TCassettePlayer::RenderAt(int32_t& Position)
{
    try {
        return renderAtRaising(Position);
    } catch (const std::exception& e) {
        stopDamaged(e.what());
        Position = -1;
        return false;
    }
}

// ---- header and clip blocks

bool TCassettePlayer::readHeaderRaising()
{
    if (!m_raw || m_damaged)
        return false;
    m_readPosition = 0;
    platform::MemoryStream& bytes = m_head.NewBlock();
    BlockResult block;
    {
        TDownloadLock raw(m_raw);
        m_raw->SetPosition(0);
        block = DecompressBlock(m_raw, &bytes);
        if (block.status == BlockStatus::Damaged || (block.status == BlockStatus::Incomplete && m_cassetteFull)) {
            m_raw->SetPosition(0);
            RaiseDamagedBlock(*m_raw, 0);
        }
    }
    if (block.status != BlockStatus::Ok)
        return false;
    m_header.LoadFromStream(bytes);
    m_readPosition = block.position;
    m_clipsRead = 0;
    if (OnHeader)
        OnHeader(m_header);
    return true;
}

bool TCassettePlayer::isNearEnd() const
{
    return !m_raw || m_raw->Size() - m_raw->Position() < kNearEnd;
}

void TCassettePlayer::loadSectionsStep()
{
    m_step = TStep::None;
    if (loadSections())
        m_step = TStep::Frame;
    else if (m_step == TStep::None && !m_damaged)
        m_step = TStep::LoadSections;  // not there yet; a restart has set its own
}

bool TCassettePlayer::loadSections()
{
    m_composer->Tick = 0;
    if (!m_raw || m_damaged)
        return false;
    {
        TDownloadLock raw(m_raw);
        // A growing stream waits for enough bytes; a complete one plays
        // however short it is.
        if (!m_cassetteFull && m_raw->Size() < kMinGrowingStream)
            return false;
    }

    m_composer->SetTitl("@");
    const bool play = m_playing;
    SetPlaying(false);
    m_counter.Reset();
    m_stepsCounted = 0;
    m_nextReport = 0;

    platform::MemoryStream& bytes = m_head.NewBlock();
    BlockResult block;
    bool nearEnd = false;
    {
        TDownloadLock raw(m_raw);
        m_readPosition = std::min(m_readPosition, m_raw->Position());
        m_raw->SetPosition(m_readPosition);
        nearEnd = isNearEnd();
        // A complete cassette that ends before the clips its header counts
        // was cut short; its end is no end of the film.
        if (nearEnd && m_cassetteFull && m_clipsRead < m_header.ClipCount)
            RaiseDamagedBlock(*m_raw, m_readPosition);
        if (!nearEnd) {
            block = DecompressBlock(m_raw, &bytes);
            if (block.status == BlockStatus::Damaged || (block.status == BlockStatus::Incomplete && m_cassetteFull)) {
                m_raw->SetPosition(m_readPosition);
                RaiseDamagedBlock(*m_raw, m_readPosition);
            }
        }
    }
    if (nearEnd || block.status != BlockStatus::Ok) {
        if (m_cassetteFull && nearEnd) {
            SetStream(m_raw);
            if (m_loop) {
                SetPlaying(play);
            } else {
                SetPlaying(false);
                if (OnFinish)
                    OnFinish();
            }
            return false;
        }
        // A growing stream: the rest of the block is still to come.
        SetPlaying(play);
        return false;
    }
    m_readPosition = block.position;

    m_head.StartClip(m_soundOn, m_musicOn);
    ++m_clipsRead;
    if (OnBlockLoaded)
        OnBlockLoaded();
    showFrame();
    SetPlaying(play);
    return true;
}

// ---- frames

bool TCassettePlayer::stepFrame()
{
    if (!m_playing || m_clockStopped)
        return true;
    if (m_head.AtEnd()) {
        if (OnDone)
            OnDone();
        m_step = TStep::LoadSections;
        return false;
    }
    const int64_t t = m_counter.Position();
    int32_t& tick = m_composer->Tick;
    if (t < int64_t { tick } + StepThreshold)
        return false;
    tick = static_cast<int32_t>(t);
    ++m_stepsCounted;
    if (t > m_nextReport) {
        if (OnFrmps)
            OnFrmps(static_cast<int32_t>(t), m_stepsCounted);
        m_stepsCounted = 1;
        m_nextReport += 100;
    }
    moveTo(tick / m_stepsPerFrame, tick % m_stepsPerFrame, INT32_MAX);
    showFrame();
    return false;
}

bool TCassettePlayer::renderAtRaising(int32_t& Position)
{
    if (m_damaged) {
        Position = -1;
        return false;
    }
    const bool passageLeft = m_throughLastFrame && Position / m_stepsPerFrame == m_head.LastFrame();
    if (Position >= 0 && (!m_head.HasClip() || (m_head.AtEnd() && !passageLeft))) {
        if (OnDone)
            OnDone();
        if (!loadSections())
            Position = -1;
        m_step = TStep::None;
        // Loading a block lets a held driver go on; the caller keeps stepping.
        if (OnHold)
            OnHold();
        return false;
    }
    if (!m_head.HasClip())
        return false;
    m_composer->Tick = Position;
    moveTo(Position / m_stepsPerFrame, Position % m_stepsPerFrame, 1);
    showFrame();
    if (OnPaintFrame)
        OnPaintFrame();
    return true;
}

void TCassettePlayer::moveTo(int32_t frame, int32_t step, int32_t maxRecords)
{
    if (frame == m_head.LastFrame()) {
        m_head.MoveWithin(step, m_stepsPerFrame, m_composer->Tick);
        return;
    }
    // A player that fell behind reads every record it missed; the passage it
    // shows starts from the camera before the first of them.
    const int64_t missed = int64_t { frame } - m_head.LastFrame();
    m_head.BeginFrame(frame);
    for (int64_t n = std::min<int64_t>(missed, maxRecords); n > 0 && !m_head.AtEnd(); --n)
        showEvent(m_head.ReadFrameRecord(m_soundOn, m_musicOn));
}

void TCassettePlayer::showEvent(const std::string& event)
{
    if (event.empty())
        return;
    if (event[0] == '-') {
        m_composer->SetTitl(" ");
        return;
    }
    m_composer->SetTitl(event);
    if (OnTitle)
        OnTitle(event);
}

}

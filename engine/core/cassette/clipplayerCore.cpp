#include "engine/core/cassette/clipplayerCore.h"

#include "engine/core/cassette/compStrm.h"
#include "engine/core/cassette/mymemorystream.h"
#include "engine/core/files/ReadFailure.h"
#include "engine/core/geometry/VectCnst.h"
#include "engine/core/shot/ActList.h"
#include "engine/core/shot/CamTrack.h"
#include "platform/sound/SoundDevice.h"
#include "platform/stream/Endian.h"

#include <algorithm>

namespace engine {

namespace {

// The object count is stored unsigned in 16 bits; the format allows up to
// kMaxClipObjects.
void checkObjectCount(platform::MemoryStream& block)
{
    const auto& bytes = block.bytes();
    platform::ByteCursor in = SceneCursor(bytes, "clip block");
    if (in.u16("ObjectCount") > kMaxClipObjects)
        in.reject("ObjectCount");
}

}

TZoClipPlayerCore::TZoClipPlayerCore(TFrameComposer* Composer)
    : m_composer(Composer)
    , m_block(std::make_unique<platform::MemoryStream>())
{
}

TZoClipPlayerCore::~TZoClipPlayerCore()
{
    Counter.Stop();
    endSound();
    m_composer->ActorList = nullptr;
    m_reader.reset();
}

void TZoClipPlayerCore::SetPlaying(bool Play)
{
    if (m_state == psHeader || m_state == psClip)
        return;
    if (!m_raw || m_damaged)
        Play = false;
    m_playing = Play;
    m_composer->SetActive(Play);
    m_state = Play ? psPlay : psIdle;
    if (Play)
        Counter.Start(CounterInterval);
    else
        Counter.Stop();
    if (OnPlaying)
        OnPlaying(Play);
}

void TZoClipPlayerCore::endSound()
{
    // The wave plays from an object of the cassette; the objects go next.
    platform::sndPlaySound(nullptr, 0, 0);
    StopMusic();
}

void TZoClipPlayerCore::SetStream(platform::Stream* Stream)
{
    endSound();
    m_raw = Stream;
    if (!Stream) {
        m_reader.reset();
        m_state = psIdle;
        SetPlaying(false);
        return;
    }
    m_damaged = false;
    m_composer->ActorList = nullptr;
    m_cast = TCassetteCast();
    m_composer->SetTitl("-");
    {
        TDownloadLock raw(m_raw);
        m_raw->SetPosition(0);
    }
    m_reader.reset();
    m_block = std::make_unique<platform::MemoryStream>();
    m_readPosition = 0;
    m_clipCount = 0;
    m_clipsRead = 0;
    m_state = psHeader;
    // Playing starts the tick source; the blocks are read on its ticks.
    m_playing = true;
    if (OnPlaying)
        OnPlaying(true);
}

void TZoClipPlayerCore::stopDamaged(const std::string& message)
{
    if (m_damaged)
        return;
    m_damaged = true;
    m_reader.reset();
    m_state = psIdle;
    SetPlaying(false);
    if (OnError)
        OnError(message);
}

void TZoClipPlayerCore::TimerTimer()
{
    try {
        step();
    } catch (const std::exception& e) {
        stopDamaged(e.what());
    }
}

void TZoClipPlayerCore::step()
{
    if (!m_raw || m_damaged)
        return;
    switch (m_state) {
    case psHeader:
        if (readHeaderBlock())
            m_state = psClip;
        break;
    case psClip:
        if (readClipBlock())
            m_state = psIdle;
        break;
    case psIdle:
        if (m_playing)
            m_state = psPlay;
        break;
    case psPlay:
        if (m_reader)
            playFrame();
        break;
    default:
        break;
    }
}

bool TZoClipPlayerCore::readHeaderBlock()
{
    m_block = std::make_unique<platform::MemoryStream>();
    TDownloadLock raw(m_raw);
    m_raw->SetPosition(0);
    const BlockResult block = DecompressBlock(m_raw, m_block.get());
    if (block.status == BlockStatus::Damaged || (block.status == BlockStatus::Incomplete && m_cassetteFull))
        RaiseDamagedBlock(*m_raw, 0);
    if (block.status != BlockStatus::Ok)
        return false;
    TCassetteHeader header;
    header.LoadFromStream(*m_block);
    m_clipCount = header.ClipCount;
    m_clipsRead = 0;
    m_readPosition = block.position;
    return true;
}

bool TZoClipPlayerCore::readClipBlock()
{
    Counter.Reset();
    m_composer->Tick = 0;
    m_reader.reset();
    m_block = std::make_unique<platform::MemoryStream>();
    {
        TDownloadLock raw(m_raw);
        m_raw->SetPosition(m_readPosition);
        const BlockResult block = DecompressBlock(m_raw, m_block.get());
        // A complete cassette that ends before the clips its header counts
        // was cut short.
        if (block.status == BlockStatus::Damaged || (block.status == BlockStatus::Incomplete && m_cassetteFull && m_clipsRead < m_clipCount))
            RaiseDamagedBlock(*m_raw, m_readPosition);
        // An incomplete block, or none behind the last one: tried again.
        if (block.status != BlockStatus::Ok)
            return false;
        m_readPosition = block.position;
    }
    m_composer->SetTitl("-");
    m_lastFrame = -1;

    checkObjectCount(*m_block);
    m_block->SetPosition(0);
    m_reader = std::make_unique<TClipBlockReader>(m_block.get());
    m_reader->Load();
    m_cast.TakeBlock(*m_reader, m_composer->ActorList);

    m_nextCamera = m_reader->Start.Camera;
    m_nextAtmosphere = m_reader->Start.Atmosphere;
    m_composer->SetCamera(m_nextCamera);
    m_composer->SetAtmosphere(m_nextAtmosphere);
    m_reader->ReadStartEvent(m_cast.Objects, true, true);
    m_prevCamera = m_nextCamera;
    m_prevAtmosphere = m_nextAtmosphere;
    m_reader->ReadInitialSlides(m_cast.TrackSlides());
    m_cast.ApplySlides(-1, m_composer->Tick);
    ++m_clipsRead;
    m_composer->Dirty = true;
    showFrame();
    return true;
}

void TZoClipPlayerCore::playFrame()
{
    if (m_reader->AtEnd()) {
        m_state = psClip;
        if (OnDone)
            OnDone();
        return;
    }
    makeActive();
    if (!Counter.Running())
        Counter.Start(CounterInterval);
    const int32_t t = Counter.GetCount();
    m_composer->Tick = t;
    const int32_t frame = t / StepsPerFrame;
    const int32_t step = t % StepsPerFrame;
    if (frame == m_lastFrame && step != 0) {
        if (!SameCamera(m_prevCamera, m_nextCamera)) {
            TCameraPart camera;
            InterpolateCamera(m_prevCamera, m_nextCamera, step, StepsPerFrame, camera);
            m_composer->SetCamera(camera);
        }
        m_cast.ApplySlides(step, t);
    } else {
        m_lastFrame = frame;
        m_prevCamera = m_nextCamera;
        m_composer->SetCamera(m_prevCamera);
        m_composer->SetAtmosphere(m_nextAtmosphere);
        readFrameRecord();
    }
    showFrame();
    if (m_reader && m_reader->AtEnd()) {
        m_state = psClip;
        if (OnDone)
            OnDone();
    }
}

void TZoClipPlayerCore::readFrameRecord()
{
    const TFrameRecord record = m_reader->ReadFrame(m_cast.TrackSlides(), m_cast.Objects, true, true);
    if ((record.Flags & ffEvent) && !record.Event.empty())
        m_composer->SetTitl(record.Event[0] == '-' ? std::string(" ") : record.Event);
    if (record.Flags & ffCamera)
        m_nextCamera = record.Camera.Zoom == 0 ? m_prevCamera : record.Camera;
    if (record.Flags & ffAtmosphere) {
        m_prevAtmosphere = m_nextAtmosphere;
        m_nextAtmosphere = record.Atmosphere;
        m_composer->SetAtmosphere(m_nextAtmosphere);
    }
    if (record.Flags & ffSlides)
        m_cast.ApplySlides(0, m_composer->Tick);
}

void TZoClipPlayerCore::makeActive()
{
    if (m_composer->Active())
        return;
    if (Activate)
        Activate();
    else
        m_composer->SetActive(true);
}

void TZoClipPlayerCore::showFrame()
{
    m_composer->ActorList = m_cast.Working();
    if (ShowFrame)
        ShowFrame();
    else
        m_composer->ComposeFrame();
}

}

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
    , m_head(*Composer)
{
}

TZoClipPlayerCore::~TZoClipPlayerCore()
{
    Counter.Stop();
    endSound();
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
        m_head.DropClip();
        m_state = psIdle;
        SetPlaying(false);
        return;
    }
    m_damaged = false;
    m_head.Clear();
    m_composer->SetTitl("-");
    {
        TDownloadLock raw(m_raw);
        m_raw->SetPosition(0);
    }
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
    m_head.DropClip();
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
        if (m_head.HasClip())
            playFrame();
        break;
    default:
        break;
    }
}

bool TZoClipPlayerCore::readHeaderBlock()
{
    platform::MemoryStream& bytes = m_head.NewBlock();
    TDownloadLock raw(m_raw);
    m_raw->SetPosition(0);
    const BlockResult block = DecompressBlock(m_raw, &bytes);
    if (block.status == BlockStatus::Damaged || (block.status == BlockStatus::Incomplete && m_cassetteFull))
        RaiseDamagedBlock(*m_raw, 0);
    if (block.status != BlockStatus::Ok)
        return false;
    TCassetteHeader header;
    header.LoadFromStream(bytes);
    m_clipCount = header.ClipCount;
    m_clipsRead = 0;
    m_readPosition = block.position;
    return true;
}

bool TZoClipPlayerCore::readClipBlock()
{
    Counter.Reset();
    m_composer->Tick = 0;
    platform::MemoryStream& bytes = m_head.NewBlock();
    {
        TDownloadLock raw(m_raw);
        m_raw->SetPosition(m_readPosition);
        const BlockResult block = DecompressBlock(m_raw, &bytes);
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

    checkObjectCount(bytes);
    bytes.SetPosition(0);
    m_head.StartClip(true, true);
    ++m_clipsRead;
    showFrame();
    return true;
}

void TZoClipPlayerCore::playFrame()
{
    if (m_head.AtEnd()) {
        m_state = psClip;
        if (OnDone)
            OnDone();
        return;
    }
    m_head.Activate();
    if (!Counter.Running())
        Counter.Start(CounterInterval);
    const int32_t t = Counter.GetCount();
    m_composer->Tick = t;
    const int32_t frame = t / StepsPerFrame;
    const int32_t step = t % StepsPerFrame;
    if (frame == m_head.LastFrame() && step != 0) {
        m_head.MoveWithin(step, StepsPerFrame, t);
    } else {
        m_head.BeginFrame(frame);
        m_head.TakeNextAtmosphere();
        const std::string event = m_head.ReadFrameRecord(true, true);
        if (!event.empty())
            m_composer->SetTitl(event[0] == '-' ? std::string(" ") : event);
    }
    showFrame();
    if (m_head.HasClip() && m_head.AtEnd()) {
        m_state = psClip;
        if (OnDone)
            OnDone();
    }
}

void TZoClipPlayerCore::showFrame()
{
    m_head.Compose();
    if (OnFrameReady)
        OnFrameReady();
}

}

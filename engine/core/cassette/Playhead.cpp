#include "engine/core/cassette/Playhead.h"

#include "engine/core/shot/ActList.h"
#include "engine/core/shot/CamTrack.h"

namespace engine {

TPlayhead::TPlayhead(TFrameComposer& Composer)
    : m_composer(Composer)
    , m_block(std::make_unique<platform::MemoryStream>())
{
}

TPlayhead::~TPlayhead()
{
    m_composer.ActorList = nullptr;
    m_reader.reset();
}

void TPlayhead::Clear()
{
    m_composer.ActorList = nullptr;
    DropClip();
    m_cast = TCassetteCast();
}

void TPlayhead::DropClip()
{
    m_reader.reset();
    m_block = std::make_unique<platform::MemoryStream>();
}

platform::MemoryStream& TPlayhead::NewBlock()
{
    m_lastFrame = -1;
    DropClip();
    return *m_block;
}

void TPlayhead::StartClip(bool PlaySound, bool PlayMusic)
{
    m_reader = std::make_unique<TClipBlockReader>(m_block.get());
    m_reader->Load();
    m_cast.TakeBlock(*m_reader, m_composer.ActorList);

    m_nextCamera = m_reader->Start.Camera;
    m_nextAtmosphere = m_reader->Start.Atmosphere;
    m_composer.SetCamera(m_nextCamera);
    m_composer.SetAtmosphere(m_nextAtmosphere);
    // The first frame's event plays its object; its text is not shown.
    m_reader->ReadStartEvent(m_cast.Objects, PlaySound, PlayMusic);
    m_prevCamera = m_nextCamera;

    m_reader->ReadInitialSlides(m_cast.TrackSlides());
    m_cast.ApplySlides(-1, m_composer.Tick);
    m_composer.Dirty = true;
}

void TPlayhead::BeginFrame(int32_t Frame)
{
    m_lastFrame = Frame;
    m_prevCamera = m_nextCamera;
    m_composer.SetCamera(m_prevCamera);
}

std::string TPlayhead::ReadFrameRecord(bool PlaySound, bool PlayMusic)
{
    const TFrameRecord record = m_reader->ReadFrame(m_cast.TrackSlides(), m_cast.Objects, PlaySound, PlayMusic);
    if (record.Flags & ffCamera) {
        // A record without a zoom keeps the camera where it is.
        m_nextCamera = record.Camera.Zoom == 0 ? m_prevCamera : record.Camera;
    }
    if (record.Flags & ffAtmosphere) {
        m_nextAtmosphere = record.Atmosphere;
        m_composer.SetAtmosphere(m_nextAtmosphere);
    }
    if (record.Flags & ffSlides)
        m_cast.ApplySlides(0, m_composer.Tick);
    return (record.Flags & ffEvent) ? record.Event : std::string();
}

void TPlayhead::MoveWithin(int32_t Step, int32_t StepsPerFrame, int32_t Time)
{
    if (!SameCamera(m_prevCamera, m_nextCamera)) {
        TCameraPart camera;
        InterpolateCamera(m_prevCamera, m_nextCamera, Step, StepsPerFrame, camera);
        m_composer.SetCamera(camera);
    }
    m_cast.ApplySlides(Step, Time);
}

void TPlayhead::Compose()
{
    m_composer.ActorList = m_cast.Working();
    m_composer.ComposeFrame();
}

}

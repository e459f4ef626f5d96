// The shot's editing-screen half: the screen it serves, recording the
// screen's camera into the camera track during jumps and handing camera keys
// back to it.

#include "engine/core/shot/TapeServShot.h"

#include "engine/core/compose/Graph3DCompose.h"
#include "engine/core/shot/ActList.h"
#include "engine/core/shot/TapeServShotScreen.h"

namespace engine {

void TShot::SetScreen(TShotScreen* Value)
{
    m_screen = Value;
    if (m_screen)
        m_screen->SetActorList(ActorList.get());
}

void TShot::SetCamera(const TCameraPart& Camera)
{
    // The camera track holds at most kMaxCameraFrames frames; a frame past
    // them would only grow it beyond what a camera file can hold.
    if (CurrentFrame > kMaxCameraFrames)
        return;
    CamTrack->SetIndex(CurrentFrame);
    CamTrack->SetCamera(Camera);
}

void TShot::SetAtmosphere(const TAtmospherePart& Atm)
{
    if (CurrentFrame > kMaxCameraFrames)
        return;
    CamTrack->SetIndex(CurrentFrame);
    CamTrack->SetAtmosphere(Atm);
}

void TShot::recordScreenCamera(int32_t Frame)
{
    if (Seeking || !m_screen || Frame == CurrentFrame || CurrentFrame < 0 || !m_screen->IsRecording() || !CamTrack)
        return;
    const TCamData cam = m_screen->GetCamData();
    SetCamera(cam.Camera);
    if (WriteAtm)
        SetAtmosphere(cam.Atmosphere);
}

void TShot::readScreenCamera()
{
    if (Seeking || !AutoRepaint || !m_screen || !CamTrack)
        return;
    TCamData cam;
    CamTrack->GetCamera(cam.Camera);
    if (!IsCameraKey(cam.Camera))
        return;
    CamTrack->GetAtmosphere(cam.Atmosphere);
    if (m_screen->IsReadingCam())
        m_screen->SetCamera(cam.Camera);
    if (ReadAtm)
        m_screen->SetAtmosphere(cam.Atmosphere);
    if (OnReadcam)
        OnReadcam(this, cam);
}

void TShot::screenFirstFrame()
{
    if (!m_screen)
        return;
    if (TFrameComposer* view = m_screen->ScreenView())
        view->Dirty = true;
    TCamData cam;
    GetCamera(cam.Camera);
    GetAtmosphere(cam.Atmosphere);
    m_screen->SetCamera(cam.Camera);
    m_screen->SetAtmosphere(cam.Atmosphere);
    m_screen->RepaintView();
}

void TShot::giveScreenResetCamera()
{
    if (!m_screen)
        return;
    CamTrack->SetIndex(0);
    TCamData first;
    CamTrack->GetCamera(first.Camera);
    CamTrack->GetAtmosphere(first.Atmosphere);
    m_screen->SetResetCamera(first);
}

}

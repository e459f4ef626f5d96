// The shot's playback half: seeking without drawing, play steps with their
// interpolation and camera, and the frame events.

#include "engine/core/shot/TapeServShot.h"

#include "engine/core/compose/Graph3DCompose.h"
#include "engine/core/media/ZotaCMDS.h"
#include "engine/core/shot/TapeServShotScreen.h"
#include "engine/core/shot/UTrack.h"
#include "platform/paths/PathMapper.h"
#include "platform/sound/SoundDevice.h"
#include "platform/stream/Stream.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace engine {

namespace {

// A jump starts the camera and the atmosphere from their last keys at or
// before the frame (the defaults when there are none), not from whatever an
// earlier run of play steps left behind.
void startFromLastKeys(TCamTrack& cams, int32_t frame)
{
    TCameraPart camera = DefaultCamera;
    TAtmospherePart atm = DefaultAtmosphere;
    bool haveCamera = false;
    bool haveAtm = false;
    for (int32_t k = std::min(frame, cams.High()); k >= 0 && !(haveCamera && haveAtm); --k) {
        cams.SetIndex(k);
        TCameraPart c;
        TAtmospherePart a;
        cams.GetCamera(c);
        cams.GetAtmosphere(a);
        if (!haveCamera && IsCameraKey(c)) {
            camera = c;
            haveCamera = true;
        }
        if (!haveAtm && IsAtmosphereKey(a)) {
            atm = a;
            haveAtm = true;
        }
    }
    cams.ToCamera = camera;
    cams.ToAtmosphere = atm;
}

}

void TShot::SeekFrame(int32_t From, int32_t To)
{
    if (std::llabs(int64_t { From } - To) < 2)
        return;
    // The walk is no jump of the player's: the event of the frame playback
    // stands on stays played.
    const int32_t lastEvent = m_lastEventFrame;
    struct Restore {
        TShot* shot;
        int32_t lastEvent;
        ~Restore()
        {
            shot->Seeking = false;
            shot->m_lastEventFrame = lastEvent;
        }
    } restore { this, lastEvent };
    Seeking = true;
    const int64_t start = std::max<int64_t>(To < From ? int64_t { To } - 20 : From, 0);
    for (int64_t frame = start; frame <= To; ++frame)
        GoToFrame(static_cast<int32_t>(frame));
}

void TShot::PlayStep(int32_t Frame, int32_t SubStep)
{
    // The motors run on the view's clock, or on the screen's view's.
    const TFrameComposer* clock = m_view ? m_view : m_screen ? m_screen->ScreenView() : nullptr;
    for (const TrackEntry& entry : m_tracks) {
        TTrack* track = entry.track.get();
        tactor* actor = track->Actor();
        if (!actor)
            continue;
        track->SetFrame(Frame);
        tSlide* slide = SubStep < 0 ? track->GetComposedSlide() : track->GetCurrentSlide();
        if (slide && clock)
            actor->ApplySlide(slide, SubStep, clock->Tick);
    }

    if (SubStep <= 0) {
        if (OnPlayFrame)
            OnPlayFrame(Frame);
        // Past the end of the event list a frame has no event, and a frame's
        // event runs once however many steps start it.
        const std::string event = m_events.GetFrameEvent(Frame);
        if (m_view && Frame != m_lastEventFrame) {
            m_lastEventFrame = Frame;
            PlayFrameEvent(event);
        }
    }

    CamTrack->SetIndex(Frame);
    if (!m_view)
        return;
    TCameraPart atFrame;
    CamTrack->GetCamera(atFrame);
    if (IsCameraKey(atFrame) || SubStep < 0) {
        if (SubStep < 0)
            startFromLastKeys(*CamTrack, Frame);
        TCamData cam;
        CamTrack->Interpolate(Frame, SubStep, cam);
        m_view->SetCamera(cam.Camera);
        m_view->SetAtmosphere(cam.Atmosphere);
    }
    if (SubStep < 0)
        m_view->Dirty = true;
    m_view->Repaint();
}

void TShot::PlayFrameEvent(const std::string& Text)
{
    const char command = Text.empty() ? '\0' : Text[0];
    if (m_screen)
        m_screen->SetTitleFlag(command == '\0' || command == '*' || command == '#');
    if (Text.empty())
        return;
    std::string rest = command == '*' ? std::string(" ") : Text.substr(1);
    switch (command) {
    case '#':
        // The title setter drops the command letter itself.
        if (m_view)
            m_view->SetTitl(Text);
        else if (m_screen)
            m_screen->SetTitl(Text);
        break;
    case '*':
        if (m_view)
            m_view->SetTitl(rest);
        else if (m_screen)
            m_screen->SetTitl(rest);
        break;
    case 'W': {
        TEventParams params;
        SplitEventParams(rest, params);
        unsigned flags = params[0] == 'S' ? platform::SND_SYNC : platform::SND_ASYNC;
        if (params[1] == 'L')
            flags |= platform::SND_LOOP;
        // A wave that cannot be read is not reported, as a sound the system
        // cannot play is not.
        std::vector<uint8_t> image;
        try {
            image = platform::readWholeFile(platform::localPath(rest));
        } catch (const platform::IoError&) {
            break;
        }
        if (SoundCall)
            SoundCall(image.data(), image.size(), flags);
        break;
    }
    case 'w':
        if (SoundCall)
            SoundCall(nullptr, 0, platform::SND_SYNC);
        break;
    default:
        break;
    }
}

}

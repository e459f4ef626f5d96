#pragma once
// The editing screen a shot can serve (the 3D editing screen, or anything
// else that edits a shot's camera): a jump away from a frame records the
// screen's camera there while the screen records, and a jump to a camera key
// hands the key to the screen, which takes it while it reads the camera. The
// frame events tell the screen whether the frame shows a title.
//
// The shot only refers to its screen; whoever gives it one takes it away
// (TShot::SetScreen(nullptr)) before the screen goes. Main thread only.

#include "engine/core/shot/CamTrack.h"

#include <string>

namespace engine {

class TActList;
class TFrameComposer;

class TShotScreen {
public:
    virtual ~TShotScreen() = default;

    // The screen's editing view (its tick drives the actors' motors when the
    // shot has no view of its own); nullptr for none.
    virtual TFrameComposer* ScreenView() = 0;
    // Whether jumps record the screen's camera into the shot.
    virtual bool IsRecording() const = 0;
    // Whether the screen takes the camera keys that jumps reach.
    virtual bool IsReadingCam() const = 0;
    // The screen's camera and atmosphere.
    virtual TCamData GetCamData() const = 0;
    virtual void SetCamera(const TCameraPart& Camera) = 0;
    virtual void SetAtmosphere(const TAtmospherePart& Atm) = 0;
    // True when the frame's event is a title (or clears one, or is none).
    virtual void SetTitleFlag(bool Value) = 0;
    // A whole frame-event text; the command letter is dropped.
    virtual void SetTitl(const std::string& Value) = 0;
    virtual void RepaintView() = 0;
    // The camera the screen's reset goes back to: the shot's first record.
    virtual void SetResetCamera(const TCamData& Camera) = 0;
    // The actors the screen shows; not owned.
    virtual void SetActorList(TActList* List) = 0;
};

}

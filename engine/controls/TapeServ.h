#pragma once
// The tape server: the frame that holds and shows one loaded shot (a TShot,
// engine/core/shot/TapeServShot.h: its tracks, actor list, camera track and
// frame events), lists the tracks with check marks, and brings the tracks,
// the camera and the display to a frame. The time line it is given shows the
// shot's frame events and moves the shot; the shot's state and operations
// are also reachable under the names the server has always had.
//
// Ownership: the server owns the shot. The time line, the display and the
// slide list box are the form's; the server only refers to them and lets go
// of them when they are destroyed. Main thread only.

#include "engine/core/shot/TapeServShot.h"
#include "engine/controls/FramePointer.h"
#include "engine/controls/Graph3D.h"

#include <QListWidget>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QToolButton;

namespace engine {

class TActList;
class TActorProp;
class TTrack;
class TZoScr;
class tactor;

class TTapeServer : public QWidget {
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;
    using TChangePosEvent = std::function<void(TTapeServer* Sender, int32_t Pos)>;
    using TCAMEvent = std::function<void(TTapeServer* Sender, const TCamData& TC)>;
    using TActionEvent = std::function<void(TTapeServer* Sender, int32_t act, int32_t param)>;
    // Asks a yes/no question (UTF-8 text and caption); true for yes.
    using TConfirmFunc = std::function<bool(const QString& Text, const QString& Caption)>;

    explicit TTapeServer(QWidget* parent = nullptr);
    ~TTapeServer() override;

    // The shot shown. Whatever loads, clears or changes it (here or on the
    // shot itself), the track list, the time line and the display follow.
    TShot& Shot() { return *m_shot; }
    const TShot& Shot() const { return *m_shot; }

    // The shot's loading (TShot::LoadShot, LoadShotFolder, Clear, AddTrack).
    void LoadShot(const std::string& Path);
    void LoadShotFolder(const std::string& Path);
    void Clear();
    void AddTrack(std::unique_ptr<TTrack> Track, const std::filesystem::path& listedFile = {});

    int32_t GetTrackCount() const { return m_shot->GetTrackCount(); }
    bool IsEmpty() const { return m_shot->IsEmpty(); }
    TTrack* GetTrack(int32_t Index) const { return m_shot->GetTrack(Index); }
    TTrack* GetSelectedTrack() const;
    tactor* GetSelectedActor() const;
    int32_t GetFrameCount() const { return m_shot->GetFrameCount(); }
    // The check marks of the list are the shot's.
    void SetTrackMask(const TTrackMask& Mask) { m_shot->SetTrackMask(Mask); }
    void GetTrackMask(TTrackMask& Mask) const { m_shot->GetTrackMask(Mask); }
    // Asks, then removes the track (TShot::DeleteTrack).
    void DeleteTrack(int32_t Index);
    void SelectActor(tactor* Actor);
    // Removes the edit points of the selected track's actor and of the
    // selected actor; makes the selected actor's on the screen's view.
    void ReleaseActors();
    void AttachEditPoints();

    // The shot folder (TShot::GetPath, SetPath).
    std::string GetPath() const { return m_shot->GetPath(); }
    void SetPath(const std::string& Value) { m_shot->SetPath(Value); }
    std::string TrackFilename() const { return GetPath(); }
    TFramePtr* FramePtr() const { return m_framePtr; }
    // The time line shows the shot's events from now on (the shot takes the
    // texts it showed until then) and moves the shot; a time line given
    // before goes back to events of its own.
    void SetFramePtr(TFramePtr* Value);
    TDisplay* Display() const { return m_display; }
    void SetDisplay(TDisplay* Value);
    // The 3D editing screen served; not owned (let go when it is destroyed).
    // It shows the shot's actors and the selected actor's edit points.
    TZoScr* Screen() const;
    void SetScreen(TZoScr* Value);
    QListWidget* listbox() const { return m_listbox; }
    void Setlistbox(QListWidget* Value);
    bool APVisible() const { return m_apVisible; }
    void SetAPVisible(bool Value);
    int32_t GettrackIndex() const;
    // Only an index inside the list is taken; no click is fired.
    void SettrackIndex(int32_t Value);
    const std::vector<std::string>& FolderListing() const { return m_shot->FolderListing(); }

    // The shot's frames (TShot::GoToFrame and the rest); a play step moves
    // the time line silently with it.
    void GoToFrame(int32_t Frame) { m_shot->GoToFrame(Frame); }
    // The time line's position hook.
    void SelectFrame(TFramePtr* Sender, int32_t Frame);
    void ShowFirstFrame() { m_shot->ShowFirstFrame(); }
    void GetCamera(TCameraPart& Camera) const { m_shot->GetCamera(Camera); }
    void GetAtmosphere(TAtmospherePart& Atm) const { m_shot->GetAtmosphere(Atm); }
    // Store into the camera track at the current frame.
    void SetCamera(const TCameraPart& Camera) { m_shot->SetCamera(Camera); }
    void SetAtmosphere(const TAtmospherePart& Atm) { m_shot->SetAtmosphere(Atm); }
    void SeekFrame(int32_t From, int32_t To) { m_shot->SeekFrame(From, To); }
    void PlayStep(int32_t Frame, int32_t SubStep) { m_shot->PlayStep(Frame, SubStep); }
    void PlayFrameEvent(const std::string& Text) { m_shot->PlayFrameEvent(Text); }

    // Handlers of the frame's controls.
    void BTapeClick();
    void BtAddtrackClick(QToolButton* Sender);
    void ToolButton1Click();
    void ActorPropChange(QObject* Sender);

private:
    // First, so that the shot's fields below can refer into it.
    std::unique_ptr<TShot> m_shot = std::make_unique<TShot>();

public:
    bool& ReadCam = m_shot->ReadCam;
    bool WriteCam = false;
    bool& ReadAtm = m_shot->ReadAtm;
    bool& WriteAtm = m_shot->WriteAtm;
    bool& AutoRepaint = m_shot->AutoRepaint;

    TNotifyEvent OnTrackSelect;
    TNotifyEvent OnChangeprop;
    TCAMEvent OnReadcam;
    TChangePosEvent OnChangePos;
    TActionEvent UserAction;
    // The question DeleteTrack asks; a message box unless replaced.
    TConfirmFunc Confirm;
    // The shot's sound call (TShot::SoundCall).
    std::function<bool(const uint8_t* image, size_t size, unsigned flags)>& SoundCall = m_shot->SoundCall;

    // The shot's state (TShot).
    std::unique_ptr<TActList>& ActorList = m_shot->ActorList;
    tactor* SelectedActor = nullptr;  // not owned
    int32_t& CurrentFrame = m_shot->CurrentFrame;
    int32_t& GhostFrame = m_shot->GhostFrame;
    std::unique_ptr<TCamTrack>& CamTrack = m_shot->CamTrack;
    std::string& TapePath = m_shot->TapePath;
    bool& Seeking = m_shot->Seeking;
    int32_t& Invalid = m_shot->Invalid;

    // The frame's controls.
    QWidget* ToolBar1 = nullptr;
    QToolButton* BtAddtrack = nullptr;
    QToolButton* ToolButton2 = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QToolButton* ToolButton4 = nullptr;
    QToolButton* ToolButton6 = nullptr;
    QListWidget* BTape = nullptr;
    // The selected actor's property frame, made when it is first shown or
    // given an actor: null until then.
    TActorProp* ActorProp = nullptr;

    // The track list's colours ($BBGGRR): the list and its text.
    static constexpr uint32_t kListColor = 8404992;
    static constexpr uint32_t kTextColor = 0xFFFF00;

private:
    // The track list follows the shot's tracks.
    void trackEvent(TShot::TTrackEvent Event, int32_t Index);
    // Lets go of the selected actor and of every track the controls show.
    void releaseTracks();
    void refreshLayout();
    // The property frame, made at the first call.
    TActorProp* actorProp();
    // Puts Actor into the property frame; none is made for no actor.
    void showActor(tactor* Actor);

    QPointer<TFramePtr> m_framePtr;
    QPointer<TDisplay> m_display;
    QPointer<TZoScr> m_screen;
    QPointer<QListWidget> m_listbox;
    bool m_apVisible = false;
    // Set while the list's check marks are set from the shot.
    bool m_settingChecks = false;
};

}

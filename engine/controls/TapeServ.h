#pragma once
// The tape server: the frame that holds one loaded shot (its tracks, its
// actor list and its camera track; the frame events live in the time line it
// is given), shows the tracks in a list with check marks, and brings the
// tracks, the camera and the display to a frame.
//
// A shot is a shot folder or a tape file.
// - Shot folder (a folder whose name ends "_Shot"): one track file per actor
//   (".trc", taken in the sorted order of the folder listing), "CAM.TCA" the
//   camera track, "Aux_Track.ZOB" the frame-event text; other files are
//   ignored, and so are track files whose actor cannot be loaded.
// - Tape file (".tape"), little-endian: uint32 0x0575BEDA, uint32 0x00571117,
//   int32 N the number of tracks, N tape track records, the camera block (a
//   camera file), then uint32 L and L bytes of event text. When N is below 1
//   nothing follows. The new empty shot is the signature and an N of 0.
//
// Paths given to the server and kept in it are stored paths (Windows form,
// Windows-1250 bytes), opened through platform::localPath().
//
// Ownership: the server owns the tracks, the actor list (and through it the
// actors) and the camera track. The time line, the display and the slide
// list box are the form's; the server only refers to them and lets go of
// them when they are destroyed. Main thread only.

#include "engine/core/shot/CamTrack.h"
#include "engine/controls/FramePointer.h"
#include "engine/controls/Graph3D.h"
#include "platform/sound/SoundDevice.h"

#include <QListWidget>
#include <QPointer>
#include <QWidget>

#include <array>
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
class tactor;

inline constexpr uint32_t TapeSignature1 = 0x0575BEDA;
inline constexpr uint32_t TapeSignature2 = 0x00571117;
inline constexpr int kTapeSignatureSize = 8;
// The track mask and the actor list's depth table have this many entries.
inline constexpr int32_t kMaxShotTracks = 256;

// Byte i for track i: 'X' takes part, '0' does not, 0 no such track.
using TTrackMask = std::array<uint8_t, kMaxShotTracks>;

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

    // Loads a shot folder (a name ending "_Shot") or a tape file; a file
    // without the tape signature is loaded as the folder of its name without
    // extension. Each load closes the previous shot first and replaces the
    // time line's events. A missing tape raises platform::IoError; a cut or
    // impossible one raises ReadFailure and leaves no shot loaded (Invalid
    // stays -1).
    void LoadShot(const std::string& Path);
    void LoadShotFolder(const std::string& Path);
    // Closes the shot: no tracks, an empty actor list, an empty camera track.
    void Clear();
    // Takes the track; its actor joins the actor list and a checked item is
    // added. nullptr is ignored. A shot holds at most kMaxShotTracks tracks;
    // adding another raises ReadFailure. listedFile is the local file the
    // folder listing named, which DeleteTrack may delete; empty for a track
    // that came from a tape.
    void AddTrack(std::unique_ptr<TTrack> Track, const std::filesystem::path& listedFile = {});

    int32_t GetTrackCount() const;
    bool IsEmpty() const { return GetTrackCount() <= 0; }
    TTrack* GetTrack(int32_t Index) const;
    TTrack* GetSelectedTrack() const;
    tactor* GetSelectedActor() const;
    // The largest slide count of the tracks; 0 for an empty shot.
    int32_t GetFrameCount() const;
    void SetTrackMask(const TTrackMask& Mask);
    void GetTrackMask(TTrackMask& Mask) const;
    // Asks, then removes the track. Only a track file that the folder listing
    // named is deleted from the disk; a track of a tape deletes no file.
    void DeleteTrack(int32_t Index);
    void SelectActor(tactor* Actor);
    void ReleaseActors();

    // The shot folder (stored form, no trailing separator); setting it
    // re-reads the folder listing and forgets the tape path.
    std::string GetPath() const;
    void SetPath(const std::string& Value);
    std::string TrackFilename() const { return GetPath(); }
    TFramePtr* FramePtr() const { return m_framePtr; }
    void SetFramePtr(TFramePtr* Value);
    TDisplay* Display() const { return m_display; }
    void SetDisplay(TDisplay* Value);
    QListWidget* listbox() const { return m_listbox; }
    void Setlistbox(QListWidget* Value);
    bool APVisible() const { return m_apVisible; }
    void SetAPVisible(bool Value);
    int32_t GettrackIndex() const;
    // Only an index inside the list is taken; no click is fired.
    void SettrackIndex(int32_t Value);
    // The sorted file names (Windows-1250) of the shot folder.
    const std::vector<std::string>& FolderListing() const { return m_listing; }

    // Jumps to a frame: every track, the camera and the display follow, then
    // OnChangePos fires. A shot without tracks goes to -1 and fires nothing.
    void GoToFrame(int32_t Frame);
    // The time line's position hook.
    void SelectFrame(TFramePtr* Sender, int32_t Frame);
    // Frame 0 with its camera and atmosphere on the display.
    void ShowFirstFrame();
    // The camera track at CurrentFrame.
    void GetCamera(TCameraPart& Camera) const;
    void GetAtmosphere(TAtmospherePart& Atm) const;
    // Jumps through the frames between From and To without drawing: up from
    // From, or from 20 frames before To when going back; nothing when they
    // lie less than 2 apart.
    void SeekFrame(int32_t From, int32_t To);
    // One playback step: SubStep -1 jumps to the frame's composed state, 0
    // starts the frame, 1..19 lie inside it. The actors take their slides,
    // the frame's event runs once when the frame starts, the camera moves
    // between keys and the display repaints. CurrentFrame stays and no event
    // fires.
    void PlayStep(int32_t Frame, int32_t SubStep);
    // Runs one frame event: "#" shows a title, "*" clears it, "W" plays the
    // wave file it names (after "###": "S" synchronously, then "L" looped),
    // "w" stops the sound; other commands do nothing.
    void PlayFrameEvent(const std::string& Text);

    // Handlers of the frame's controls.
    void BTapeClick();
    void BtAddtrackClick(QToolButton* Sender);
    void ToolButton1Click();
    void ActorPropChange(QObject* Sender);

    bool ReadCam = false;
    bool WriteCam = false;
    bool ReadAtm = false;
    bool WriteAtm = false;
    bool AutoRepaint = false;

    TNotifyEvent OnTrackSelect;
    TNotifyEvent OnChangeprop;
    TCAMEvent OnReadcam;
    TChangePosEvent OnChangePos;
    TActionEvent UserAction;
    // The question DeleteTrack asks; a message box unless replaced.
    TConfirmFunc Confirm;
    // The system's sound call the frame events use (a wave image in memory;
    // nullptr stops the sound); tests put a recorder in its place.
    std::function<bool(const uint8_t* image, size_t size, unsigned flags)> SoundCall = platform::sndPlaySound;

    std::unique_ptr<TActList> ActorList;
    tactor* SelectedActor = nullptr;  // not owned
    int32_t CurrentFrame = -1;
    int32_t GhostFrame = 0;
    std::unique_ptr<TCamTrack> CamTrack;
    std::string TapePath;
    bool Seeking = false;
    // -1 from the start of a load until it succeeds, then 0.
    int32_t Invalid = 0;

    // The frame's controls.
    QWidget* ToolBar1 = nullptr;
    QToolButton* BtAddtrack = nullptr;
    QToolButton* ToolButton2 = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QToolButton* ToolButton4 = nullptr;
    QToolButton* ToolButton6 = nullptr;
    QListWidget* BTape = nullptr;
    TActorProp* ActorProp = nullptr;

    // The track list's colours ($BBGGRR): the list and its text.
    static constexpr uint32_t kListColor = 8404992;
    static constexpr uint32_t kTextColor = 0xFFFF00;

private:
    struct TrackEntry {
        std::unique_ptr<TTrack> track;
        std::filesystem::path listedFile;
    };

    void loadTape(const std::string& path);
    void loadFolder(const std::string& path);
    void readCameraBlock(platform::Stream& stream);
    // After a failed load: no shot and no events.
    void abandonLoad();
    void giveDisplayTheList();
    void refreshLayout();

    std::vector<TrackEntry> m_tracks;
    std::string m_folder;
    std::vector<std::string> m_listing;
    QPointer<TFramePtr> m_framePtr;
    QPointer<TDisplay> m_display;
    QPointer<QListWidget> m_listbox;
    bool m_apVisible = false;
    // The frame whose event play steps ran last; -1 after a jump.
    int32_t m_lastEventFrame = -1;
};

}

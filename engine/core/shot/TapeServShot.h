#pragma once
// One loaded shot: its tracks (one per actor, each with the file the folder
// listing named for it), the actor list, the camera track and the frame
// events. It loads a shot folder or a tape file, brings every track, the
// camera and its view to a frame, plays a shot step by step and runs the
// frame events. The tape server (engine/controls/TapeServ.h) holds one and
// shows it; anything that loads, steps or compiles a shot without a window
// uses it on its own.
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
// Paths given to the shot and kept in it are stored paths (Windows form,
// Windows-1250 bytes), opened through platform::localPath().
//
// Ownership: the shot owns the tracks, the actor list (and through it the
// actors), the camera track and the events. The view and the editing screen
// (TapeServShotScreen.h) are the caller's; the shot only draws through the
// view, serves the screen and gives both the actor list. One thread at a
// time.

#include "engine/core/files/ReadFailure.h"
#include "engine/core/shot/CamTrack.h"
#include "engine/core/shot/FramePointerEvents.h"
#include "platform/sound/SoundDevice.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class TActList;
class TFrameComposer;
class TShotScreen;
class TTrack;

inline constexpr uint32_t TapeSignature1 = 0x0575BEDA;
inline constexpr uint32_t TapeSignature2 = 0x00571117;
inline constexpr int kTapeSignatureSize = 8;
// The track mask and the actor list's depth table have this many entries.
inline constexpr int32_t kMaxShotTracks = 256;

// Byte i for the shot's i-th track file (see TShot::TrackSlot): 'X' takes
// part, '0' does not, 0 no such track.
using TTrackMask = std::array<uint8_t, kMaxShotTracks>;

class TShot {
public:
    using TChangePosEvent = std::function<void(TShot* Sender, int32_t Pos)>;
    // What happened to the track list, for a view of it: Closing before every
    // track goes (Clear), Removing before track Index goes, Added after track
    // Index joined, Checked after track Index's check mark changed.
    enum class TTrackEvent { Closing, Removing, Added, Checked };
    using TTrackEventFunc = std::function<void(TTrackEvent Event, int32_t Index)>;

    TShot();
    ~TShot();
    TShot(const TShot&) = delete;
    TShot& operator=(const TShot&) = delete;

    // Loads a shot folder (a name ending "_Shot") or a tape file; a file
    // without the tape signature is loaded as the folder of its name without
    // extension. Each load closes the previous shot first and replaces the
    // events. A missing tape raises platform::IoError; a cut or impossible
    // one raises ReadFailure and leaves no shot loaded (Invalid stays -1).
    void LoadShot(const std::string& Path);
    void LoadShotFolder(const std::string& Path);
    // A track file of the shot folder that the last load skipped: its name
    // (Windows-1250), why (UTF-8, for the user) and its byte in a track
    // mask.
    struct TSkippedFile {
        std::string Name;
        std::string Why;
        int32_t Slot = -1;
    };
    const std::vector<TSkippedFile>& SkippedFiles() const { return m_skipped; }
    // The last load was given a file named as a tape that does not start
    // with the tape signature, and loaded the folder of its name instead.
    bool NotATape() const { return m_notATape; }
    // Closes the shot: no tracks, an empty actor list, an empty camera track,
    // nothing skipped.
    void Clear();
    // Trades loaded shots with Other: the tracks, the actor list, the camera
    // track, the event texts, the folder, its listing and the tape path, and
    // where each stands. Each keeps its view, its hooks and its switches;
    // each fires Closing and then Added for every track it now holds, and
    // its view is given the list it now holds. Nothing is read from disk.
    void Exchange(TShot& Other);
    // Takes the track; its actor joins the actor list and the track takes
    // part (checked). nullptr is ignored. A shot holds at most kMaxShotTracks
    // track files, skipped ones included; adding another raises ReadFailure.
    // listedFile is the local file the folder listing named, which
    // DeleteTrack deletes; empty for a track that came from a tape.
    void AddTrack(std::unique_ptr<TTrack> Track, const std::filesystem::path& listedFile = {});
    // Removes the track and its actor without asking. Only a track file that
    // the folder listing named is deleted from the disk; a track of a tape
    // deletes no file.
    void DeleteTrack(int32_t Index);

    int32_t GetTrackCount() const { return static_cast<int32_t>(m_tracks.size()); }
    bool IsEmpty() const { return GetTrackCount() <= 0; }
    // nullptr outside the list.
    TTrack* GetTrack(int32_t Index) const;
    // The largest slide count of the tracks; 0 for an empty shot.
    int32_t GetFrameCount() const;
    // Whether track Index takes part (its check mark); false outside the list.
    bool TrackChecked(int32_t Index) const;
    // Only the check mark; the actor keeps its TrackEnabled.
    void SetTrackChecked(int32_t Index, bool Checked);
    // A track mask's byte i belongs to the shot's i-th track file (tape
    // records and the folder's track files in listing order), whether that
    // file loaded or was skipped: a skipped track file keeps its byte and
    // the tracks after it keep theirs. TrackSlot gives a track's byte; -1
    // outside the list.
    int32_t TrackSlot(int32_t Index) const;
    // Each track takes part when its byte is 'X'; its actor's TrackEnabled
    // follows. The bytes of skipped track files are kept as given.
    void SetTrackMask(const TTrackMask& Mask);
    // 'X' or '0' for each track, the kept byte for each skipped track file
    // ('X' when no mask was set since the load), 0 beyond them.
    void GetTrackMask(TTrackMask& Mask) const;

    // The shot folder (stored form, no trailing separator); setting it
    // re-reads the folder listing and forgets the tape path.
    std::string GetPath() const;
    void SetPath(const std::string& Value);
    // The sorted file names (Windows-1250) of the shot folder.
    const std::vector<std::string>& FolderListing() const { return m_listing; }

    // The view the shot draws through (not owned; it outlives the shot or is
    // taken away first): it shows the actor list, takes the camera, the
    // atmosphere and the titles, and is repainted.
    TFrameComposer* View() const { return m_view; }
    void SetView(TFrameComposer* Value);

    // The editing screen served (not owned; taken away before it goes): it
    // shows the actor list, records and reads the camera during jumps and
    // hears of the titles.
    TShotScreen* Screen() const { return m_screen; }
    void SetScreen(TShotScreen* Value);

    TFrameEvents& Events() { return m_events; }
    const TFrameEvents& Events() const { return m_events; }

    // Jumps to a frame: every track, the camera and the view follow, then
    // OnChangePos fires. A shot without tracks goes to -1 and fires nothing.
    void GoToFrame(int32_t Frame);
    // Frame 0 with its camera and atmosphere on the view.
    void ShowFirstFrame();
    // The camera track at CurrentFrame.
    void GetCamera(TCameraPart& Camera) const;
    void GetAtmosphere(TAtmospherePart& Atm) const;
    // Store into the camera track at CurrentFrame (the track holds frames
    // 0 .. kMaxCameraFrames; nothing beyond).
    void SetCamera(const TCameraPart& Camera);
    void SetAtmosphere(const TAtmospherePart& Atm);
    // Jumps through the frames between From and To without drawing: up from
    // From, or from 20 frames before To when going back; nothing when they
    // lie less than 2 apart.
    void SeekFrame(int32_t From, int32_t To);
    // One playback step: SubStep -1 jumps to the frame's composed state, 0
    // starts the frame, 1..19 lie inside it. The actors take their slides,
    // the frame's event runs once when the frame starts, the camera moves
    // between keys and the view repaints. CurrentFrame stays and no
    // OnChangePos fires.
    void PlayStep(int32_t Frame, int32_t SubStep);
    // Runs one frame event: "#" shows a title, "*" clears it, "W" plays the
    // wave file it names (after "###": "S" synchronously, then "L" looped),
    // "w" stops the sound; other commands do nothing.
    void PlayFrameEvent(const std::string& Text);

    // Apply the camera (and the atmosphere) of each camera key a jump
    // reaches to the view.
    bool ReadCam = false;
    bool ReadAtm = false;
    // Record the screen's atmosphere too while it records the camera.
    bool WriteAtm = false;
    // Hand the camera keys that jumps reach to the screen.
    bool AutoRepaint = false;

    // Fired last by every jump, with the new frame.
    TChangePosEvent OnChangePos;
    // A jump reached a camera key with a screen to hand it to (after the
    // screen took it): the camera followed by the atmosphere.
    std::function<void(TShot* Sender, const TCamData& TC)> OnReadcam;
    // A play step starts Frame (sub-step 0 or a jump), before its event runs.
    std::function<void(int32_t Frame)> OnPlayFrame;
    TTrackEventFunc OnTrackEvent;
    // The system's sound call the frame events use (a wave image in memory;
    // nullptr stops the sound); tests put a recorder in its place.
    std::function<bool(const uint8_t* image, size_t size, unsigned flags)> SoundCall = platform::sndPlaySound;

    std::unique_ptr<TActList> ActorList;
    int32_t CurrentFrame = -1;
    // The frame whose state the actors' ghost copies show.
    int32_t GhostFrame = 0;
    std::unique_ptr<TCamTrack> CamTrack;
    std::string TapePath;
    bool Seeking = false;
    // -1 from the start of a load until it succeeds, then 0.
    int32_t Invalid = 0;
    // How the last load's reading went (engine/core/files/ReadFailure.h):
    // kReadOk, or the number of the failure that ended it or made it skip a
    // track file.
    int32_t ReadError = kReadOk;

private:
    struct TrackEntry {
        std::unique_ptr<TTrack> track;
        std::filesystem::path listedFile;
        bool checked = true;
        // Its byte in a track mask.
        int32_t slot = 0;
    };

    // The one place a load ends: a failure keeps its ReadError, leaves no
    // shot and passes on.
    void load(const std::function<void()>& read);
    void loadTape(const std::string& path);
    void loadFolder(const std::string& path);
    // A track file of the folder that gives no track: it keeps its byte.
    void skipTrackFile(const std::string& name, std::string why);
    void readCameraBlock(platform::ByteCursor& in);
    // After a failed load: no shot and no events.
    void abandonLoad();
    void giveViewTheList();
    // A jump away from CurrentFrame to Frame: the screen's camera there.
    void recordScreenCamera(int32_t Frame);
    // A jump reached CurrentFrame: its camera key to the screen.
    void readScreenCamera();
    void screenFirstFrame();
    // The screen's reset camera: the camera track's first record.
    void giveScreenResetCamera();
    void trackEvent(TTrackEvent event, int32_t index);

    std::vector<TrackEntry> m_tracks;
    std::vector<TSkippedFile> m_skipped;
    // Track files so far, loaded or skipped: the next one's byte.
    int32_t m_slotCount = 0;
    // The last mask's bytes, which the skipped track files keep.
    TTrackMask m_maskBytes {};
    bool m_notATape = false;
    std::string m_folder;
    std::vector<std::string> m_listing;
    TFrameEvents m_events;
    TFrameComposer* m_view = nullptr;
    TShotScreen* m_screen = nullptr;
    // The frame whose event play steps ran last; -1 after a jump.
    int32_t m_lastEventFrame = -1;
};

}

#pragma once
// The cassette player's core: reads a cassette block by block from a stream
// that may still be growing, keeps the cassette's media objects and actors,
// and steps the current clip frame by frame on a clock of its own (10 ms
// units, StepsPerFrame of them a frame), composing each frame into a
// TFrameComposer. The header block comes first, then each clip block in
// turn; after the last one a complete cassette starts again from its header
// (Loop) or stops and reports that it finished. A step that needs bytes a
// growing stream does not hold yet fails quietly and is tried again on the
// next one.
//
// Driving: whoever owns the player calls Step on every tick (a worker
// thread, a timer, a test) or RenderAt for the positions it wants. The
// player has no thread, no timer and no event loop, and is used by one
// thread at a time: a caller that steps it from several threads guards it
// with one lock, the composer and the stream included.
//
// Events and hooks run inside the call that raised them, in the order they
// were raised; a handler must not call the player back (defer the work, as
// the manager's control does). The player composes every frame, titles and
// activation included, into its composer and then says so (OnFrameReady).
//
// Errors: a cassette that can never be read (a damaged block, a header or
// block cut short in a complete cassette, a complete cassette that ends
// before the clips its header counts, a record that does not read) stops
// the player and is reported once through OnError with the read error's
// text; a new stream or Restart clears it.
//
// Ownership: a stream given to SetStream is not owned and must live until
// the player is given another one or nullptr; SetOwnedStream's is the
// player's. A given composer is not owned and must outlive the player.
//
// Web cassettes and play lists (clipXplayerRemote.cpp): the player owns a
// download component. A web cassette plays from a stream of the player's own
// that the download fills while the player reads it; it counts as complete
// (CassetteFull) only once every byte is in. The download and its news
// belong to the main thread, where a QCoreApplication runs: what a download
// changes in the player, and the events it raises, run through Guarded,
// which a driver that steps the player on another thread sets to take its
// lock. Giving the player another stream aborts a download that fills the
// old one.

#include "engine/core/cassette/CHeader.h"
#include "engine/core/cassette/ClipBlock.h"
#include "engine/core/cassette/Playhead.h"
#include "engine/core/cassette/ZOTACounter.h"
#include "engine/core/compose/Graph3DCompose.h"
#include "engine/core/media/ZotaCMDS.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TActList;
class TGetHTTPToStream;
class tactor;

// The lines of a play list's text: split at CR, LF or CR LF; a last line
// without its line end counts, an empty text has none.
std::vector<std::string> PlayListLines(std::string_view Text);

class TCassettePlayer {
public:
    // Clock units the clock must move on before a step draws again.
    static constexpr int32_t StepThreshold = 2;
    // Milliseconds per clock unit.
    static constexpr uint32_t CounterDivisor = 10;
    // A stream that is not known to be complete plays once it holds this many
    // bytes; fewer than kNearEnd bytes after the last block end a cassette.
    static constexpr int64_t kMinGrowingStream = 1000;
    static constexpr int64_t kNearEnd = 32;

    // Composes into Composer, or into a composer of its own for nullptr.
    // Stopped, without a stream, sound and music off.
    explicit TCassettePlayer(TFrameComposer* Composer = nullptr);
    // Holds its music when it plays any.
    ~TCassettePlayer();
    TCassettePlayer(const TCassettePlayer&) = delete;
    TCassettePlayer& operator=(const TCassettePlayer&) = delete;

    TFrameComposer& Composer() { return *m_composer; }
    // The working actors, one per track of the current clip that has its
    // actor: what the composer draws.
    TActList* Actors() const { return m_head.Actors(); }

    // Plays Stream (not owned) from its beginning, keeping the play state;
    // nullptr only lets go of the stream the player has.
    void SetStream(platform::Stream* Stream);
    // Lets go of the current stream and plays Stream, which the player owns.
    void SetOwnedStream(std::unique_ptr<platform::Stream> Stream);
    // The same stream from its header again, keeping the play state.
    void Restart();
    platform::Stream* Stream() const { return m_raw; }

    bool Playing() const { return m_playing; }
    // Runs or stops the clock with it; music plays while playing with MusicOn.
    void SetPlaying(bool Play);
    // With Stopped the steps do not follow the clock (the picture holds).
    void RunClock(bool Stopped) { m_clockStopped = Stopped; }

    // Whether a step has anything to do: read the header, load a clip
    // block or step a clip.
    bool Stepping() const { return m_step != TStep::None; }
    // One step: the header, the next clip block or the clip's next frame
    // after the clock. True when it found the player stopped and the caller
    // should rest a while.
    bool Step();
    // Reads the header block; false while it is not there (or damaged).
    bool ReadHeader();
    // Brings the clip to Position (clock units, StepsPerFrame a frame) and
    // composes it, for a caller that visits the positions in order; reads
    // one frame record when Position lies in a later frame. At the end of a
    // clip it loads the next clip block instead, stops stepping and calls
    // OnHold, and returns false, with Position -1 when there is none.
    bool RenderAt(int32_t& Position);
    // With ThroughLastFrame RenderAt goes on moving the scene through the
    // passage after a clip's last record, and loads the next clip block only
    // for a frame behind it: a caller that renders by the film's clock (the
    // AVI export) then shows every clip for its whole length. Off by default.
    bool ThroughLastFrame() const { return m_throughLastFrame; }
    void SetThroughLastFrame(bool Value) { m_throughLastFrame = Value; }
    // Renders the current frame at rect's size into bitmap (see the
    // composer's RenderTo).
    void RenderTo(const TRect& rect, QImage* bitmap);

    // The stream holds the whole cassette.
    bool CassetteFull() const { return m_cassetteFull; }
    void SetCassetteFull(bool Value) { m_cassetteFull = Value; }
    bool Loop() const { return m_loop; }
    void SetLoop(bool Value) { m_loop = Value; }
    // Object events may play waves / music.
    bool SoundOn() const { return m_soundOn; }
    void SetSoundOn(bool Value) { m_soundOn = Value; }
    bool MusicOn() const { return m_musicOn; }
    // The process has one music slot: only a player whose music is on
    // holds or lets go the music in it.
    void SetMusicOn(bool Value);
    // Clock units per frame (20; fewer plays faster; at least 1).
    int32_t StepsPerFrame() const { return m_stepsPerFrame; }
    void SetStepsPerFrame(int32_t Value);
    // The cassette's header as last read.
    const TCassetteHeader& Header() const { return m_header; }

    // Events. The header was read: the header and its clip count, length,
    // title, author and info.
    std::function<void(const TCassetteHeader& Header)> OnHeader;
    // A clip block has been played to its end.
    std::function<void()> OnDone;
    // A complete cassette ended without Loop; the player has stopped.
    std::function<void()> OnFinish;
    // Once a second of clock: the clock and the steps drawn since the last.
    std::function<void(int32_t Ticks, int32_t Steps)> OnFrmps;
    // A text event played (the whole event text).
    std::function<void(const std::string& Text)> OnTitle;
    // RenderAt composed a frame.
    std::function<void()> OnPaintFrame;
    // The cassette cannot be read; the player has stopped.
    std::function<void(const std::string& Message)> OnError;

    // A frame has been composed into the composer (its ActorList is the
    // working list).
    std::function<void()> OnFrameReady;
    // Driver hooks. A clip block was loaded: a held driver may step again.
    std::function<void()> OnBlockLoaded;
    // RenderAt loaded a block: the driver holds until told to go on.
    std::function<void()> OnHold;

    // ---- web cassettes and play lists (main thread)

    // The player's download component. Its events are the player's: set
    // its properties (Agent, Referer, ...), not its handlers.
    TGetHTTPToStream& Download() { return *m_download; }
    // Aborts the running download, then plays Url from a new stream of the
    // player's own while it downloads, the play state kept.
    void OpenRemoteCassette(const std::string& Url);
    // Aborts the running download, then downloads the play list at Url,
    // running the main thread's events until it has ended: its lines, or
    // nothing when the download failed (an error page included). The
    // player may have been destroyed by an event meanwhile: a caller that
    // can be destroyed so checks before it touches the player again.
    std::optional<std::vector<std::string>> DownloadPlayList(const std::string& Url);
    // Ends the running download (its OnHttpError comes first); nothing
    // when none runs.
    void AbortDownload();

    // The download's news, on the main thread through Guarded: the
    // announced size (0 when none) and the bytes so far; a file or text
    // download that succeeded; one that did not, with the reason (English,
    // no credentials).
    std::function<void(int64_t TotalSize, int64_t Readed)> OnHTTPProgress;
    std::function<void(const std::string& FileName, int64_t FileSize)> OnHttpDoneFile;
    std::function<void(const std::string& Result)> OnHttpDoneString;
    std::function<void(const std::string& Message)> OnHttpError;
    // Runs Work, the part of a download's news that touches the player,
    // under the driver's lock; empty: Work runs directly.
    std::function<void(const std::function<void()>& Work)> Guarded;

private:
    enum class TDownloadKind { None, Cassette, PlayList };
    struct Life {};

    void bindDownload();
    void guarded(const std::function<void()>& work);
    void downloadProgress(uint64_t serial, int64_t total, int64_t read);
    void downloadDone(bool success, const std::string& text);

    enum class TStep { None, ReadHeader, LoadSections, Frame };

    void stopDamaged(const std::string& message);
    bool readHeaderRaising();
    bool loadSections();
    void loadSectionsStep();
    bool isNearEnd() const;
    bool stepFrame();
    bool renderAtRaising(int32_t& Position);
    // Frame and sub-step from a clock position: a new frame reads up to
    // maxRecords records, the same frame moves the camera and the actors on.
    void moveTo(int32_t frame, int32_t step, int32_t maxRecords);
    // A frame record's event: a text becomes the title and is reported.
    void showEvent(const std::string& event);
    void showFrame();

    std::unique_ptr<TFrameComposer> m_ownComposer;
    TFrameComposer* m_composer;

    std::unique_ptr<platform::Stream> m_ownedStream;
    platform::Stream* m_raw = nullptr;
    int64_t m_readPosition = 0;
    // Clip blocks read since the header.
    uint32_t m_clipsRead = 0;
    TPlayhead m_head;
    int32_t m_stepsPerFrame = 20;
    int32_t m_stepsCounted = 0;
    uint32_t m_nextReport = 0;
    TStep m_step = TStep::None;
    TZOTACounter m_counter;
    TCassetteHeader m_header;
    bool m_playing = false;
    bool m_clockStopped = false;
    bool m_cassetteFull = false;
    bool m_loop = false;
    bool m_soundOn = false;
    bool m_musicOn = false;
    bool m_damaged = false;
    bool m_throughLastFrame = false;

    // Declared last, destroyed first: the download ends before the stream
    // it fills goes.
    TDownloadKind m_downloadKind = TDownloadKind::None;
    std::optional<std::string> m_playListText;
    std::shared_ptr<Life> m_life = std::make_shared<Life>();
    std::unique_ptr<TGetHTTPToStream> m_download;
};

}

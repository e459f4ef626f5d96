#pragma once
// The compile of a film: its clips become a cassette, block 0 the cassette
// header, then one clip block per clip (engine/core/cassette/ClipBlock.h).
// Each clip is applied to the shot (as ApplyClip applies it); the compile
// then reads the clip's frames from there: events, camera and atmosphere,
// slides from the tracks. Media files that events name are copied into the
// cassette.
//
// A shot is read from disk once per compile: the shots of earlier clips stay
// loaded, within ShotCacheBytes, and are exchanged into the caller's shot
// when a later clip cuts them again. Only when a clip brings actors that are
// new to the cassette out of a shot that earlier clips have moved is that
// shot loaded afresh, so that the actors are stored as a fresh load shows
// them: the cassette is the same byte for byte as when every clip loads its
// shot.
//
// The cassette is written to a temporary file beside it and renamed over the
// old one only when every block has been written: a failed compile leaves
// the old cassette whole. Every failure is logged ("ERROR - ...") and
// counted.
//
// No widget takes part: the compiler dialog (editor/zocompl.h) shows the log
// and the figures through the hooks and lets its clip list follow each clip.
// One thread at a time. The film and the shot are the caller's; the compile
// loads clips into the shot and moves it, but copies the actors it stores.

#include "engine/core/cassette/CHeader.h"
#include "engine/core/cassette/ClipBlock.h"

#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class TBlockCompressor;
class TShot;
class TTrack;
}

namespace platform {
class FileStream;
class MemoryStream;
}

class TClip;
class TFilm;

// What the dialog shows while a compile runs.
struct TCompileStatus {
    int32_t Clip = 0;  // 1-based number of the clip being compiled
    int32_t ClipCount = 0;
    int32_t GaugeMax = 0;  // progress within the clip
    int32_t GaugePos = 0;
    int64_t FileSize = 0;  // cassette bytes written so far
    int32_t Frames = 0;  // frames compiled in this compile
    int32_t Objects = 0;
    int32_t Actors = 0;
    int32_t ActorUses = 0;  // tracks that used an actor
    int32_t Errors = 0;
};

// The header texts that nothing in the program edits; each is a setting.
std::string CompilerAuthorName();
std::string CompilerAuthorAddress();
std::string CompilerInfoText();

class TCassetteCompiler {
public:
    TCassetteCompiler();
    ~TCassetteCompiler();
    TCassetteCompiler(const TCassetteCompiler&) = delete;
    TCassetteCompiler& operator=(const TCassetteCompiler&) = delete;

    // Compiles the film into CassetteFile; true when the cassette was
    // written. A compile started while one runs does nothing and gives false.
    bool Compile();
    bool Running() const { return m_running; }
    const TCompileStatus& Status() const { return m_status; }
    // Refuses a compile before it starts: the figures start again, the line
    // is logged and counted as an error. Nothing while a compile runs.
    void Refuse(const QString& Line);

    // The cassette, a stored path; cleaned when the compile starts.
    std::string CassetteFile;
    TFilm* Film = nullptr;
    engine::TShot* Shot = nullptr;
    // Estimated bytes of loaded shots the compile may keep (their slides,
    // bones and shapes); the least recently used go first. 0 loads every
    // clip's shot from disk.
    size_t ShotCacheBytes = size_t { 64 } << 20;
    // The film's title (Windows-1250).
    std::string Title = "Corvanta movie";
    engine::TCassetteHeader Header;

    // One line of the log.
    std::function<void(const QString& Line)> OnLog;
    // After each step and each frame; the dialog shows the figures and lets
    // pending events run.
    std::function<void(const TCompileStatus& Status)> OnStatus;
    // Clip Index was applied to the shot, which stands at the cut's start.
    std::function<void(int32_t Index)> OnClip;

private:
    class Output;

    // A clip whose cut ends before it starts has no length a cassette can
    // give it: each such clip is logged as an error and nothing is compiled.
    bool CutsInOrder();
    bool StartCassette();
    // Applies a clip to the shot; a shot that cannot be loaded fails the
    // compile.
    void SelectClip(int32_t Index);
    // Brings the clip's shot into Shot: kept, exchanged with a loaded one,
    // or loaded.
    void BringShot(const TClip& Clip);
    // Whether the clip numbers an actor the cassette does not hold yet.
    bool BringsNewActors(const engine::TShot& Loaded, const TClip& Clip) const;
    void KeepWithinBound();
    void CompileClip(int32_t Index);
    void WriteClipBlock(const TClip& Clip);
    void FinishCassette();

    void WriteObjects(engine::TClipBlockWriter& Writer, const std::string& ShotPath);
    std::vector<engine::TTrackMapEntry> BuildTrackMap(const TClip& Clip);
    void WriteActors(engine::TClipBlockWriter& Writer);
    void WriteInitialSlides(engine::TClipBlockWriter& Writer, int32_t Frame);
    // The event of a frame as the cassette takes it, blanks trimmed.
    std::string FrameEvent(int32_t Frame) const;
    // The number of the media object an event written at Frame names, or
    // -1. An object event without its object and a text too long for its
    // record are logged and counted.
    int32_t CheckEvent(const std::string& Event, int32_t Frame);

    // Whether anything listens to the log: lines nobody reads are not built.
    bool Logging() const { return static_cast<bool>(OnLog); }
    static QString LogText(const QString& Text, int64_t A, int64_t B);
    void Log(const QString& Text, int64_t A, int64_t B);
    void LogLine(const QString& Line);
    void Error(const QString& Line);
    void ShowProgress(int64_t A, int64_t B, int64_t C);
    void ShowStatus();

    bool m_running = false;
    TCompileStatus m_status;
    engine::TCassetteNumbering m_numbering;
    std::unique_ptr<Output> m_out;
    // One zlib stream for every block of the compile.
    std::unique_ptr<engine::TBlockCompressor> m_compressor;
    std::unique_ptr<platform::MemoryStream> m_block;
    // The tracks of the clip being compiled, in track-map order.
    std::vector<engine::TTrack*> m_tracks;
    QString m_capt;

    // The shots loaded by this compile that Shot does not hold now.
    struct LoadedShot {
        std::string Path;
        std::unique_ptr<engine::TShot> Shot;
        size_t Bytes = 0;
        uint64_t LastUse = 0;
    };
    std::vector<LoadedShot> m_loaded;
    // The clip shot Shot holds as this compile loaded it; empty for none.
    std::string m_current;
    // Whether the media file of an event exists, looked up once per
    // compile: an event whose file is missing comes back with every clip.
    // Kept under the name as the event writes it, so that a name seen
    // before is not mapped to a local path again.
    std::unordered_map<std::string, bool> m_mediaExists;
    size_t m_currentBytes = 0;
    // A clip was compiled from Shot since it was loaded: its actors may no
    // longer stand as the load left them.
    bool m_currentMoved = false;
    uint64_t m_uses = 0;
};

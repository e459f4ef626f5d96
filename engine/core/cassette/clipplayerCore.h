#pragma once
// The film editor's own cassette player, without its widget: it reads a
// cassette from a stream (possibly still growing) block by block and steps
// the current clip on the 10-ms count of a TZoNewTimer. It shares the block
// and clip block readers with the manager's player but steps by its own
// rules, tick by tick from the frame's owner:
//   state 1    read the header block (only its clip count is used), then
//              state 2;
//   state 2    read the next clip block, then state 100; after the last one
//              the read is tried again on every tick;
//   state 100  idle; becomes 0 when playing;
//   state 0    play: a new frame (or a tick on the first step of the frame
//              already read) reads exactly one frame record, other steps
//              move the camera and the actors on; a used-up block fires
//              OnDone and goes back to state 2.
// Waves and music always play; a text event only sets the title.
//
// A damaged cassette stops the player and is reported once through OnError
// with the read error's text; a new stream clears it. An incomplete block
// is waited for, unless the stream holds the whole cassette (CassetteFull)
// and the clips read fall short of the header's count: such a cassette was
// cut short and is damaged. One thread (the main thread); the stream is not
// owned and must live until another one, or nullptr, is given.

#include "engine/core/cassette/CHeader.h"
#include "engine/core/cassette/ClipBlock.h"
#include "engine/core/cassette/Playhead.h"
#include "engine/core/compose/Graph3DCompose.h"
#include "engine/core/media/ZotaCMDS.h"
#include "engine/core/timing/ZoNewTimer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class TActList;
class tactor;

class TZoClipPlayerCore {
public:
    enum TState : int32_t { psPlay = 0, psHeader = 1, psClip = 2, psIdle = 100 };
    static constexpr int32_t StepsPerFrame = 20;
    // Milliseconds per count of the counter.
    static constexpr int32_t CounterInterval = 10;

    // Composes into Composer (not owned; it must outlive the player).
    explicit TZoClipPlayerCore(TFrameComposer* Composer);
    ~TZoClipPlayerCore();
    TZoClipPlayerCore(const TZoClipPlayerCore&) = delete;
    TZoClipPlayerCore& operator=(const TZoClipPlayerCore&) = delete;

    // Plays Stream from its beginning; nullptr only detaches.
    void SetStream(platform::Stream* Stream);
    platform::Stream* Stream() const { return m_raw; }
    // Ignored while a block is read (states 1 and 2); without a stream it
    // stops. Stopping ends the counter's thread.
    void SetPlaying(bool Play);
    bool Playing() const { return m_playing; }
    int32_t State() const { return m_state; }
    // The stream holds the whole cassette: set by the owner when a file is
    // opened or a download has ended.
    bool CassetteFull() const { return m_cassetteFull; }
    void SetCassetteFull(bool Value) { m_cassetteFull = Value; }
    // One tick.
    void TimerTimer();

    TFrameComposer& Composer() { return *m_composer; }
    TActList* Actors() const { return m_head.Actors(); }
    // The 10-ms count the frames follow.
    TZoNewTimer Counter;

    // A clip block has been played to its end.
    std::function<void()> OnDone;
    // The cassette cannot be read; the player has stopped.
    std::function<void(const std::string& Message)> OnError;
    // The play state changed (the owner starts or ends its tick source).
    std::function<void(bool Playing)> OnPlaying;
    // A frame has been composed into the composer (its ActorList is the
    // working list).
    std::function<void()> OnFrameReady;

private:
    void step();
    void endSound();
    bool readHeaderBlock();
    bool readClipBlock();
    void playFrame();
    void stopDamaged(const std::string& message);
    void showFrame();

    TFrameComposer* m_composer;
    platform::Stream* m_raw = nullptr;
    int64_t m_readPosition = 0;
    // The clips the header counts and those read since.
    uint32_t m_clipCount = 0;
    uint32_t m_clipsRead = 0;
    bool m_cassetteFull = false;
    TPlayhead m_head;
    int32_t m_state = psIdle;
    bool m_playing = false;
    bool m_damaged = false;
};

}

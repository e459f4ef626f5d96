#pragma once
// A MIDI stream: the caller queues buffers of timed events, a scheduler
// thread of the stream's own hands each event to the output when it is due
// (by tempo and time division, on the replaceable clock) and gives every
// finished buffer back through the done callback, on that same thread.
//
// Buffers hold stream events, each a little-endian record:
//   uint32 delta time in ticks, uint32 stream id (0), uint32 event,
// where the event's top byte is its type: 0 a short message in the low 24
// bits, 1 a tempo (microseconds per quarter note, low 24 bits), 2 nothing;
// with the long flag 0x80000000 the low 24 bits are a byte length and that
// many bytes of a long (system-exclusive) message follow, padded to a
// multiple of 4.

#include "platform/midi/MidiOutput.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

// A buffer header; the caller owns it and its data and keeps both alive while
// the header is prepared on an open stream.
struct MidiHeader {
    uint8_t* data = nullptr;
    uint32_t bufferLength = 0;
    uint32_t bytesRecorded = 0;
    void* user = nullptr;
    uint32_t flags = 0;  // MHDR_*, kept by the stream
};

inline constexpr uint32_t MHDR_DONE = 0x01;
inline constexpr uint32_t MHDR_PREPARED = 0x02;
inline constexpr uint32_t MHDR_INQUEUE = 0x04;

inline constexpr uint32_t MEVT_F_LONG = 0x80000000u;
inline constexpr uint32_t MEVT_F_CALLBACK = 0x40000000u;
inline constexpr uint32_t MEVT_SHORTMSG = 0x00000000u;
inline constexpr uint32_t MEVT_TEMPO = 0x01000000u;
inline constexpr uint32_t MEVT_NOP = 0x02000000u;
inline constexpr uint32_t MEVT_LONGMSG = MEVT_F_LONG;
inline constexpr uint32_t kMidiEventHeaderSize = 12;
inline constexpr uint32_t kDefaultMidiTempo = 500000;

class MidiStream {
public:
    // Called on the stream's thread for each buffer that was played or that
    // stop() gave back; it may queue the buffer again with out().
    using DoneCallback = std::function<void(MidiHeader*)>;

    // A stream on the default output, or nullptr when there is none.
    static std::unique_ptr<MidiStream> open(DoneCallback done);
    MidiStream(std::shared_ptr<MidiOutput> output, DoneCallback done);
    // Closing silences the output and forgets buffers still queued without
    // calling back: once it returns the stream touches no header again.
    ~MidiStream();
    MidiStream(const MidiStream&) = delete;
    MidiStream& operator=(const MidiStream&) = delete;

    // Ticks per quarter note, or SMPTE frames and ticks per frame when the
    // high bit is set; refused while buffers are queued or for a zero rate.
    bool setTimeDivision(uint16_t division);
    uint16_t timeDivision() const;

    bool prepareHeader(MidiHeader& header);
    // Refused while the header is queued.
    bool unprepareHeader(MidiHeader& header);
    // Queues a prepared header (not owned) behind those already queued.
    bool out(MidiHeader& header);

    // A stream opens paused. pause() keeps the position, restart() goes on
    // from it, stop() pauses, goes back to time 0 and gives back every
    // queued buffer through the done callback.
    void pause();
    void restart();
    void stop();
    bool isRunning() const;

    void setVolume(uint32_t volume);
    uint32_t volume() const;

    // Returns once the scheduler has handed out every event due at the
    // clock's present time and called back every finished buffer (so tests
    // step a manual clock and then look at the output).
    void waitIdle();

private:
    struct Step;
    void run();
    int64_t clockMicros() const;
    int64_t streamNow() const;
    int64_t timeAt(uint64_t tick) const;
    bool parseNext(Step& step) const;
    void dispatch(const Step& step, int64_t due);
    void finishFront();
    void resetPosition();

    std::shared_ptr<MidiOutput> m_output;
    DoneCallback m_done;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<MidiHeader*> m_queue;
    std::deque<MidiHeader*> m_finished;
    uint32_t m_offset = 0;  // into the front buffer
    uint16_t m_division = 96;
    bool m_running = false;
    bool m_quit = false;
    uint64_t m_tick = 0;
    uint32_t m_tempo = kDefaultMidiTempo;
    uint64_t m_tempoTick = 0;
    int64_t m_tempoMicros = 0;
    int64_t m_pausedAt = 0;      // stream time when not running
    int64_t m_resumedClock = 0;  // clock time of the last restart
    uint64_t m_idleRequests = 0;
    uint64_t m_idleAnswered = 0;
    std::thread m_thread;
};

}

#include "platform/midi/MidiStream.h"

#include "platform/clock/Clock.h"
#include "platform/stream/Endian.h"

#include <algorithm>
#include <chrono>

namespace platform {

namespace {

// Bytes of a short message by its status; 0 for what a short event cannot carry.
size_t shortMessageLength(uint8_t status)
{
    if (status < 0x80)
        return 0;
    if (status < 0xF0)
        return (status & 0xE0) == 0xC0 ? 2 : 3;
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    case 0xF0:
    case 0xF7:
        return 0;
    default:
        return 1;
    }
}

bool validDivision(uint16_t division)
{
    if (!(division & 0x8000))
        return division != 0;
    const int fps = -static_cast<int8_t>(division >> 8);
    return (fps == 24 || fps == 25 || fps == 29 || fps == 30) && (division & 0xFF) != 0;
}

// A scheduler never sleeps longer than this in one go, so a wait stays within
// what the clock types can hold.
constexpr int64_t kLongestWaitMicros = 3600LL * 1000000;

}

struct MidiStream::Step {
    uint32_t delta = 0;
    uint32_t event = 0;
    const uint8_t* longData = nullptr;
    uint32_t size = 0;
};

std::unique_ptr<MidiStream> MidiStream::open(DoneCallback done)
{
    std::shared_ptr<MidiOutput> output = defaultMidiOutput();
    if (!output)
        return nullptr;
    return std::make_unique<MidiStream>(std::move(output), std::move(done));
}

MidiStream::MidiStream(std::shared_ptr<MidiOutput> output, DoneCallback done)
    : m_output(std::move(output))
    , m_done(std::move(done))
{
    m_thread = std::thread([this] { run(); });
}

MidiStream::~MidiStream()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
        m_wake.notify_all();
    }
    m_thread.join();
    for (MidiHeader* h : m_queue)
        h->flags = (h->flags & ~MHDR_INQUEUE) | MHDR_DONE;
    m_queue.clear();
    m_finished.clear();
    try {
        m_output->silence();
    } catch (...) {
    }
}

bool MidiStream::setTimeDivision(uint16_t division)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!validDivision(division) || !m_queue.empty())
        return false;
    m_division = division;
    return true;
}

uint16_t MidiStream::timeDivision() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_division;
}

bool MidiStream::prepareHeader(MidiHeader& header)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!header.data || header.bufferLength == 0 || (header.flags & MHDR_INQUEUE))
        return false;
    header.flags |= MHDR_PREPARED;
    return true;
}

bool MidiStream::unprepareHeader(MidiHeader& header)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (header.flags & MHDR_INQUEUE)
        return false;
    header.flags &= ~MHDR_PREPARED;
    return true;
}

bool MidiStream::out(MidiHeader& header)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!(header.flags & MHDR_PREPARED) || (header.flags & MHDR_INQUEUE) || header.bytesRecorded > header.bufferLength)
        return false;
    header.flags = (header.flags | MHDR_INQUEUE) & ~MHDR_DONE;
    m_queue.push_back(&header);
    m_wake.notify_all();
    return true;
}

void MidiStream::pause()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_running)
        return;
    m_pausedAt = streamNow();
    m_running = false;
    try {
        m_output->silence();
    } catch (...) {
    }
    m_wake.notify_all();
}

void MidiStream::restart()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running)
        return;
    m_resumedClock = clockMicros();
    m_running = true;
    m_wake.notify_all();
}

void MidiStream::stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = false;
    while (!m_queue.empty())
        finishFront();
    resetPosition();
    try {
        m_output->silence();
    } catch (...) {
    }
    m_wake.notify_all();
}

bool MidiStream::isRunning() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

void MidiStream::setVolume(uint32_t volume) { m_output->setVolume(volume); }

uint32_t MidiStream::volume() const { return m_output->volume(); }

void MidiStream::waitIdle()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const uint64_t ticket = ++m_idleRequests;
    m_wake.notify_all();
    m_idle.wait_for(lock, std::chrono::seconds(20), [&] { return m_idleAnswered >= ticket; });
}

int64_t MidiStream::clockMicros() const
{
    const Clock& c = clock();
    const int64_t count = c.counter();
    const int64_t frequency = c.counterFrequency();
    return count / frequency * 1000000 + count % frequency * 1000000 / frequency;
}

int64_t MidiStream::streamNow() const
{
    return m_running ? m_pausedAt + (clockMicros() - m_resumedClock) : m_pausedAt;
}

int64_t MidiStream::timeAt(uint64_t tick) const
{
    if (m_division & 0x8000) {
        const int fps = -static_cast<int8_t>(m_division >> 8);
        const int ticksPerFrame = m_division & 0xFF;
        // 29 stands for the 29.97 frames per second of drop-frame code.
        if (fps == 29)
            return static_cast<int64_t>(static_cast<__int128>(tick) * 1001000000 / (30000 * ticksPerFrame));
        return static_cast<int64_t>(static_cast<__int128>(tick) * 1000000 / (fps * ticksPerFrame));
    }
    return m_tempoMicros + static_cast<int64_t>(static_cast<__int128>(tick - m_tempoTick) * m_tempo / m_division);
}

bool MidiStream::parseNext(Step& step) const
{
    const MidiHeader* h = m_queue.front();
    ByteCursor in(h->data, h->bytesRecorded, "MIDI event");
    if (!in.has(m_offset))
        return false;
    in.skip(m_offset, "Done");
    if (!in.has(kMidiEventHeaderSize))
        return false;
    step.delta = in.u32("Delta");
    in.skip(4, "StreamId");
    step.event = in.u32("Event");
    step.size = kMidiEventHeaderSize;
    step.longData = nullptr;
    if (step.event & MEVT_F_LONG) {
        const uint32_t padded = ((step.event & 0xFFFFFF) + 3) & ~3u;
        if (padded > in.remaining())
            return false;  // a record cut off by the buffer's end ends the buffer
        step.longData = in.view(padded, "LongData").data();
        step.size += padded;
    }
    return true;
}

void MidiStream::dispatch(const Step& step, int64_t due)
{
    m_tick += step.delta;
    m_offset += step.size;
    const MidiTime when { due, m_tick };
    const uint32_t type = step.event & 0xFF000000u & ~MEVT_F_CALLBACK;
    try {
        if (type == MEVT_LONGMSG) {
            const uint32_t length = step.event & 0xFFFFFF;
            if (length > 0)
                m_output->sendLong(when, step.longData, length);
        } else if (type == MEVT_SHORTMSG) {
            const uint8_t bytes[3] = { static_cast<uint8_t>(step.event), static_cast<uint8_t>(step.event >> 8),
                                       static_cast<uint8_t>(step.event >> 16) };
            if (size_t n = shortMessageLength(bytes[0]))
                m_output->sendShort(when, bytes, n);
        } else if (type == MEVT_TEMPO) {
            if (const uint32_t tempo = step.event & 0xFFFFFF) {
                m_tempoMicros = due;
                m_tempoTick = m_tick;
                m_tempo = tempo;
            }
        }
    } catch (...) {
        // An output that fails loses this event; the stream goes on.
    }
}

void MidiStream::finishFront()
{
    MidiHeader* h = m_queue.front();
    m_queue.pop_front();
    m_offset = 0;
    h->flags = (h->flags & ~MHDR_INQUEUE) | MHDR_DONE;
    m_finished.push_back(h);
}

void MidiStream::resetPosition()
{
    m_offset = 0;
    m_tick = 0;
    m_tempo = kDefaultMidiTempo;
    m_tempoTick = 0;
    m_tempoMicros = 0;
    m_pausedAt = 0;
}

void MidiStream::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        if (!m_finished.empty()) {
            MidiHeader* h = m_finished.front();
            m_finished.pop_front();
            lock.unlock();
            try {
                if (m_done)
                    m_done(h);
            } catch (...) {
                // The callback's failure must not end the stream's thread.
            }
            lock.lock();
            continue;
        }
        int64_t wait = -1;
        if (m_running && !m_queue.empty()) {
            Step step;
            if (!parseNext(step)) {
                finishFront();
                continue;
            }
            const int64_t due = timeAt(m_tick + step.delta);
            const int64_t now = streamNow();
            if (due <= now) {
                dispatch(step, due);
                continue;
            }
            wait = std::min(due - now, kLongestWaitMicros);
        }
        m_idleAnswered = m_idleRequests;
        m_idle.notify_all();
        if (wait >= 0)
            m_wake.wait_for(lock, std::chrono::microseconds(wait));
        else
            m_wake.wait(lock);
    }
}

}

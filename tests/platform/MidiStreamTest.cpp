#include "platform/midi/MidiStream.h"

#include "platform/clock/Clock.h"
#include "platform/midi/RecordingMidiOutput.h"
#include "platform/stream/Endian.h"

#include <gtest/gtest.h>

#include <thread>

using namespace platform;

namespace {

// A buffer of stream events, written as a player writes them.
class EventBuffer {
public:
    EventBuffer& shortMsg(uint32_t delta, uint8_t status, uint8_t d1 = 0, uint8_t d2 = 0)
    {
        return record(delta, MEVT_SHORTMSG | status | d1 << 8 | d2 << 16, {});
    }
    EventBuffer& tempo(uint32_t delta, uint32_t micros) { return record(delta, MEVT_TEMPO | micros, {}); }
    EventBuffer& longMsg(uint32_t delta, const std::vector<uint8_t>& bytes)
    {
        return record(delta, MEVT_LONGMSG | static_cast<uint32_t>(bytes.size()), bytes);
    }
    EventBuffer& record(uint32_t delta, uint32_t event, std::vector<uint8_t> data)
    {
        ByteWriter w;
        w.u32(delta);
        w.u32(0);
        w.u32(event);
        data.resize((data.size() + 3) & ~size_t(3));
        w.bytes(data.data(), data.size());
        m_bytes.insert(m_bytes.end(), w.data().begin(), w.data().end());
        return *this;
    }
    MidiHeader& header()
    {
        m_header.data = m_bytes.data();
        m_header.bufferLength = static_cast<uint32_t>(m_bytes.size());
        m_header.bytesRecorded = m_header.bufferLength;
        return m_header;
    }
    std::vector<uint8_t>& bytes() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    MidiHeader m_header;
};

// A stream on a recording, timed by a clock the test moves.
class StreamRig {
public:
    StreamRig()
    {
        setClock(&clock);
        stream = std::make_unique<MidiStream>(output, [this](MidiHeader* h) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done.push_back(h);
            m_threads.push_back(std::this_thread::get_id());
            if (onDone)
                onDone(h);
        });
    }
    ~StreamRig()
    {
        stream.reset();
        setClock(nullptr);
    }
    // Queues a prepared header.
    void send(MidiHeader& h)
    {
        ASSERT_TRUE(stream->prepareHeader(h));
        ASSERT_TRUE(stream->out(h));
    }
    void advanceMs(int64_t ms)
    {
        clock.advanceMs(ms);
        stream->waitIdle();
    }
    void advanceUs(int64_t us)
    {
        clock.advanceUs(us);
        stream->waitIdle();
    }
    std::vector<RecordingMidiOutput::Event> events() const { return output->events(); }
    std::vector<MidiHeader*> done()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_done;
    }
    std::vector<std::thread::id> doneThreads()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads;
    }

    ManualClock clock;
    std::shared_ptr<RecordingMidiOutput> output = std::make_shared<RecordingMidiOutput>();
    std::function<void(MidiHeader*)> onDone;  // runs on the stream's thread
    std::unique_ptr<MidiStream> stream;

private:
    std::mutex m_mutex;
    std::vector<MidiHeader*> m_done;
    std::vector<std::thread::id> m_threads;
};

std::vector<int64_t> times(const std::vector<RecordingMidiOutput::Event>& events)
{
    std::vector<int64_t> out;
    for (const auto& e : events)
        out.push_back(e.when.microseconds);
    return out;
}

}

TEST(MidiStream, EventsGoOutWhenDueByTempoAndDivision)
{
    StreamRig rig;
    ASSERT_TRUE(rig.stream->setTimeDivision(480));
    EventBuffer b;
    b.shortMsg(0, 0x90, 60, 100).shortMsg(480, 0x80, 60).tempo(480, 1000000).shortMsg(480, 0xC5, 7);
    rig.send(b.header());

    rig.stream->waitIdle();
    EXPECT_TRUE(rig.events().empty()) << "a stream opens paused";
    rig.stream->restart();
    rig.stream->waitIdle();
    ASSERT_EQ(rig.events().size(), 1u);
    rig.advanceUs(499999);
    EXPECT_EQ(rig.events().size(), 1u);
    rig.advanceUs(1);
    EXPECT_EQ(rig.events().size(), 2u);
    EXPECT_TRUE(rig.done().empty());
    // At tick 960 the quarter note becomes a second long.
    rig.advanceUs(1499999);
    EXPECT_EQ(rig.events().size(), 2u);
    rig.advanceUs(1);

    const auto events = rig.events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(times(events), (std::vector<int64_t> { 0, 500000, 2000000 }));
    EXPECT_EQ(events[0].bytes, (std::vector<uint8_t> { 0x90, 60, 100 }));
    EXPECT_EQ(events[2].bytes, (std::vector<uint8_t> { 0xC5, 7 }));
    EXPECT_EQ(events[2].when.tick, 1440u);
    ASSERT_EQ(rig.done(), (std::vector<MidiHeader*> { &b.header() }));
    EXPECT_NE(rig.doneThreads()[0], std::this_thread::get_id());
    EXPECT_TRUE(b.header().flags & MHDR_DONE);
    EXPECT_FALSE(b.header().flags & MHDR_INQUEUE);
}

TEST(MidiStream, PauseHoldsTheTimeAndStopGoesBackToTheStart)
{
    StreamRig rig;
    ASSERT_TRUE(rig.stream->setTimeDivision(96));
    EventBuffer first, second;
    first.shortMsg(0, 0x90, 60, 1).shortMsg(96, 0x90, 61, 1);
    second.shortMsg(96, 0x90, 62, 1).shortMsg(96, 0x90, 63, 1);
    rig.send(first.header());
    rig.send(second.header());
    rig.stream->restart();
    rig.advanceMs(600);
    ASSERT_EQ(rig.events().size(), 2u);

    rig.stream->pause();
    EXPECT_EQ(rig.output->silenceCount(), 1);
    rig.advanceMs(10000);
    EXPECT_EQ(rig.events().size(), 2u);
    rig.stream->restart();
    rig.advanceUs(399999);
    EXPECT_EQ(rig.events().size(), 2u);
    rig.advanceUs(1);
    EXPECT_EQ(times(rig.events()), (std::vector<int64_t> { 0, 500000, 1000000 }));

    // Stop gives back both buffers, the one half played too, and rewinds.
    rig.stream->stop();
    rig.stream->waitIdle();
    EXPECT_EQ(rig.done(), (std::vector<MidiHeader*> { &first.header(), &second.header() }));
    EXPECT_FALSE(rig.stream->isRunning());
    rig.output->clear();
    rig.send(second.header());
    rig.stream->restart();
    rig.advanceMs(1000);
    const auto events = rig.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].when.tick, 96u);
    EXPECT_EQ(events[0].when.microseconds, 500000);
}

TEST(MidiStream, HeaderRulesAndClosingWithBuffersQueued)
{
    EventBuffer b;
    b.shortMsg(1000, 0x90, 60, 1);
    {
        StreamRig rig;
        MidiHeader& h = b.header();
        MidiHeader empty;
        EXPECT_FALSE(rig.stream->prepareHeader(empty));
        EXPECT_FALSE(rig.stream->out(h)) << "not prepared";
        ASSERT_TRUE(rig.stream->prepareHeader(h));
        h.bytesRecorded = h.bufferLength + 1;
        EXPECT_FALSE(rig.stream->out(h)) << "more recorded than the buffer holds";
        h.bytesRecorded = h.bufferLength;
        ASSERT_TRUE(rig.stream->out(h));
        EXPECT_FALSE(rig.stream->out(h)) << "already queued";
        EXPECT_FALSE(rig.stream->unprepareHeader(h));
        EXPECT_FALSE(rig.stream->setTimeDivision(480));
        rig.stream->restart();
        rig.advanceMs(10);
        // Closing forgets the queued buffer without calling back.
        rig.stream.reset();
        EXPECT_TRUE(rig.done().empty());
        EXPECT_FALSE(h.flags & MHDR_INQUEUE);
    }
}

TEST(MidiStream, TheCallbackMayQueueTheBufferAgain)
{
    StreamRig rig;
    ASSERT_TRUE(rig.stream->setTimeDivision(100));
    EventBuffer b;
    b.shortMsg(100, 0x90, 60, 1);
    int requeued = 0;
    rig.onDone = [&](MidiHeader* h) {
        if (requeued < 2 && rig.stream->out(*h))
            ++requeued;
    };
    rig.send(b.header());
    rig.stream->restart();
    rig.advanceMs(5000);
    const auto events = rig.events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].when.tick, 300u);
    EXPECT_EQ(events[2].when.microseconds, 1500000);
    EXPECT_EQ(rig.done().size(), 3u);
}

TEST(MidiStream, LongMessagesPassWholeAndDamagedRecordsEndTheBuffer)
{
    StreamRig rig;
    ASSERT_TRUE(rig.stream->setTimeDivision(96));
    EventBuffer b;
    b.longMsg(0, { 0xF0, 0x7E, 0x7F, 0x09, 0x01 })
        .shortMsg(0, 0x45, 1, 2)  // no status: nothing to send
        .record(0, MEVT_NOP, {})
        .shortMsg(0, 0xFE)
        .record(0, MEVT_LONGMSG | 4000, {})  // longer than what is left
        .shortMsg(0, 0x90, 1, 1);
    rig.send(b.header());
    rig.stream->restart();
    rig.advanceMs(1);
    const auto events = rig.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].isLong);
    EXPECT_EQ(events[0].bytes, (std::vector<uint8_t> { 0xF0, 0x7E, 0x7F, 0x09, 0x01 }));
    EXPECT_EQ(events[1].bytes, (std::vector<uint8_t> { 0xFE }));
    EXPECT_EQ(rig.done().size(), 1u);
}

TEST(MidiStream, SmpteDivisionAndRefusedDivisions)
{
    StreamRig rig;
    EXPECT_FALSE(rig.stream->setTimeDivision(0));
    EXPECT_FALSE(rig.stream->setTimeDivision(static_cast<uint16_t>((-23 & 0xFF) << 8 | 40)));
    EXPECT_FALSE(rig.stream->setTimeDivision(static_cast<uint16_t>((-25 & 0xFF) << 8 | 0)));
    // 25 frames of 40 ticks: a thousand ticks a second, whatever the tempo.
    ASSERT_TRUE(rig.stream->setTimeDivision(static_cast<uint16_t>((-25 & 0xFF) << 8 | 40)));
    EventBuffer b;
    b.tempo(0, 100).shortMsg(1500, 0x90, 1, 1);
    rig.send(b.header());
    rig.stream->restart();
    rig.advanceMs(2000);
    EXPECT_EQ(times(rig.events()), (std::vector<int64_t> { 1500000 }));
}

TEST(MidiStream, VolumeIsTheOutputs)
{
    StreamRig rig;
    rig.stream->setVolume(0x12345678);
    EXPECT_EQ(rig.output->volume(), 0x12345678u);
    EXPECT_EQ(rig.stream->volume(), 0x12345678u);
}

#include "engine/core/media/Sound.h"

#include "platform/stream/Endian.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <new>

namespace engine {

using platform::MidiHeader;
using platform::MidiStream;
using Guard = std::unique_lock<std::mutex>;

namespace {

// How long closing or seeking waits for the stream to give its buffers back.
constexpr auto kBufferReturnTimeout = std::chrono::seconds(2);

// A standard variable-length quantity of at most four bytes; 0 and nothing
// taken when none ends within them or within the bytes left.
int readVarLen(platform::ByteCursor& in, uint32_t& value)
{
    platform::ByteCursor look = in;
    value = 0;
    const size_t n = std::min<size_t>(look.remaining(), 4);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = look.u8("VarLen");
        value = value << 7 | (b & 0x7F);
        if (b < 0x80) {
            in = look;
            return static_cast<int>(i + 1);
        }
    }
    return 0;
}

// The tempo of a well-formed tempo event (three bytes of data).
uint32_t tempoOf(const TMidiTrackState& e)
{
    platform::ByteCursor data(e.LongData, e.LongLength, "tempo event");
    return data.u24be("Tempo");
}

bool isChannelStatus(uint8_t status) { return status >= 0x80 && status < 0xF0; }
// 0xC and 0xD messages carry one data byte, the other channel messages two.
bool hasTwoDataBytes(uint8_t status) { return isChannelStatus(status) && (status & 0xE0) != 0xC0; }

const uint8_t* cursor(const TMidiTrackState& t) { return t.TrackData + (t.TrackLength - t.Remaining); }

void putEvent(MidiHeader& h, uint32_t delta, uint32_t event)
{
    uint8_t* p = h.data + h.bytesRecorded;
    platform::putU32(p, delta);
    platform::putU32(p + 4, 0);
    platform::putU32(p + 8, event);
    h.bytesRecorded += platform::kMidiEventHeaderSize;
}

uint32_t freeBytes(const MidiHeader& h) { return h.bufferLength - h.bytesRecorded; }

bool waitForBuffers(TMidiPlayer& p, Guard& lock)
{
    return p.BufferReturned.wait_for(lock, kBufferReturnTimeout, [&] { return p.BuffersOut == 0; });
}

// Closes the stream with the lock let go: its thread may be waiting for the
// lock in the callback. Afterwards the stream touches no buffer, so every
// buffer is free again, whether or not it came back.
void closeStream(TMidiPlayer& p, Guard& lock)
{
    std::unique_ptr<MidiStream> stream = std::move(p.Stream);
    lock.unlock();
    stream.reset();
    lock.lock();
    p.FreeBuffers.clear();
    for (MidiHeader& h : p.Headers) {
        h.flags = 0;
        p.FreeBuffers.push_back(&h);
    }
    p.BuffersOut = 0;
    p.PlayerFlags &= ~(MPF_OPEN | MPF_PLAYING | MPF_PAUSED | MPF_PREPARED);
}

// Gives the stream filled buffers while any are free, up to the end of the song.
void refill(TMidiPlayer& p)
{
    while (!p.FreeBuffers.empty() && !(p.PlayerFlags & MPF_END_OF_SONG)) {
        MidiHeader* h = p.FreeBuffers.back();
        if (!MidiFillBuffer(p, *h) || !p.Stream->out(*h))
            break;
        p.FreeBuffers.pop_back();
        ++p.BuffersOut;
    }
}

uint32_t stopLocked(TMidiPlayer& p)
{
    if (!(p.PlayerFlags & MPF_OPEN))
        return MIDI_FAILED;
    p.PlayerFlags &= ~(MPF_PLAYING | MPF_PAUSED);
    p.Stream->stop();
    return MIDI_OK;
}

uint32_t pauseLocked(TMidiPlayer& p)
{
    if (!(p.PlayerFlags & MPF_PLAYING))
        return MIDI_FAILED;
    if (p.PlayerFlags & MPF_PAUSED) {
        refill(p);
        p.Stream->restart();
        p.PlayerFlags &= ~MPF_PAUSED;
    } else {
        p.Stream->pause();
        p.PlayerFlags |= MPF_PAUSED;
    }
    return MIDI_OK;
}

uint32_t seekLocked(TMidiPlayer& p, uint32_t position, Guard& lock)
{
    if (stopLocked(p) != MIDI_OK)
        return MIDI_FAILED;
    if (!waitForBuffers(p, lock))
        return MIDI_FAILED;
    MidiRewind(p);

    // The channel state that events before the position leave behind.
    uint32_t tempo = 0;
    bool haveTempo = false;
    std::array<int16_t, 16> programs;
    programs.fill(-1);
    std::vector<int16_t> controls(16 * 128, -1);
    for (;;) {
        const uint32_t r = MidiNextEvent(p, position);
        if (r == MIDI_NOT_DUE)
            break;
        if (r != MIDI_OK)
            return r;
        const TMidiTrackState& e = *p.CurrentEvent;
        p.BaseTime = e.TotalTime;
        if (e.Status == 0xFF) {
            if (e.Data1 == 0x51 && e.LongLength == 3) {
                tempo = tempoOf(e);
                haveTempo = true;
            }
        } else if ((e.Status & 0xF0) == 0xC0) {
            programs[e.Status & 0x0F] = e.Data1;
        } else if ((e.Status & 0xF0) == 0xB0) {
            controls[(e.Status & 0x0F) * 128 + (e.Data1 & 0x7F)] = e.Data2;
        }
    }

    if (p.FreeBuffers.empty())
        return MIDI_BUFFER_TOO_SMALL;
    MidiHeader& h = *p.FreeBuffers.back();
    h.bytesRecorded = 0;
    bool fits = true;
    auto put = [&](uint32_t event) {
        if (freeBytes(h) < platform::kMidiEventHeaderSize)
            fits = false;
        else
            putEvent(h, 0, event);
    };
    if (haveTempo)
        put(platform::MEVT_TEMPO | tempo);
    for (uint32_t ch = 0; ch < 16; ++ch)
        if (programs[ch] >= 0)
            put(0xC0 | ch | uint32_t(programs[ch]) << 8);
    for (uint32_t ch = 0; ch < 16; ++ch)
        for (uint32_t cc = 0; cc < 128; ++cc)
            if (const int16_t v = controls[ch * 128 + cc]; v >= 0)
                put(0xB0 | ch | cc << 8 | uint32_t(v) << 16);
    if (!fits) {
        MidiRewind(p);
        return MIDI_BUFFER_TOO_SMALL;
    }
    if (h.bytesRecorded > 0 && p.Stream->out(h)) {
        p.FreeBuffers.pop_back();
        ++p.BuffersOut;
    }
    refill(p);
    p.PlayerFlags |= MPF_PLAYING | MPF_PAUSED;
    p.Stream->pause();
    return MIDI_OK;
}

}

TMidiPlayer::TMidiPlayer(uint16_t bufferCount, uint16_t bufferSize)
    : BufferCount(bufferCount)
    , BufferSize(bufferSize)
    , Headers(bufferCount)
    , BufferMemory(size_t(bufferCount) * bufferSize)
{
    for (size_t i = 0; i < Headers.size(); ++i) {
        Headers[i].data = BufferMemory.data() + i * bufferSize;
        Headers[i].bufferLength = bufferSize;
        Headers[i].user = this;
    }
    for (size_t i = Headers.size(); i-- > 0;)
        FreeBuffers.push_back(&Headers[i]);
}

TMidiPlayer::~TMidiPlayer()
{
    // Joins the stream's thread before any member goes.
    Stream.reset();
}

int MidiReadVarLen(const uint8_t* bytes, uint32_t count, uint32_t& value)
{
    platform::ByteCursor in(bytes, count, "MIDI");
    return readVarLen(in, value);
}

std::unique_ptr<TMidiPlayer> MidiCreatePlayer(uint16_t BufferCount, uint16_t BufferSize)
{
    try {
        return std::make_unique<TMidiPlayer>(BufferCount, BufferSize);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

uint32_t MidiLoad(TMidiPlayer& p)
{
    Guard lock(p.Lock);
    if (p.PlayerFlags & (MPF_LOADED | MPF_OPEN))
        return MIDI_FAILED;
    platform::ByteCursor in(p.Image, p.ImageSize, "MIDI file");
    if (in.remaining() <= 15 || std::memcmp(in.view(4, "MThd").data(), "MThd", 4) != 0)
        return MIDI_BAD_FILE;
    const uint32_t headerLength = in.u32be("HeaderLength");
    platform::ByteCursor header = in;
    const uint16_t format = header.u16be("Format");
    p.NumTracks = header.u16be("TrackCount");
    p.TimeDivision = header.u16be("Division");
    if (format == 0 && p.NumTracks != 1)
        return MIDI_BAD_FILE;
    // Each track takes at least its 8-byte chunk header.
    if (headerLength > in.remaining() || size_t { p.NumTracks } * 8 > in.remaining() - headerLength)
        return MIDI_BAD_FILE;
    in.skip(headerLength, "MThd");
    try {
        p.Tracks.assign(p.NumTracks, TMidiTrackState {});
    } catch (const std::bad_alloc&) {
        return MIDI_NO_MEMORY;
    }
    for (TMidiTrackState& t : p.Tracks) {
        if (!in.has(8) || std::memcmp(in.view(4, "MTrk").data(), "MTrk", 4) != 0) {
            p.Tracks.clear();
            return MIDI_BAD_FILE;
        }
        const uint32_t length = in.u32be("TrackLength");
        if (length > in.remaining()) {
            p.Tracks.clear();
            return MIDI_BAD_FILE;
        }
        t.TrackData = in.view(length, "MTrk").data();
        t.TrackLength = length;
        t.Remaining = length;
        t.TrackFlags = MTF_ACTIVE;
        t.Owner = &p;
    }
    p.BaseTime = 0;
    p.PlayerFlags |= MPF_LOADED;
    return MIDI_OK;
}

uint32_t MidiUnload(TMidiPlayer& p)
{
    Guard lock(p.Lock);
    if (!(p.PlayerFlags & MPF_LOADED) || (p.PlayerFlags & (MPF_PLAYING | MPF_OPEN)))
        return MIDI_FAILED;
    p.Tracks.clear();
    p.CurrentEvent = nullptr;
    p.PlayerFlags &= ~MPF_LOADED;
    return MIDI_OK;
}

uint32_t MidiReadEvent(TMidiTrackState& t)
{
    TMidiPlayer& p = *t.Owner;
    if (!(t.TrackFlags & MTF_ACTIVE) || (t.TrackFlags & MTF_ENDED))
        return MIDI_FAILED;
    p.PlayerFlags &= ~MPF_PREPARED;

    // Nothing changes in the track until the whole event has been read.
    platform::ByteCursor in(cursor(t), t.Remaining, "MIDI event");
    uint32_t delta = 0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    const uint8_t* longData = nullptr;
    uint32_t longLength = 0;
    try {
        if (readVarLen(in, delta) == 0 || in.remaining() < 3)
            return MIDI_BAD_FILE;
        status = platform::ByteCursor(in).u8("Status");
        if (status < 0x80) {
            // Running status: only a channel message's status carries over.
            if (!isChannelStatus(t.Status)) {
                p.PlayerFlags &= ~MPF_PLAYING;
                return MIDI_BAD_FILE;
            }
            status = t.Status;
            data1 = in.u8("Data1");
            if (hasTwoDataBytes(status))
                data2 = in.u8("Data2");
        } else if (isChannelStatus(status)) {
            in.skip(1, "Status");
            data1 = in.u8("Data1");
            if (hasTwoDataBytes(status))
                data2 = in.u8("Data2");
        } else if (status == 0xF0 || status == 0xF7 || status == 0xFF) {
            in.skip(1, "Status");
            if (status == 0xFF)
                data1 = in.u8("Type");
            if (readVarLen(in, longLength) == 0 || longLength > in.remaining())
                return MIDI_BAD_FILE;
            longData = in.view(longLength, "Data").data();
        } else {
            return MIDI_BAD_FILE;
        }
    } catch (const platform::CursorError&) {
        // Never on the checks above; an event that could run past its track
        // would be a damaged file.
        return MIDI_BAD_FILE;
    }
    const uint32_t left = static_cast<uint32_t>(in.remaining());

    t.TotalTime += delta;
    t.DeltaTime = t.TotalTime - p.BaseTime;
    t.Status = status;
    t.Data1 = data1;
    t.Data2 = data2;
    t.LongData = longData;
    t.LongLength = longLength;
    t.Remaining = left;
    if (status == 0xFF && data1 == 0x2F)
        t.TrackFlags |= MTF_ENDED;
    p.CurrentEvent = &t;
    return MIDI_OK;
}

uint32_t MidiNextEvent(TMidiPlayer& p, uint64_t Limit)
{
    if (!(p.PlayerFlags & MPF_LOADED) || (p.PlayerFlags & MPF_END_OF_SONG))
        return MIDI_FAILED;
    TMidiTrackState* best = nullptr;
    uint32_t bestTime = 0x0FFFFFFF;  // later times are never chosen
    uint64_t bestAbsolute = 0;
    for (TMidiTrackState& t : p.Tracks) {
        if (!(t.TrackFlags & MTF_ACTIVE) || (t.TrackFlags & MTF_ENDED))
            continue;
        uint32_t delta = 0;
        if (MidiReadVarLen(cursor(t), t.Remaining, delta) == 0)
            continue;
        const uint32_t time = t.TotalTime + delta - p.BaseTime;
        if (time < bestTime) {
            best = &t;
            bestTime = time;
            bestAbsolute = uint64_t(t.TotalTime) + delta;
        }
    }
    if (!best) {
        p.PlayerFlags |= MPF_END_OF_SONG;
        return MIDI_FAILED;
    }
    if (bestAbsolute >= Limit)
        return MIDI_NOT_DUE;
    return MidiReadEvent(*best);
}

bool MidiLongChunk(MidiHeader& h, TMidiPendingLong& pending)
{
    const uint32_t space = freeBytes(h);
    if (space < 16)
        return false;
    const uint32_t room = (space - platform::kMidiEventHeaderSize) & ~3u;
    const uint32_t part = std::min(pending.BytesLeft, room);
    putEvent(h, pending.DeltaTime, platform::MEVT_LONGMSG | part);
    uint8_t* to = h.data + h.bytesRecorded;
    uint32_t fromData = part;
    if (pending.PrefixF0 && part > 0) {
        *to++ = 0xF0;
        --fromData;
        pending.PrefixF0 = false;
    }
    if (fromData > 0)
        std::memcpy(to, pending.Data, fromData);
    const uint32_t padded = (part + 3) & ~3u;
    std::memset(h.data + h.bytesRecorded + part, 0, padded - part);
    h.bytesRecorded += padded;
    pending.Data += fromData;
    pending.BytesLeft -= part;
    pending.DeltaTime = 0;  // the parts follow at once
    if (pending.BytesLeft > 0)
        return false;
    pending.Active = false;
    return true;
}

bool MidiFillBuffer(TMidiPlayer& p, MidiHeader& h)
{
    h.bytesRecorded = 0;
    while (freeBytes(h) >= 16) {
        if (p.PendingLong.Active) {
            if (!MidiLongChunk(h, p.PendingLong))
                break;  // the buffer is full; the message goes on in the next
            continue;
        }
        if (MidiNextEvent(p, kMidiNoLimit) != MIDI_OK)
            break;
        const TMidiTrackState& e = *p.CurrentEvent;
        if (e.Status == 0xF0 || e.Status == 0xF7) {
            const bool prefix = e.Status == 0xF0;
            p.PendingLong = { e.DeltaTime, true, e.LongLength + (prefix ? 1 : 0), e.LongData, prefix };
            p.BaseTime += e.DeltaTime;
        } else if (e.Status == 0xFF) {
            // Of the meta events only a well-formed tempo goes out; the time
            // of the others goes into the next event's delta.
            if (e.Data1 == 0x51 && e.LongLength == 3) {
                putEvent(h, e.DeltaTime, platform::MEVT_TEMPO | tempoOf(e));
                p.BaseTime += e.DeltaTime;
            }
        } else {
            putEvent(h, e.DeltaTime, uint32_t(e.Status) | uint32_t(e.Data1) << 8 | uint32_t(e.Data2) << 16);
            p.BaseTime += e.DeltaTime;
        }
    }
    return h.bytesRecorded > 0;
}

void MidiRewind(TMidiPlayer& p)
{
    for (TMidiTrackState& t : p.Tracks) {
        t.TotalTime = 0;
        t.DeltaTime = 0;
        t.Remaining = t.TrackLength;
        t.Status = 0;
        t.TrackFlags &= ~MTF_ENDED;
    }
    p.BaseTime = 0;
    p.PendingLong = {};
    p.CurrentEvent = nullptr;
    p.PlayerFlags &= ~MPF_END_OF_SONG;
}

uint32_t MidiOpen(TMidiPlayer& p)
{
    Guard lock(p.Lock);
    if (!(p.PlayerFlags & MPF_LOADED) || (p.PlayerFlags & MPF_OPEN))
        return MIDI_FAILED;
    p.Stream = MidiStream::open(&MidiCallback);
    if (!p.Stream)
        return MIDI_NO_DEVICE;
    p.PlayerFlags |= MPF_OPEN;
    if (!p.Stream->setTimeDivision(p.TimeDivision)) {
        closeStream(p, lock);
        return MIDI_FAILED;
    }
    for (MidiHeader& h : p.Headers)
        p.Stream->prepareHeader(h);
    refill(p);
    p.PlayerFlags |= MPF_PREPARED;
    return MIDI_OK;
}

uint32_t MidiPlay(TMidiPlayer& p)
{
    Guard lock(p.Lock);
    if (p.PlayerFlags & MPF_PLAYING)
        stopLocked(p);
    if (p.PlayerFlags & MPF_PREPARED) {
        p.PlayerFlags &= ~MPF_PREPARED;
        p.PlayerFlags |= MPF_PLAYING;
        p.Stream->restart();
        return MIDI_OK;
    }
    uint32_t r = seekLocked(p, 0, lock);
    if (r == MIDI_OK)
        r = pauseLocked(p);
    return r;
}

uint32_t MidiPause(TMidiPlayer& p)
{
    Guard lock(p.Lock);
    return pauseLocked(p);
}

uint32_t MidiStop(TMidiPlayer& p)
{
    Guard lock(p.Lock);
    return stopLocked(p);
}

uint32_t MidiClose(TMidiPlayer& p)
{
    Guard lock(p.Lock);
    if (!(p.PlayerFlags & MPF_OPEN) || (p.PlayerFlags & MPF_PLAYING))
        return MIDI_FAILED;
    p.Stream->stop();
    // Buffers that do not come back in time are taken back by closing.
    waitForBuffers(p, lock);
    for (MidiHeader& h : p.Headers)
        p.Stream->unprepareHeader(h);
    closeStream(p, lock);
    return MIDI_OK;
}

uint32_t MidiSeek(TMidiPlayer& p, uint32_t Position)
{
    Guard lock(p.Lock);
    return seekLocked(p, Position, lock);
}

uint32_t MidiSetVolume(TMidiPlayer* Player, uint32_t Percent)
{
    const uint32_t level = std::min<uint32_t>(Percent, 100) * 655;
    const uint32_t volume = level | level << 16;
    if (Player) {
        Guard lock(Player->Lock);
        if (!Player->Stream)
            return MIDI_FAILED;
        Player->Stream->setVolume(volume);
        return MIDI_OK;
    }
    std::unique_ptr<MidiStream> stream = MidiStream::open(nullptr);
    if (!stream)
        return MIDI_NO_DEVICE;
    stream->setVolume(volume);
    return MIDI_OK;
}

uint32_t MidiGetVolume(TMidiPlayer* Player, uint32_t& Percent)
{
    uint32_t volume = 0;
    if (Player) {
        Guard lock(Player->Lock);
        if (!Player->Stream)
            return MIDI_FAILED;
        volume = Player->Stream->volume();
    } else {
        std::unique_ptr<MidiStream> stream = MidiStream::open(nullptr);
        if (!stream)
            return MIDI_NO_DEVICE;
        volume = stream->volume();
    }
    const uint32_t right = volume >> 16;
    const uint32_t left = volume & 0xFFFF;
    Percent = (right != 0 ? right : left) * 101 / 65535;
    return MIDI_OK;
}

void MidiCallback(MidiHeader* Header)
{
    TMidiPlayer& p = *static_cast<TMidiPlayer*>(Header->user);
    Guard lock(p.Lock);
    if ((p.PlayerFlags & MPF_PLAYING) && p.Stream && !(p.PlayerFlags & MPF_END_OF_SONG)
        && MidiFillBuffer(p, *Header) && p.Stream->out(*Header))
        return;
    p.FreeBuffers.push_back(Header);
    if (p.BuffersOut > 0)  // not so while a closing stream hands back buffers already reclaimed
        --p.BuffersOut;
    // The song has ended only when its last buffer has played, not when the
    // first of two buffers comes back while the other still sounds.
    if ((p.PlayerFlags & MPF_END_OF_SONG) && p.BuffersOut == 0)
        p.PlayerFlags &= ~MPF_PLAYING;
    p.BufferReturned.notify_all();
}

uint32_t PlayMidi(const uint8_t* Data, uint32_t Size, uint32_t Seek, std::unique_ptr<TMidiPlayer>& Slot)
{
    if (Slot) {
        MidiStop(*Slot);
        MidiClose(*Slot);
        MidiUnload(*Slot);
        Slot.reset();
    }
    if (!Data)
        return MIDI_OK;
    Slot = MidiCreatePlayer(2, 8192);
    if (!Slot)
        return MIDI_NO_MEMORY;
    // The slot outlives whoever handed the bytes in (a cassette player's
    // object list may go while its music is only held).
    Slot->OwnImage.assign(Data, Data + Size);
    Slot->Image = Slot->OwnImage.data();
    Slot->ImageSize = Size;
    uint32_t r = MidiLoad(*Slot);
    if (r != MIDI_OK)
        return r;
    r = MidiOpen(*Slot);
    if (r == MIDI_OK) {
        if (Seek != 0) {
            r = MidiSeek(*Slot, Seek);
            if (r == MIDI_OK)
                r = MidiPause(*Slot);
        } else {
            r = MidiPlay(*Slot);
        }
    }
    if (r != MIDI_OK)
        MidiUnload(*Slot);
    return r;
}

}

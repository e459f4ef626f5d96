#pragma once
// The MIDI file player: plays a Standard MIDI File held in memory through a
// MIDI stream. The tracks are merged into one time-ordered stream of events
// that fills a small pool of stream buffers; the stream's buffer-done
// callback refills them on the stream's thread. A player can pause and
// resume, stop, and seek with tempo, programs and controllers rebuilt.
//
// Every operation returns one of the result codes below and refuses to act
// in the wrong state. The player's state is shared with the stream's thread
// under the player's Lock: the public operations take it themselves, the
// parsing and filling steps expect their caller to hold it (or no stream to
// be open).

#include "platform/midi/MidiStream.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

inline constexpr uint32_t MIDI_FAILED = 0;  // wrong state, or the stream refused
inline constexpr uint32_t MIDI_OK = 1;
inline constexpr uint32_t MIDI_BAD_FILE = 2;
inline constexpr uint32_t MIDI_NO_MEMORY = 4;
inline constexpr uint32_t MIDI_NO_DEVICE = 16;
inline constexpr uint32_t MIDI_BUFFER_TOO_SMALL = 32;
inline constexpr uint32_t MIDI_NOT_DUE = 64;  // MidiNextEvent: the next event lies at or after the limit

// PlayerFlags
inline constexpr uint32_t MPF_END_OF_SONG = 0x02;
inline constexpr uint32_t MPF_PLAYING = 0x04;
inline constexpr uint32_t MPF_PAUSED = 0x08;
inline constexpr uint32_t MPF_LOADED = 0x10;
inline constexpr uint32_t MPF_OPEN = 0x20;
inline constexpr uint32_t MPF_PREPARED = 0x40;  // buffers queued by MidiOpen, stream not yet started

// TrackFlags
inline constexpr uint32_t MTF_ENDED = 0x01;
inline constexpr uint32_t MTF_ACTIVE = 0x04;

struct TMidiPlayer;

struct TMidiTrackState {
    const uint8_t* TrackData = nullptr;  // first byte after the MTrk chunk header
    uint32_t TrackLength = 0;
    uint32_t Remaining = 0;
    uint32_t DeltaTime = 0;  // current event's time relative to the player's BaseTime
    uint8_t Status = 0;      // current event's status, also the running status
    uint8_t Data1 = 0;       // for a meta event its type
    uint8_t Data2 = 0;
    const uint8_t* LongData = nullptr;  // meta or system-exclusive data
    uint32_t LongLength = 0;
    uint32_t TotalTime = 0;  // absolute ticks of the current event
    uint32_t TrackFlags = 0;
    TMidiPlayer* Owner = nullptr;
};

// A system-exclusive message being copied into buffers.
struct TMidiPendingLong {
    uint32_t DeltaTime = 0;
    bool Active = false;
    uint32_t BytesLeft = 0;
    const uint8_t* Data = nullptr;
    bool PrefixF0 = false;  // the file does not store the 0xF0 that begins it
};

struct TMidiPlayer {
    TMidiPlayer(uint16_t bufferCount, uint16_t bufferSize);
    // Closes a stream still open (without waiting for its buffers).
    ~TMidiPlayer();
    TMidiPlayer(const TMidiPlayer&) = delete;
    TMidiPlayer& operator=(const TMidiPlayer&) = delete;

    // The file being played: PlayMidi's own copy (OwnImage), or bytes that
    // a caller of MidiLoad keeps alive for as long as the player lives.
    const uint8_t* Image = nullptr;
    std::vector<uint8_t> OwnImage;
    uint32_t ImageSize = 0;
    std::vector<TMidiTrackState> Tracks;
    uint16_t NumTracks = 0;
    uint16_t TimeDivision = 0;
    TMidiTrackState* CurrentEvent = nullptr;
    TMidiPendingLong PendingLong;
    uint32_t BaseTime = 0;  // absolute ticks of the last event put into a buffer
    uint32_t PlayerFlags = 0;
    std::unique_ptr<platform::MidiStream> Stream;
    std::vector<platform::MidiHeader*> FreeBuffers;
    uint16_t BuffersOut = 0;
    uint16_t BufferCount = 0;
    uint16_t BufferSize = 0;
    std::vector<platform::MidiHeader> Headers;
    std::vector<uint8_t> BufferMemory;

    std::mutex Lock;
    std::condition_variable BufferReturned;
};

// The standard variable-length quantity (at most 4 bytes, and no more than
// count); returns the bytes used, or 0 when they do not end the quantity.
int MidiReadVarLen(const uint8_t* bytes, uint32_t count, uint32_t& value);

std::unique_ptr<TMidiPlayer> MidiCreatePlayer(uint16_t BufferCount, uint16_t BufferSize);
uint32_t MidiLoad(TMidiPlayer& Player);
uint32_t MidiUnload(TMidiPlayer& Player);
uint32_t MidiOpen(TMidiPlayer& Player);
uint32_t MidiPlay(TMidiPlayer& Player);
// Pauses a playing player, or resumes a paused one.
uint32_t MidiPause(TMidiPlayer& Player);
uint32_t MidiStop(TMidiPlayer& Player);
uint32_t MidiClose(TMidiPlayer& Player);
// Leaves the player playing but paused at Position (ticks).
uint32_t MidiSeek(TMidiPlayer& Player, uint32_t Position);
// The device volume in percent; without a player a stream is opened for the call.
uint32_t MidiSetVolume(TMidiPlayer* Player, uint32_t Percent);
uint32_t MidiGetVolume(TMidiPlayer* Player, uint32_t& Percent);
// The stream's buffer-done callback; the header's user value is the player.
void MidiCallback(platform::MidiHeader* Header);

// Steps the caller runs under the player's Lock.
uint32_t MidiReadEvent(TMidiTrackState& Track);
inline constexpr uint64_t kMidiNoLimit = UINT64_MAX;
uint32_t MidiNextEvent(TMidiPlayer& Player, uint64_t Limit);
bool MidiFillBuffer(TMidiPlayer& Player, platform::MidiHeader& Buffer);
// Returns whether the pending message is finished.
bool MidiLongChunk(platform::MidiHeader& Buffer, TMidiPendingLong& Pending);
void MidiRewind(TMidiPlayer& Player);

// Data nullptr: stops, closes and frees the player in Slot. Otherwise
// replaces it with a new player for Data (not owned: it must stay valid
// until the next call) and starts it, at Seek ticks when Seek is not 0. A
// player that failed stays in Slot until the next call.
uint32_t PlayMidi(const uint8_t* Data, uint32_t Size, uint32_t Seek, std::unique_ptr<TMidiPlayer>& Slot);

}

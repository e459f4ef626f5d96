#pragma once
// Media objects and frame events as a cassette stores them, and the playing
// of wave and MIDI objects.
//
// A frame event is a command string whose first character is its command:
// text commands "!#$%?@" carry their text, object commands "IMPSTVW" name a
// media object (stored as its cassette-wide index and 8 parameter
// characters), and every other command ("*" for an empty frame) is bare.

#include "engine/core/media/Sound.h"
#include "platform/stream/ByteCursor.h"
#include "platform/stream/Endian.h"
#include "platform/stream/Stream.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

using platform::Stream;

// Longest text a text command stores.
inline constexpr uint32_t kMaxEventText = 4096;

using TEventParams = std::array<char, 8>;

// A media object: the bytes of a file an event named, read from its stored
// form, the TZoObjRecord (little-endian): uint8 Kind, uint32 Size, then Size
// bytes.
class TZoObj {
public:
    // Reads one stored object at the stream's position; Number is its
    // cassette-wide index, which the player's list position already gives.
    // Raises ReadFailure on a short or damaged record, before allocating
    // anything for a Size beyond the bytes that remain.
    TZoObj(Stream* stream, int32_t Number);
    TZoObj(platform::ByteCursor& in, int32_t Number);

    char Kind = 0;  // the command letter of the event that named the file
    uint32_t Size = 0;
    std::vector<uint8_t> Data;  // Size bytes and one spare zero byte
};

// A player's objects, indexed as the cassette numbers them.
using TZoObjList = std::vector<std::unique_ptr<TZoObj>>;

// Appends the TZoObjRecord of a media object.
void WriteZoObj(Stream* stream, char Kind, const uint8_t* data, uint32_t size);

// The process's one MIDI player: starting new music closes the old. Every
// cassette player plays its music objects through it, from whatever thread
// it steps on; its own lock keeps two players that step at once apart.
class TMusicSlot {
public:
    TMusicSlot() = default;
    TMusicSlot(const TMusicSlot&) = delete;
    TMusicSlot& operator=(const TMusicSlot&) = delete;

    // Closes the music there is and starts Data (copied) in its place.
    void Start(const uint8_t* Data, uint32_t Size);
    // Lets the music play or holds it; without music only forgets a hold.
    void SetPlaying(bool Play);
    // Holds the music, closes its player and stays held.
    void Stop();
    // A MIDI player is in the slot.
    bool HasMusic() const;
    // The music is held (SetPlaying(false) or Stop).
    bool Paused() const;
    // Runs f with the slot's MIDI player (nullptr for none) under the
    // slot's lock.
    void WithPlayer(const std::function<void(TMidiPlayer*)>& f) const;

private:
    void setPlayingLocked(bool Play);

    mutable std::mutex m_lock;
    std::unique_ptr<TMidiPlayer> m_player;
    bool m_paused = false;
};

// The process's music slot.
TMusicSlot& MusicSlot();

// Cuts "###" and what follows off Text (unless Text begins with it) and
// returns up to 8 of the characters behind it in Params, padded with blanks.
void SplitEventParams(std::string& Text, TEventParams& Params);

// The stored frame event, the TFrameEventRecord (little-endian): uint8
// Command, then for a text command uint32 TextLength (at most 4096) and the
// text, for an object command int32 ObjectIndex (-1 for none) and 8 parameter
// bytes, for any other command nothing.
//
// Appends the stored frame event for Text to out (nothing for an empty
// Text); ObjectIndex is used by object commands. A text beyond kMaxEventText
// characters is cut to that length.
void WriteFrameEvent(platform::ByteWriter& out, const std::string& Text, int32_t ObjectIndex);

// Reads one stored frame event, plays its object when allowed and returns in
// Text what a player shows: the command and text of a text command, the
// command alone for a bare command or an object the list lacks, and empty
// for an object event that names an object of the list. Raises ReadFailure
// on a short or damaged record.
void ReadFrameEvent(Stream* stream, const TZoObjList& Objects, bool PlaySound, bool PlayMusic, std::string& Text);
void ReadFrameEvent(platform::ByteCursor& in, const TZoObjList& Objects, bool PlaySound, bool PlayMusic, std::string& Text);

// Plays a "W" object's wave image (every other kind does nothing):
// asynchronously unless Params[0] is 'S', looping when Params[1] is 'L'
// (and played asynchronously).
void PlayWaveObject(char Kind, const uint8_t* Data, uint32_t Size, const TEventParams& Params);

// Lets the process's music play or holds it (MusicSlot().SetPlaying).
void SetMusicPlaying(bool Play);
// Ends the process's music and leaves it held (MusicSlot().Stop).
void StopMusic();

}

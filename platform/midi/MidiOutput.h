#pragma once
// What a MIDI stream plays into: the synthesizer heard through the sound
// device, or a recording for tests. The process has one default output.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// When an event was due: microseconds and ticks since the stream was started
// or last stopped (time spent paused not counted).
struct MidiTime {
    int64_t microseconds = 0;
    uint64_t tick = 0;
};

class MidiOutput {
public:
    virtual ~MidiOutput() = default;
    // A channel or system message of 1 to 3 bytes.
    virtual void sendShort(const MidiTime& when, const uint8_t* bytes, size_t size) = 0;
    // A part of a system-exclusive message as the stream carried it (the
    // first part begins with 0xF0; parts follow one another until 0xF7).
    virtual void sendLong(const MidiTime& when, const uint8_t* bytes, size_t size) = 0;
    // Ends every sounding note (the stream was paused, stopped or closed).
    virtual void silence() = 0;
    // Left volume in the low word, right in the high word, 0xFFFF full.
    virtual void setVolume(uint32_t volume) = 0;
    virtual uint32_t volume() const = 0;
};

// The output new streams play into: an installed one, else the FluidSynth
// synthesizer on the shared sound device with the soundfont of the setting
// SoundFont, made on first use. nullptr when there is none (sound is off or
// the soundfont cannot be loaded).
std::shared_ptr<MidiOutput> defaultMidiOutput();
// Installs the default output (tests install a recording); nullptr goes back
// to the synthesizer. Streams already open keep theirs.
void setDefaultMidiOutput(std::shared_ptr<MidiOutput> output);

}

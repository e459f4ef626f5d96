#pragma once
// A MIDI output that keeps what it is sent, for tests and for checking what
// a player produces without a synthesizer.

#include "platform/midi/MidiOutput.h"

#include <mutex>
#include <vector>

namespace platform {

class RecordingMidiOutput : public MidiOutput {
public:
    struct Event {
        MidiTime when;
        std::vector<uint8_t> bytes;
        bool isLong = false;
    };

    void sendShort(const MidiTime& when, const uint8_t* bytes, size_t size) override;
    void sendLong(const MidiTime& when, const uint8_t* bytes, size_t size) override;
    void silence() override;
    void setVolume(uint32_t volume) override;
    uint32_t volume() const override;

    std::vector<Event> events() const;
    int silenceCount() const;
    void clear();

private:
    mutable std::mutex m_mutex;  // the stream's thread records while a test reads
    std::vector<Event> m_events;
    int m_silences = 0;
    uint32_t m_volume = 0xFFFFFFFF;
};

}

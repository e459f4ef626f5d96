#pragma once
// The MIDI synthesizer: FluidSynth with one soundfont, rendered into a sound
// device's mix.

#include "platform/midi/MidiOutput.h"
#include "platform/sound/SoundDevice.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

class MidiDeviceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FluidSynthOutput : public MidiOutput, public AudioSource {
public:
    // Loads the soundfont and starts rendering on the device (not owned; it
    // must outlive this output unless it is closed first). Throws
    // MidiDeviceError when the synthesizer or the soundfont fails.
    FluidSynthOutput(SoundDevice& device, const std::string& soundFont);
    ~FluidSynthOutput() override;

    void sendShort(const MidiTime& when, const uint8_t* bytes, size_t size) override;
    void sendLong(const MidiTime& when, const uint8_t* bytes, size_t size) override;
    void silence() override;
    void setVolume(uint32_t volume) override;
    uint32_t volume() const override;

    void render(int16_t* stereo, int frames) noexcept override;

private:
    // FluidSynth's settings and synthesizer; its types stay in the source.
    struct Synth;
    std::unique_ptr<Synth> m_fluid;

    std::mutex m_sysexMutex;  // streams on several threads may send parts
    std::vector<uint8_t> m_sysex;
    bool m_inSysex = false;
    std::atomic<uint32_t> m_volume { 0xFFFFFFFF };
};

}

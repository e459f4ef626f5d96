#include "platform/midi/FluidSynthOutput.h"

#include <fluidsynth.h>

namespace platform {

namespace {

constexpr double kFullGain = 0.5;
// A system-exclusive message longer than this is dropped, not collected.
constexpr size_t kLongestSysex = 65536;

double gainFor(uint32_t volume)
{
    const double left = volume & 0xFFFF;
    const double right = volume >> 16;
    return kFullGain * (left + right) / (2.0 * 0xFFFF);
}

}

struct FluidSynthOutput::Synth {
    struct SettingsDeleter {
        void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
    };
    struct SynthDeleter {
        void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
    };
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings;
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth;  // goes before its settings
};

FluidSynthOutput::FluidSynthOutput(SoundDevice& device, const std::string& soundFont)
    : m_fluid(std::make_unique<Synth>())
{
    if (!device.isOpen())
        throw MidiDeviceError("No sound device for the MIDI synthesizer");
    m_fluid->settings.reset(new_fluid_settings());
    if (!m_fluid->settings)
        throw MidiDeviceError("The MIDI synthesizer cannot be set up");
    fluid_settings_setnum(m_fluid->settings.get(), "synth.sample-rate", device.spec().rate);
    fluid_settings_setnum(m_fluid->settings.get(), "synth.gain", kFullGain);
    m_fluid->synth.reset(new_fluid_synth(m_fluid->settings.get()));
    if (!m_fluid->synth)
        throw MidiDeviceError("The MIDI synthesizer cannot be set up");
    if (fluid_synth_sfload(m_fluid->synth.get(), soundFont.c_str(), 1) == FLUID_FAILED)
        throw MidiDeviceError("Soundfont cannot be loaded: " + soundFont);
    device.attach(this);
}

FluidSynthOutput::~FluidSynthOutput() { detachFromDevice(); }

void FluidSynthOutput::sendShort(const MidiTime&, const uint8_t* bytes, size_t size)
{
    fluid_synth_t* synth = m_fluid->synth.get();
    const int status = bytes[0];
    const int channel = status & 0x0F;
    const int data1 = size > 1 ? bytes[1] & 0x7F : 0;
    const int data2 = size > 2 ? bytes[2] & 0x7F : 0;
    switch (status & 0xF0) {
    case 0x80:
        fluid_synth_noteoff(synth, channel, data1);
        break;
    case 0x90:
        if (data2 == 0)
            fluid_synth_noteoff(synth, channel, data1);
        else
            fluid_synth_noteon(synth, channel, data1, data2);
        break;
    case 0xA0:
        fluid_synth_key_pressure(synth, channel, data1, data2);
        break;
    case 0xB0:
        fluid_synth_cc(synth, channel, data1, data2);
        break;
    case 0xC0:
        fluid_synth_program_change(synth, channel, data1);
        break;
    case 0xD0:
        fluid_synth_channel_pressure(synth, channel, data1);
        break;
    case 0xE0:
        fluid_synth_pitch_bend(synth, channel, data1 | (data2 << 7));
        break;
    default:
        if (status == 0xFF)
            fluid_synth_system_reset(synth);
        break;
    }
}

void FluidSynthOutput::sendLong(const MidiTime&, const uint8_t* bytes, size_t size)
{
    // The synthesizer takes whole messages; parts are collected up to 0xF7.
    std::lock_guard<std::mutex> lock(m_sysexMutex);
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = bytes[i];
        if (b == 0xF0) {
            m_sysex.clear();
            m_inSysex = true;
        } else if (b == 0xF7) {
            if (m_inSysex && !m_sysex.empty())
                fluid_synth_sysex(m_fluid->synth.get(), reinterpret_cast<const char*>(m_sysex.data()), static_cast<int>(m_sysex.size()), nullptr,
                                  nullptr, nullptr, 0);
            m_sysex.clear();
            m_inSysex = false;
        } else if (m_inSysex) {
            if (m_sysex.size() < kLongestSysex) {
                m_sysex.push_back(b);
            } else {
                m_sysex.clear();
                m_inSysex = false;
            }
        }
    }
}

void FluidSynthOutput::silence() { fluid_synth_all_sounds_off(m_fluid->synth.get(), -1); }

void FluidSynthOutput::setVolume(uint32_t volume)
{
    m_volume = volume;
    fluid_synth_set_gain(m_fluid->synth.get(), static_cast<float>(gainFor(volume)));
}

uint32_t FluidSynthOutput::volume() const { return m_volume; }

void FluidSynthOutput::render(int16_t* stereo, int frames) noexcept
{
    fluid_synth_write_s16(m_fluid->synth.get(), frames, stereo, 0, 2, stereo, 1, 2);
}

}

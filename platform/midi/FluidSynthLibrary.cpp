// The FluidSynth functions the MIDI synthesizer calls, defined here in place
// of linking FluidSynth: the first call opens the library
// (platform/library/LazyLibrary.h) and each call is passed on, so that
// FluidSynth and the sound libraries it brings load only when music first
// plays. Without the library no settings or synthesizer can be made, and
// the other calls fail as FluidSynth's own do.

#include "platform/library/LazyLibrary.h"

#include <fluidsynth.h>

static_assert(FLUIDSYNTH_VERSION_MAJOR == 2 && FLUIDSYNTH_VERSION_MINOR >= 2,
              "FluidSynth 2.2 and later is libfluidsynth.so.3");

namespace {

#define ZOTA_FLUID_FUNCTIONS(X)                                                                                   \
    X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setnum) X(new_fluid_synth)                   \
    X(delete_fluid_synth) X(fluid_synth_sfload) X(fluid_synth_noteon) X(fluid_synth_noteoff)                     \
    X(fluid_synth_key_pressure) X(fluid_synth_cc) X(fluid_synth_program_change) X(fluid_synth_channel_pressure)  \
    X(fluid_synth_pitch_bend) X(fluid_synth_system_reset) X(fluid_synth_sysex) X(fluid_synth_all_sounds_off)     \
    X(fluid_synth_set_gain) X(fluid_synth_write_s16)

struct Fluid {
    Fluid()
    {
#define ZOTA_FLUID_FIND(name) library.find(name, #name);
        ZOTA_FLUID_FUNCTIONS(ZOTA_FLUID_FIND)
#undef ZOTA_FLUID_FIND
    }
    bool ok() const { return library.loaded(); }

    platform::LazyLibrary library { "libfluidsynth.so.3" };
#define ZOTA_FLUID_MEMBER(name) decltype(&::name) name = nullptr;
    ZOTA_FLUID_FUNCTIONS(ZOTA_FLUID_MEMBER)
#undef ZOTA_FLUID_MEMBER
};

const Fluid& fluid()
{
    static const Fluid loaded;
    return loaded;
}

}

fluid_settings_t* new_fluid_settings()
{
    const Fluid& f = fluid();
    return f.ok() ? f.new_fluid_settings() : nullptr;
}

void delete_fluid_settings(fluid_settings_t* settings)
{
    if (const Fluid& f = fluid(); f.ok())
        f.delete_fluid_settings(settings);
}

int fluid_settings_setnum(fluid_settings_t* settings, const char* name, double val)
{
    const Fluid& f = fluid();
    return f.ok() ? f.fluid_settings_setnum(settings, name, val) : FLUID_FAILED;
}

fluid_synth_t* new_fluid_synth(fluid_settings_t* settings)
{
    const Fluid& f = fluid();
    return f.ok() ? f.new_fluid_synth(settings) : nullptr;
}

void delete_fluid_synth(fluid_synth_t* synth)
{
    if (const Fluid& f = fluid(); f.ok())
        f.delete_fluid_synth(synth);
}

int fluid_synth_sfload(fluid_synth_t* synth, const char* filename, int reset_presets)
{
    const Fluid& f = fluid();
    return f.ok() ? f.fluid_synth_sfload(synth, filename, reset_presets) : FLUID_FAILED;
}

int fluid_synth_noteon(fluid_synth_t* synth, int chan, int key, int vel)
{
    const Fluid& f = fluid();
    return f.ok() ? f.fluid_synth_noteon(synth, chan, key, vel) : FLUID_FAILED;
}

int fluid_synth_noteoff(fluid_synth_t* synth, int chan, int key)
{
    const Fluid& f = fluid();
    return f.ok() ? f.fluid_synth_noteoff(synth, chan, key) : FLUID_FAILED;
}

int fluid_synth_key_pressure(fluid_synth_t* synth, int chan, int key, int val)
{
    const Fluid& f = fluid();
    return f.ok() ? f.fluid_synth_key_pressure(synth, chan, key, val) : FLUID_FAILED;
}

int fluid_synth_cc(fluid_synth_t* synth, int chan, int ctrl, int val)
{
    const Fluid& f = fluid();
    return f.ok() ? f.fluid_synth_cc(synth, chan, ctrl, val) : FLUID_FAILED;
}

int fluid_synth_program_change(fluid_synth_t* synth, int chan, int program)
{
    const Fluid& f = fluid();
    return f.ok() ? f.fluid_synth_program_change(synth, chan, program) : FLUID_FAILED;
}

int fluid_synth_channel_pressure(fluid_synth_t* synth, int chan, int val)
{
    const Fluid& f = fluid();
    return f.ok() ? f.fluid_synth_channel_pressure(synth, chan, val) : FLUID_FAILED;
}

int fluid_synth_pitch_bend(fluid_synth_t* synth, int chan, int val)
{
    const Fluid& f = fluid();
    return f.ok() ? f.fluid_synth_pitch_bend(synth, chan, val) : FLUID_FAILED;
}

int fluid_synth_system_reset(fluid_synth_t* synth)
{
    const Fluid& f = fluid();
    return f.ok() ? f.fluid_synth_system_reset(synth) : FLUID_FAILED;
}

int fluid_synth_sysex(fluid_synth_t* synth, const char* data, int len, char* response, int* response_len, int* handled,
                      int dryrun)
{
    const Fluid& f = fluid();
    return f.ok() ? f.fluid_synth_sysex(synth, data, len, response, response_len, handled, dryrun) : FLUID_FAILED;
}

int fluid_synth_all_sounds_off(fluid_synth_t* synth, int chan)
{
    const Fluid& f = fluid();
    return f.ok() ? f.fluid_synth_all_sounds_off(synth, chan) : FLUID_FAILED;
}

void fluid_synth_set_gain(fluid_synth_t* synth, float gain)
{
    if (const Fluid& f = fluid(); f.ok())
        f.fluid_synth_set_gain(synth, gain);
}

int fluid_synth_write_s16(fluid_synth_t* synth, int len, void* lout, int loff, int lincr, void* rout, int roff, int rincr)
{
    const Fluid& f = fluid();
    return f.ok() ? f.fluid_synth_write_s16(synth, len, lout, loff, lincr, rout, roff, rincr) : FLUID_FAILED;
}

// The SDL functions the sound output calls, defined here in place of linking
// SDL: the first call opens SDL (platform/library/LazyLibrary.h) and each
// call is passed on, so that nothing of SDL's audio and video stack loads
// before a program first opens its sound device. Without SDL each gives
// SDL's own answer for a failure, and SDL_GetError says why.

#include "platform/library/LazyLibrary.h"

#include <SDL.h>

static_assert(SDL_MAJOR_VERSION == 2, "every SDL 2 is libSDL2-2.0.so.0");

namespace {

#define ZOTA_SDL_FUNCTIONS(X)                                                                              \
    X(SetHint) X(InitSubSystem) X(QuitSubSystem) X(GetError) X(OpenAudioDevice) X(CloseAudioDevice)       \
    X(PauseAudioDevice) X(NewAudioStream) X(FreeAudioStream) X(AudioStreamPut) X(AudioStreamGet)          \
    X(AudioStreamFlush) X(AudioStreamAvailable)

struct Sdl {
    Sdl()
    {
#define ZOTA_SDL_FIND(name) library.find(name, "SDL_" #name);
        ZOTA_SDL_FUNCTIONS(ZOTA_SDL_FIND)
#undef ZOTA_SDL_FIND
    }
    bool ok() const { return library.loaded(); }

    platform::LazyLibrary library { "libSDL2-2.0.so.0" };
#define ZOTA_SDL_MEMBER(name) decltype(&::SDL_##name) name = nullptr;
    ZOTA_SDL_FUNCTIONS(ZOTA_SDL_MEMBER)
#undef ZOTA_SDL_MEMBER
};

const Sdl& sdl()
{
    static const Sdl loaded;
    return loaded;
}

}

SDL_bool SDL_SetHint(const char* name, const char* value)
{
    const Sdl& s = sdl();
    return s.ok() ? s.SetHint(name, value) : SDL_FALSE;
}

int SDL_InitSubSystem(Uint32 flags)
{
    const Sdl& s = sdl();
    return s.ok() ? s.InitSubSystem(flags) : -1;
}

void SDL_QuitSubSystem(Uint32 flags)
{
    if (const Sdl& s = sdl(); s.ok())
        s.QuitSubSystem(flags);
}

const char* SDL_GetError()
{
    const Sdl& s = sdl();
    return s.ok() ? s.GetError() : s.library.error().c_str();
}

SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                                      int allowed_changes)
{
    const Sdl& s = sdl();
    return s.ok() ? s.OpenAudioDevice(device, iscapture, desired, obtained, allowed_changes) : 0;
}

void SDL_CloseAudioDevice(SDL_AudioDeviceID dev)
{
    if (const Sdl& s = sdl(); s.ok())
        s.CloseAudioDevice(dev);
}

void SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pause_on)
{
    if (const Sdl& s = sdl(); s.ok())
        s.PauseAudioDevice(dev, pause_on);
}

SDL_AudioStream* SDL_NewAudioStream(const SDL_AudioFormat src_format, const Uint8 src_channels, const int src_rate,
                                    const SDL_AudioFormat dst_format, const Uint8 dst_channels, const int dst_rate)
{
    const Sdl& s = sdl();
    return s.ok() ? s.NewAudioStream(src_format, src_channels, src_rate, dst_format, dst_channels, dst_rate) : nullptr;
}

void SDL_FreeAudioStream(SDL_AudioStream* stream)
{
    if (const Sdl& s = sdl(); s.ok())
        s.FreeAudioStream(stream);
}

int SDL_AudioStreamPut(SDL_AudioStream* stream, const void* buf, int len)
{
    const Sdl& s = sdl();
    return s.ok() ? s.AudioStreamPut(stream, buf, len) : -1;
}

int SDL_AudioStreamGet(SDL_AudioStream* stream, void* buf, int len)
{
    const Sdl& s = sdl();
    return s.ok() ? s.AudioStreamGet(stream, buf, len) : -1;
}

int SDL_AudioStreamFlush(SDL_AudioStream* stream)
{
    const Sdl& s = sdl();
    return s.ok() ? s.AudioStreamFlush(stream) : -1;
}

int SDL_AudioStreamAvailable(SDL_AudioStream* stream)
{
    const Sdl& s = sdl();
    return s.ok() ? s.AudioStreamAvailable(stream) : 0;
}

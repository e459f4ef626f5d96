#include "platform/sound/SoundDevice.h"

#include "platform/sound/Wave.h"

#include <QtGlobal>
#include <SDL.h>

#include <algorithm>
#include <climits>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>

namespace platform {

namespace {

// Guards the links between sources and devices (taken before a device's own lock).
std::mutex& attachmentMutex()
{
    static std::mutex m;
    return m;
}

// Converts the wave's samples to the device format; throws WaveError when
// SDL cannot.
std::vector<int16_t> convertWave(const WaveData& wave, const AudioSpec& spec)
{
    // SDL converts in buffers counted in int.
    const double frames = static_cast<double>(wave.size) / wave.format.blockAlign();
    const double converted = frames * spec.rate / wave.format.sampleRate * spec.channels * sizeof(int16_t);
    if (converted > INT_MAX / 4)
        throw WaveError("WAVE file is too long to play");
    const SDL_AudioFormat from = wave.format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    SDL_AudioStream* stream = SDL_NewAudioStream(from, static_cast<Uint8>(wave.format.channels), static_cast<int>(wave.format.sampleRate),
                                                 AUDIO_S16SYS, static_cast<Uint8>(spec.channels), spec.rate);
    if (!stream)
        throw WaveError(SDL_GetError());
    std::vector<int16_t> out;
    const bool done = SDL_AudioStreamPut(stream, wave.samples, static_cast<int>(wave.size)) == 0 && SDL_AudioStreamFlush(stream) == 0;
    if (done) {
        out.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(int16_t));
        const int got = SDL_AudioStreamGet(stream, out.data(), static_cast<int>(out.size() * sizeof(int16_t)));
        out.resize(got > 0 ? static_cast<size_t>(got) / sizeof(int16_t) : 0);
    }
    SDL_FreeAudioStream(stream);
    if (!done)
        throw WaveError(SDL_GetError());
    return out;
}

// How long a synchronous play waits for a device that takes no samples at all.
constexpr std::chrono::seconds kStalledDevice { 5 };

int16_t saturate(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

}

AudioSource::~AudioSource() { detachFromDevice(); }

bool AudioSource::attached() const
{
    std::lock_guard<std::mutex> lock(attachmentMutex());
    return m_device != nullptr;
}

void AudioSource::detachFromDevice()
{
    std::lock_guard<std::mutex> lock(attachmentMutex());
    if (m_device)
        m_device->detach(this);
    m_device = nullptr;
}

SoundDevice::SoundDevice(AudioSpec wanted)
    : m_spec(wanted)
{
    m_spec.channels = std::clamp(m_spec.channels, 1, 2);
    // SDL would otherwise turn SIGINT and SIGTERM into quit events that no
    // one reads, and the programs could no longer be ended by a signal.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        m_error = SDL_GetError();
        return;
    }
    m_sdlStarted = true;
    SDL_AudioSpec want {};
    want.freq = m_spec.rate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(m_spec.channels);
    want.samples = 512;
    want.callback = &SoundDevice::audioCallback;
    want.userdata = this;
    SDL_AudioSpec have {};
    // No format changes allowed: SDL converts to what the hardware takes.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_device == 0) {
        m_error = SDL_GetError();
        return;
    }
    m_scratch.resize(static_cast<size_t>(have.samples) * 2);
}

SoundDevice::~SoundDevice()
{
    if (m_device)
        SDL_CloseAudioDevice(m_device);  // waits for the audio thread
    {
        std::lock_guard<std::mutex> lock(attachmentMutex());
        if (m_source)
            m_source->m_device = nullptr;
    }
    if (m_sdlStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SoundDevice::audioCallback(void* user, uint8_t* stream, int length)
{
    auto* self = static_cast<SoundDevice*>(user);
    std::memset(stream, 0, static_cast<size_t>(length));
    self->mix(reinterpret_cast<int16_t*>(stream), length / (2 * self->m_spec.channels));
}

void SoundDevice::mix(int16_t* out, int frames) noexcept
{
    const size_t channels = static_cast<size_t>(m_spec.channels);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_voiceActive) {
        size_t want = static_cast<size_t>(frames) * channels;
        int16_t* to = out;
        while (want > 0 && m_voiceActive) {
            const size_t n = std::min(want, m_voice.size() - m_voicePos);
            std::memcpy(to, m_voice.data() + m_voicePos, n * sizeof(int16_t));
            to += n;
            want -= n;
            m_voicePos += n;
            if (m_voicePos >= m_voice.size()) {
                if (m_voiceLoops) {
                    m_voicePos = 0;
                } else {
                    m_voiceActive = false;
                    m_voiceEnded.notify_all();
                }
            }
        }
    }
    if (!m_source)
        return;
    const int chunk = static_cast<int>(m_scratch.size() / 2);
    for (int done = 0; done < frames && chunk > 0; done += chunk) {
        const int n = std::min(chunk, frames - done);
        std::fill(m_scratch.begin(), m_scratch.begin() + 2 * n, int16_t(0));
        m_source->render(m_scratch.data(), n);
        int16_t* to = out + static_cast<size_t>(done) * channels;
        for (int i = 0; i < n; ++i) {
            const int32_t left = m_scratch[2 * i];
            const int32_t right = m_scratch[2 * i + 1];
            if (channels == 2) {
                to[2 * i] = saturate(to[2 * i] + left);
                to[2 * i + 1] = saturate(to[2 * i + 1] + right);
            } else {
                to[i] = saturate(to[i] + (left + right) / 2);
            }
        }
    }
}

bool SoundDevice::play(const uint8_t* image, size_t size, unsigned flags)
{
    if (!image) {
        stop();
        return true;
    }
    if (!m_device)
        return false;
    std::vector<int16_t> samples;
    try {
        samples = convertWave(parseWave(image, size), m_spec);
    } catch (const WaveError& e) {
        qWarning("Sound not played: %s", e.what());
        return false;
    } catch (const std::bad_alloc&) {
        qWarning("Sound not played: out of memory");
        return false;
    }
    const bool async = (flags & SND_ASYNC) != 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_voice = std::move(samples);
    m_voicePos = 0;
    // Looping waits for a stop, which a synchronous caller can never give.
    m_voiceLoops = async && (flags & SND_LOOP) != 0;
    m_voiceActive = !m_voice.empty();
    const uint64_t number = ++m_voiceNumber;
    m_voiceEnded.notify_all();
    lock.unlock();
    start();
    if (!async) {
        lock.lock();
        // A device may consume the voice slower than real time (a busy
        // machine, a file driver), so the wait lasts as long as it moves on;
        // it gives up only on a device that has stalled.
        const auto over = [&] { return !m_voiceActive || m_voiceNumber != number; };
        for (size_t at = m_voicePos; !m_voiceEnded.wait_for(lock, kStalledDevice, over); at = m_voicePos) {
            if (m_voicePos == at)
                break;
        }
    }
    return true;
}

void SoundDevice::stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_voiceActive = false;
    m_voice.clear();
    m_voicePos = 0;
    m_voiceEnded.notify_all();
}

bool SoundDevice::isPlaying() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_voiceActive;
}

void SoundDevice::attach(AudioSource* source)
{
    std::lock_guard<std::mutex> links(attachmentMutex());
    if (source && source->m_device && source->m_device != this)
        source->m_device->detach(source);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_source && m_source != source)
            m_source->m_device = nullptr;
        m_source = source;
        if (source)
            source->m_device = this;
    }
    if (source)
        start();
}

void SoundDevice::start()
{
    // Not under m_mutex: SDL holds its own device lock around the callback,
    // which takes m_mutex.
    if (m_device && !m_running.exchange(true))
        SDL_PauseAudioDevice(m_device, 0);
}

void SoundDevice::detach(AudioSource* source)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_source == source)
        m_source = nullptr;
}

namespace {

std::mutex g_sharedMutex;
std::unique_ptr<SoundDevice> g_shared;

}

SoundDevice& sharedSoundDevice()
{
    std::lock_guard<std::mutex> lock(g_sharedMutex);
    if (!g_shared) {
        g_shared = std::make_unique<SoundDevice>();
        if (!g_shared->isOpen())
            qWarning("Sound is off: %s", g_shared->error().c_str());
    }
    return *g_shared;
}

void shutdownSound()
{
    std::unique_ptr<SoundDevice> device;
    {
        std::lock_guard<std::mutex> lock(g_sharedMutex);
        device = std::move(g_shared);
    }
}

bool sndPlaySound(const uint8_t* image, size_t size, unsigned flags)
{
    return sharedSoundDevice().play(image, size, flags);
}

}

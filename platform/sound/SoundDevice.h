#pragma once
// The sound output: one SDL audio device carrying one wave voice (played
// from memory, asynchronously, synchronously or looped, and stopped) mixed
// with one synthesizer source. Where no device opens, sound is off: playing
// does nothing and reports false, and nothing else fails.
//
// sndPlaySound and the shared device are what the programs use; tests may
// open a device of their own with a chosen format.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class SoundDevice;

// Something that adds samples to the device's mix (the MIDI synthesizer).
class AudioSource {
public:
    AudioSource() = default;
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;
    virtual ~AudioSource();

    // Writes frames interleaved stereo 16-bit frames at the device's rate.
    // Runs on the audio thread: must not throw and must not wait for long.
    virtual void render(int16_t* stereo, int frames) noexcept = 0;

    // Whether a device renders it (a closed device lets go of its source).
    bool attached() const;

protected:
    // Takes the source off its device; after it returns render() is no longer
    // called. A derived class calls it first thing in its destructor.
    void detachFromDevice();

private:
    friend class SoundDevice;
    SoundDevice* m_device = nullptr;  // guarded by the attachment lock
};

struct AudioSpec {
    int rate = 44100;
    int channels = 2;  // 1 or 2; samples are always signed 16-bit
};

// Flags of sndPlaySound; the data is always a wave image in memory.
inline constexpr unsigned SND_SYNC = 0x0000;
inline constexpr unsigned SND_ASYNC = 0x0001;
// Repeats until stopped; only together with SND_ASYNC (a synchronous call
// plays the sound once).
inline constexpr unsigned SND_LOOP = 0x0008;

class SoundDevice {
public:
    // Opens the default device of the SDL audio driver in force with the
    // format wanted (SDL converts where the hardware differs).
    explicit SoundDevice(AudioSpec wanted = {});
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    bool isOpen() const { return m_device != 0; }
    // Why the device did not open (empty when it did).
    const std::string& error() const { return m_error; }
    AudioSpec spec() const { return m_spec; }

    // Plays a RIFF WAVE image in the one voice, stopping what it played
    // before; image nullptr only stops. The samples are copied, so the image
    // may go away at once. Returns false when the image is no playable wave
    // or sound is off.
    bool play(const uint8_t* image, size_t size, unsigned flags);
    void stop();
    bool isPlaying() const;

    // The one synthesizer source; attaching another replaces it. The source
    // is not owned.
    void attach(AudioSource* source);

private:
    static void audioCallback(void* user, uint8_t* stream, int length);
    void mix(int16_t* out, int frames) noexcept;
    void detach(AudioSource* source);
    void start();
    friend class AudioSource;

    uint32_t m_device = 0;
    bool m_sdlStarted = false;
    std::atomic<bool> m_running { false };  // unpaused once, on first use
    AudioSpec m_spec;
    std::string m_error;

    mutable std::mutex m_mutex;  // guards the voice and the source against the audio thread
    std::condition_variable m_voiceEnded;
    std::vector<int16_t> m_voice;  // in the device's format
    size_t m_voicePos = 0;
    bool m_voiceLoops = false;
    bool m_voiceActive = false;
    uint64_t m_voiceNumber = 0;
    AudioSource* m_source = nullptr;
    std::vector<int16_t> m_scratch;
};

// The process's device, opened on first use with the default format.
SoundDevice& sharedSoundDevice();
// Closes the process's device; the next use opens it again (under the SDL
// audio driver then in force). Programs call it before they exit.
void shutdownSound();

// The system's sound call: plays a wave image from memory on the shared
// device; image nullptr stops the sound.
bool sndPlaySound(const uint8_t* image, size_t size, unsigned flags);

}

// A RIFF WAVE file as wave events name it: its format and samples, which
// must lie within the file.

#include "platform/sound/Wave.h"
#include "tests/fuzz/FuzzTarget.h"

ZOTA_FUZZ_TARGET(wave)
{
    platform::WaveData wave;
    try {
        wave = platform::parseWave(data.data(), data.size());
    } catch (const platform::WaveError& e) {
        fuzz::refused(e);
        return;
    }
    fuzz::check(wave.samples >= data.data() && wave.size <= static_cast<size_t>(data.data() + data.size() - wave.samples),
        "the samples lie within the file");
    fuzz::check(wave.format.blockAlign() > 0 && wave.size % wave.format.blockAlign() == 0, "the samples are whole frames");
    // Every sample byte is read, so that one outside shows.
    volatile uint32_t sum = 0;
    for (size_t i = 0; i < wave.size; ++i)
        sum = sum + wave.samples[i];
}

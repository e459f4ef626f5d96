// Time to fill one 8192-byte stream buffer from a song of four tracks (the
// work the stream's callback does while the other buffer plays, which covers
// seconds of music), and to seek into the middle of a long song.

#include "engine/core/media/Sound.h"
#include "tests/support/SoundFixtures.h"

#include <benchmark/benchmark.h>

namespace {

std::vector<uint8_t> song(int notesPerTrack)
{
    std::vector<testsupport::SmfTrack> tracks(4);
    for (int t = 0; t < 4; ++t) {
        const auto channel = static_cast<uint8_t>(t);
        tracks[t].tempo(0, 500000).event(0, { static_cast<uint8_t>(0xC0 | channel), static_cast<uint8_t>(t * 8) });
        for (int i = 0; i < notesPerTrack; ++i) {
            const auto key = static_cast<uint8_t>(40 + (i * 7 + t * 5) % 48);
            tracks[t].event(static_cast<uint32_t>(t + 1), { static_cast<uint8_t>(0x90 | channel), key, 90 });
            tracks[t].event(static_cast<uint32_t>(48 - t), { static_cast<uint8_t>(0x80 | channel), key, 0 });
        }
        tracks[t].end();
    }
    return testsupport::smfFile(1, 96, tracks);
}

void BM_FillBuffer(benchmark::State& state)
{
    const std::vector<uint8_t> image = song(20000);
    auto player = engine::MidiCreatePlayer(2, 8192);
    player->Image = image.data();
    player->ImageSize = static_cast<uint32_t>(image.size());
    engine::MidiLoad(*player);
    platform::MidiHeader& buffer = player->Headers[0];
    int64_t events = 0;
    for (auto _ : state) {
        if (!engine::MidiFillBuffer(*player, buffer)) {
            state.PauseTiming();
            engine::MidiRewind(*player);
            state.ResumeTiming();
            continue;
        }
        events += buffer.bytesRecorded / platform::kMidiEventHeaderSize;
    }
    state.counters["events_per_s"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FillBuffer);

// Reading a long song up to a position, as a seek does before it rebuilds
// the channel state.
void BM_ReadToPosition(benchmark::State& state)
{
    const std::vector<uint8_t> image = song(20000);
    auto player = engine::MidiCreatePlayer(2, 8192);
    player->Image = image.data();
    player->ImageSize = static_cast<uint32_t>(image.size());
    engine::MidiLoad(*player);
    const auto position = static_cast<uint64_t>(state.range(0));
    for (auto _ : state) {
        engine::MidiRewind(*player);
        while (engine::MidiNextEvent(*player, position) == engine::MIDI_OK)
            player->BaseTime = player->CurrentEvent->TotalTime;
    }
}
BENCHMARK(BM_ReadToPosition)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();

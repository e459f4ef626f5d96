// A MIDI file as music events name it: loaded and put into stream buffers
// as the player fills them, to the end of the song.

#include "engine/core/media/Sound.h"
#include "tests/fuzz/FuzzTarget.h"

#include <string>

ZOTA_FUZZ_TARGET(midi)
{
    auto player = engine::MidiCreatePlayer(2, 512);
    player->Image = data.data();
    player->ImageSize = static_cast<uint32_t>(data.size());
    const uint32_t loaded = engine::MidiLoad(*player);
    if (loaded != engine::MIDI_OK) {
        fuzz::outcome() = "MidiLoad " + std::to_string(loaded);
        return;
    }
    player->PlayerFlags |= engine::MPF_PLAYING;
    platform::MidiHeader& buffer = player->Headers[0];
    while (engine::MidiFillBuffer(*player, buffer))
        fuzz::check(buffer.bytesRecorded <= buffer.bufferLength, "a buffer holds what was put into it");
}

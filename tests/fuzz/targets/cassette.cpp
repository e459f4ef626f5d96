// A whole cassette (.zota) through the core player: its header and every
// clip block, every frame composed as the AVI export renders them. Sounds and
// music stay off.

#include "engine/core/cassette/clipXplayerCassette.h"
#include "tests/fuzz/FuzzTarget.h"

ZOTA_FUZZ_TARGET(cassette)
{
    platform::MemoryStream stream(std::vector<uint8_t>(data.begin(), data.end()));
    engine::TCassettePlayer player;
    player.Composer().SetSize(64, 48);
    player.OnError = [](const std::string& message) { fuzz::outcome() = message; };
    player.SetStream(&stream);
    player.SetCassetteFull(true);
    if (!player.ReadHeader()) {
        player.SetStream(nullptr);
        return;
    }
    // As many frames as a short film holds; a clip block load counts as one.
    int32_t frame = 0;
    for (int32_t renders = 0; renders < 200; ++renders) {
        int32_t position = 20 * frame;
        if (player.RenderAt(position)) {
            ++frame;
        } else if (position < 0) {
            break;
        } else {
            frame = 0;
        }
    }
    player.SetStream(nullptr);
}

// A web cassette: the HTTP body lands piece by piece at the end of the stream
// the player reads, as the download fills it, while the player steps on a
// clock of the target's own; once every byte is in, the cassette counts as
// complete and plays to its end. Sounds and music stay off.

#include "engine/core/cassette/clipXplayerCassette.h"
#include "engine/core/cassette/mymemorystream.h"
#include "platform/clock/Clock.h"
#include "tests/fuzz/FuzzTarget.h"

#include <algorithm>
#include <iterator>

ZOTA_FUZZ_TARGET(webcassette)
{
    platform::ManualClock clock;
    platform::setClock(&clock);
    struct RestoreClock {
        ~RestoreClock() { platform::setClock(nullptr); }
    } restoreClock;

    auto owned = std::make_unique<engine::TMymemoryStream>();
    engine::TMymemoryStream& stream = *owned;
    engine::TCassettePlayer player;
    player.Composer().SetSize(64, 48);
    bool finished = false;
    player.OnError = [](const std::string& message) { fuzz::outcome() = message; };
    player.OnFinish = [&] { finished = true; };
    player.SetOwnedStream(std::move(owned));
    player.SetCassetteFull(false);
    player.SetPlaying(true);
    const auto step = [&] {
        clock.advanceMs(200);
        player.Step();
    };

    // Pieces of sizes a download hands on, the same in every run, so that
    // blocks end inside pieces and pieces inside blocks.
    static constexpr size_t kPieces[] = { 700, 1, 333, 4096, 64, 1500, 17 };
    size_t at = 0;
    for (size_t piece = 0; at < data.size(); ++piece) {
        const size_t n = std::min(kPieces[piece % std::size(kPieces)], data.size() - at);
        stream.Lock();
        stream.Seek(0, platform::SeekOrigin::End);
        stream.WriteBuffer(data.data() + at, static_cast<int64_t>(n));
        stream.Unlock();
        at += n;
        for (int i = 0; i < 3; ++i)
            step();
    }
    player.SetCassetteFull(true);
    for (int i = 0; i < 200 && !finished && player.Stepping(); ++i)
        step();
    player.SetStream(nullptr);
}

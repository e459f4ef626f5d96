// A cassette's compressed blocks, one after another as a player takes them.

#include "engine/core/cassette/compStrm.h"
#include "tests/fuzz/FuzzTarget.h"

ZOTA_FUZZ_TARGET(blocks)
{
    platform::MemoryStream source(std::vector<uint8_t>(data.begin(), data.end()));
    while (source.Position() < source.Size()) {
        platform::MemoryStream block;
        const engine::BlockResult result = engine::DecompressBlock(&source, &block);
        if (result.status != engine::BlockStatus::Ok) {
            fuzz::outcome() = result.status == engine::BlockStatus::Incomplete ? "incomplete" : "damaged";
            return;
        }
        fuzz::check(result.position == source.Position(), "a block read leaves the source just behind it");
        fuzz::check(block.Position() == 0, "a block read leaves its content at the start");
    }
}

// One clip block's content (uncompressed): its media objects, actors, track
// map and start, then the start event, the first slides and every frame
// record, read in the order a player reads them. Sounds and music stay off.

#include "engine/core/actors/USlide.h"
#include "engine/core/cassette/ClipBlock.h"
#include "engine/core/files/ReadFailure.h"
#include "tests/fuzz/FuzzTarget.h"

ZOTA_FUZZ_TARGET(clipblocks)
{
    platform::MemoryStream block(std::vector<uint8_t>(data.begin(), data.end()));
    engine::TClipBlockReader reader(&block);
    try {
        reader.Load();
        const engine::TZoObjList objects = std::move(reader.NewObjects);
        std::vector<std::unique_ptr<engine::tSlide>> slides;
        std::vector<engine::tSlide*> trackSlides;
        for (size_t i = 0; i < reader.TrackMap.size(); ++i) {
            // Every other track without a slide of its own, as when its actor is missing.
            slides.push_back(std::make_unique<engine::tSlide>(engine::TPoint3D {}));
            trackSlides.push_back(i % 2 ? nullptr : slides.back().get());
        }
        reader.ReadStartEvent(objects, false, false);
        reader.ReadInitialSlides(trackSlides);
        while (!reader.AtEnd())
            reader.ReadFrame(trackSlides, objects, false, false);
    } catch (const engine::ReadFailure& e) {
        fuzz::refused(e);
    }
}

#include "tests/support/CassetteRead.h"

#include "engine/core/actors/USlide.h"
#include "engine/core/cassette/compStrm.h"
#include "platform/stream/Stream.h"

#include <gtest/gtest.h>

namespace testsupport {

using namespace engine;
using Bytes = std::vector<uint8_t>;
using platform::MemoryStream;

void readCassette(const std::filesystem::path& file, CassetteRead& out)
{
    MemoryStream raw(platform::readWholeFile(file));
    MemoryStream first;
    BlockResult r = DecompressBlock(&raw, &first);
    ASSERT_EQ(r.status, BlockStatus::Ok);
    raw.SetPosition(r.position);
    out.header.LoadFromStream(first);

    TZoObjList objects;
    while (raw.Remaining() > 0) {
        MemoryStream content;
        r = DecompressBlock(&raw, &content);
        ASSERT_EQ(r.status, BlockStatus::Ok);
        raw.SetPosition(r.position);
        TClipBlockReader reader(&content);
        reader.Load();
        ClipRead& clip = out.clips.emplace_back();
        for (auto& object : reader.NewObjects) {
            clip.objects.push_back({ object->Kind, Bytes(object->Data.begin(), object->Data.begin() + object->Size) });
            objects.push_back(std::move(object));
        }
        clip.actors = std::move(reader.NewActors);
        clip.map = reader.TrackMap;
        clip.start = reader.Start;
        clip.startEvent = reader.ReadStartEvent(objects, false, false);
        std::vector<tSlide> slides(clip.map.size());
        std::vector<tSlide*> targets;
        for (tSlide& s : slides)
            targets.push_back(&s);
        reader.ReadInitialSlides(targets);
        for (const tSlide& s : slides)
            clip.initial.push_back(s.Position);
        while (!reader.AtEnd()) {
            const TFrameRecord record = reader.ReadFrame(targets, objects, false, false);
            FrameRead& frame = clip.frames.emplace_back();
            frame.flags = record.Flags;
            frame.event = record.Event;
            frame.camera = record.Camera;
            for (const tSlide& s : slides)
                frame.positions.push_back(s.Position);
        }
    }
}


}

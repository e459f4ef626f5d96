#include "tests/support/FilmCassette.h"

#include "engine/core/cassette/CHeader.h"
#include "engine/core/cassette/ClipBlock.h"
#include "engine/core/actors/USlide.h"
#include "engine/core/cassette/compStrm.h"
#include "tests/support/ActorFixture.h"

#include <numeric>

namespace testsupport {

namespace {

void appendBlock(platform::MemoryStream& cassette, platform::MemoryStream& content)
{
    engine::CompressBlock(&content, &cassette);
}

engine::TCameraPart cameraAt(int clip, int frame)
{
    engine::TCameraPart camera = engine::DefaultCamera;
    camera.CX = static_cast<int16_t>(clip * 40 + frame / 8 * 30);
    camera.Zoom = static_cast<int16_t>(200 + frame / 8 * 10);
    return camera;
}

std::unique_ptr<engine::tSlide> slideAt(int frame)
{
    auto slide = std::make_unique<engine::tSlide>(engine::TPoint3D { -300 + frame * 15, 0, 100 });
    slide->State = 1;
    slide->Size = 50;
    slide->Phase = static_cast<uint8_t>(frame / 4 % 3);
    return slide;
}

}

std::vector<uint8_t> filmCassetteBytes(const std::vector<int>& clipLengths)
{
    platform::MemoryStream cassette;
    {
        engine::TCassetteHeader header;
        header.ClipCount = static_cast<uint32_t>(clipLengths.size());
        header.TotalLength = static_cast<uint32_t>(std::accumulate(clipLengths.begin(), clipLengths.end(), 0));
        platform::MemoryStream content;
        header.SaveToStream(content);
        appendBlock(cassette, content);
    }
    std::unique_ptr<engine::tactor> walker = makeWalker(3);
    walker->FileName = "c:\\zota\\Projects\\Walker.act";
    engine::TCassetteNumbering numbering;
    for (size_t clip = 0; clip < clipLengths.size(); ++clip) {
        const int length = std::max(1, clipLengths[clip]);
        numbering.BeginClip();
        const engine::TTrackMapEntry map[] = { { static_cast<uint8_t>(numbering.AddActor(walker.get())), engine::tkActor } };
        platform::MemoryStream content;
        engine::TClipBlockWriter writer(&content);
        writer.WriteObjectCount(0);
        writer.WriteActors(numbering.NewActors());
        writer.WriteTrackMap(map);
        writer.WriteClipStart(static_cast<uint32_t>(length - 1), { "", -1, cameraAt(int(clip), 0), {} });
        std::unique_ptr<engine::tSlide> previous = slideAt(0);
        const engine::tSlide* first[] = { previous.get() };
        writer.WriteInitialSlides(first);
        for (int frame = 1; frame < length; ++frame) {
            std::unique_ptr<engine::tSlide> now = slideAt(frame);
            const engine::TTrackSlide slides[] = { { now.get(), now->DeltaFlags(previous.get()) } };
            writer.WriteFrame({ "", -1, cameraAt(int(clip), frame), {} }, slides);
            previous = std::move(now);
        }
        appendBlock(cassette, content);
    }
    return cassette.bytes();
}

void writeFilmCassette(const std::filesystem::path& path, const std::vector<int>& clipLengths)
{
    platform::writeFileAtomically(path, filmCassetteBytes(clipLengths));
}

std::vector<size_t> cassetteBlockOffsets(const std::vector<uint8_t>& cassette)
{
    std::vector<size_t> offsets;
    size_t at = 0;
    while (at <= cassette.size() && cassette.size() - at >= size_t(engine::kBlockHeaderSize)) {
        offsets.push_back(at);
        at += engine::kBlockHeaderSize + platform::getU32(cassette.data() + at + 16);
    }
    return offsets;
}

}

#include "tests/support/CassetteFixture.h"

#include "engine/core/actors/Actors.h"
#include "engine/core/cassette/CHeader.h"
#include "engine/core/actors/USlide.h"
#include "engine/core/cassette/compStrm.h"

#include <stdexcept>

namespace testsupport {

using namespace engine;

std::vector<uint8_t> compressedBlock(const std::vector<uint8_t>& content)
{
    platform::MemoryStream source(content);
    platform::MemoryStream packed;
    CompressBlock(&source, &packed);
    return packed.bytes();
}

void CassetteBuilder::AddClip(const std::vector<Track>& tracks, const std::vector<Frame>& frames)
{
    if (frames.empty())
        throw std::logic_error("a clip has at least its first frame");
    m_numbering.BeginClip();
    std::vector<std::string> events;
    for (const Frame& f : frames)
        events.push_back(f.Event);
    m_numbering.CollectObjects(events, [this](const std::string& name) { return Files.count(name) > 0; });
    std::vector<TTrackMapEntry> map;
    for (const Track& t : tracks) {
        const int32_t index = t.ActorIndex >= 0 ? t.ActorIndex : m_numbering.AddActor(t.Actor);
        map.push_back({ static_cast<uint8_t>(index), static_cast<uint8_t>(t.Kind) });
    }

    platform::MemoryStream out;
    TClipBlockWriter w(&out);
    w.WriteObjectCount(m_numbering.NewObjects().size());
    for (int32_t n : m_numbering.NewObjects()) {
        const std::vector<uint8_t>& data = Files.at(m_numbering.ObjectAt(n).FileName);
        w.WriteObject(m_numbering.ObjectAt(n).Kind, data.data(), static_cast<uint32_t>(data.size()));
    }
    w.WriteActors(m_numbering.NewActors());
    w.WriteTrackMap(map);
    const Frame& first = frames.front();
    w.WriteClipStart(static_cast<uint32_t>(frames.size() - 1),
                     { first.Event, m_numbering.FindObject(first.Event), first.Camera, first.Atmosphere });
    w.WriteInitialSlides(first.Slides);
    for (size_t f = 1; f < frames.size(); ++f) {
        std::vector<TTrackSlide> slides;
        for (size_t i = 0; i < tracks.size(); ++i) {
            const tSlide* now = frames[f].Slides.at(i);
            slides.push_back({ now, now ? now->DeltaFlags(frames[f - 1].Slides.at(i)) : uint8_t(0) });
        }
        const Frame& frame = frames[f];
        w.WriteFrame({ frame.Event, m_numbering.FindObject(frame.Event), frame.Camera, frame.Atmosphere }, slides);
    }
    m_clips.push_back(compressedBlock(out.bytes()));
    m_frames += static_cast<uint32_t>(frames.size());
}

std::vector<std::vector<uint8_t>> CassetteBuilder::Blocks() const
{
    TCassetteHeader header;
    header.SetTitle(Title);
    header.SetAuthor(Author);
    header.SetInfo(Info);
    header.ClipCount = static_cast<uint32_t>(m_clips.size());
    header.TotalLength = m_frames;
    platform::MemoryStream content;
    header.SaveToStream(content);
    std::vector<std::vector<uint8_t>> blocks { compressedBlock(content.bytes()) };
    blocks.insert(blocks.end(), m_clips.begin(), m_clips.end());
    return blocks;
}

std::vector<uint8_t> CassetteBuilder::Bytes() const
{
    std::vector<uint8_t> bytes;
    for (const std::vector<uint8_t>& block : Blocks())
        bytes.insert(bytes.end(), block.begin(), block.end());
    return bytes;
}

}

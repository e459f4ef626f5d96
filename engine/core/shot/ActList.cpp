#include "engine/core/shot/ActList.h"

#include "engine/core/files/ReadFailure.h"
#include "platform/stream/Endian.h"

#include <algorithm>

namespace engine {

namespace {

void sortRange(TDepthTable& t, int32_t l, int32_t r)
{
    int32_t i = l;
    int32_t j = r;
    const int32_t pivot = t[static_cast<size_t>((l + r) / 2)].Depth;
    do {
        while (t[static_cast<size_t>(i)].Depth < pivot)
            ++i;
        while (t[static_cast<size_t>(j)].Depth > pivot)
            --j;
        if (i <= j) {
            std::swap(t[static_cast<size_t>(i)], t[static_cast<size_t>(j)]);
            ++i;
            --j;
        }
    } while (i <= j);
    if (l < j)
        sortRange(t, l, j);
    if (i < r)
        sortRange(t, i, r);
}

}

void SortDepthEntries(TDepthTable& table, int32_t count)
{
    count = std::min(count, kMaxActors);
    if (count > 1)
        sortRange(table, 0, count - 1);
}

TActList::TActList() { Kind = kActListKind; }

TActList::~TActList() = default;

tactor* TActList::AddChild(std::unique_ptr<tactor> actor)
{
    const int16_t id = NextId;
    NextId = static_cast<int16_t>(NextId + 1);
    if (!actor)
        return nullptr;
    if (m_actors.size() >= static_cast<size_t>(kMaxActors))
        throw ReadFailure(kReadDamaged, kReadFailedText);
    actor->Id = id;
    actor->Parent = nullptr;
    actor->Root = actor.get();
    m_actors.push_back(std::move(actor));
    return m_actors.back().get();
}

std::unique_ptr<tactor> TActList::Remove(tactor* actor)
{
    if (!actor)
        return nullptr;
    auto it = std::find_if(m_actors.begin(), m_actors.end(), [actor](const auto& a) { return a.get() == actor; });
    if (it == m_actors.end())
        return nullptr;
    std::unique_ptr<tactor> taken = std::move(*it);
    m_actors.erase(it);
    return taken;
}

tactor* TActList::GetActor(int32_t Index) const
{
    if (Index < 0 || Index >= static_cast<int32_t>(m_actors.size()))
        return nullptr;
    return m_actors[static_cast<size_t>(Index)].get();
}

std::vector<std::unique_ptr<tactor>> TActList::Clear(bool FreeActors)
{
    std::vector<std::unique_ptr<tactor>> taken = std::move(m_actors);
    m_actors.clear();
    if (FreeActors)
        taken.clear();
    return taken;
}

void TActList::SortByDepth()
{
    const int32_t count = CountChildren();
    if (count < 1)
        return;
    for (int32_t i = 0; i < count; ++i)
        DepthTable[static_cast<size_t>(i)] = { static_cast<uint32_t>(i) & 0xFF, m_actors[static_cast<size_t>(i)]->Start.Z };
    SortDepthEntries(DepthTable, count);
}

void TActList::drawKind(tp3d* display, int16_t kind)
{
    SortByDepth();
    for (int32_t e = CountChildren() - 1; e >= 0; --e) {
        tactor* actor = GetActor(static_cast<int32_t>(DepthTable[static_cast<size_t>(e)].Index));
        // Actor and static tracks draw together, in the pass for kind 0.
        const bool wanted = kind == tkActor ? actor && actor->TrackKind < tkBkground : actor && actor->TrackKind == kind;
        if (wanted)
            actor->Draw(display);
    }
}

void TActList::Draw(tp3d* Display)
{
    drawKind(Display, tkActor);
    if (Display)
        Display->Depth = 10;
    DrawForeground(Display);
}

void TActList::DrawBackground(tp3d* Display) { drawKind(Display, tkBkground); }

void TActList::DrawForeground(tp3d* Display) { drawKind(Display, tkFground); }

tactor* TActList::ActorAt(tp3d* View, int32_t X, int32_t Y, int32_t Mode)
{
    for (int32_t e = 0; e < CountChildren(); ++e) {
        tactor* actor = GetActor(static_cast<int32_t>(DepthTable[static_cast<size_t>(e)].Index));
        if (actor && actor->ShapeAt(View, X, Y, Mode))
            return actor;
    }
    return nullptr;
}

void TActList::SaveToStream(Stream* stream)
{
    if (!stream)
        return;
    platform::ByteWriter head;
    head.i16(kActListKind);
    head.i16(kActListReservedSize);
    head.zeros(kActListReservedSize);
    head.i16(CountChildren());
    stream->WriteBuffer(head.data().data(), static_cast<int64_t>(head.size()));
    for (const auto& actor : m_actors)
        actor->SaveToStream(stream);
}

void TActList::ReadPose(Stream* stream)
{
    if (!stream)
        return;
    stream->SetPosition(0);
    {
        StreamCursor in(stream, "pose");
        for (const auto& actor : m_actors)
            actor->ReadPose(*in);
    }
    SortByDepth();
}

void TActList::WritePose(Stream* stream)
{
    if (!stream)
        return;
    stream->SetPosition(0);
    for (const auto& actor : m_actors)
        actor->WritePose(stream);
    SortByDepth();
}

void TActList::ActivateActors(bool Value)
{
    for (const auto& actor : m_actors)
        actor->SetActive(Value);
}

}

#include "engine/core/cassette/TrackCast.h"

#include "engine/core/actors/Actors.h"
#include "engine/core/actors/USlide.h"
#include "engine/core/shot/ActList.h"

namespace engine {

TCassetteCast::TCassetteCast()
    : m_cassette(std::make_unique<TActList>())
    , m_working(std::make_unique<TActList>())
{
}

TCassetteCast::~TCassetteCast() = default;
TCassetteCast::TCassetteCast(TCassetteCast&&) noexcept = default;
TCassetteCast& TCassetteCast::operator=(TCassetteCast&&) noexcept = default;

void TCassetteCast::TakeBlock(TClipBlockReader& Reader, tgobject*& Shown)
{
    for (auto& object : Reader.NewObjects)
        Objects.push_back(std::move(object));
    Reader.NewObjects.clear();
    for (auto& loaded : Reader.NewActors) {
        tactor* actor = m_cassette->AddChild(std::move(loaded));
        actor->SetActive(false);
        actor->SelectPhase(0);
    }
    Reader.NewActors.clear();

    for (int32_t i = 0; i < m_cassette->CountChildren(); ++i)
        m_cassette->GetActor(i)->SetActive(false);
    Shown = nullptr;
    const std::vector<TTrackMapEntry>& map = Reader.TrackMap;
    m_working = std::make_unique<TActList>();
    m_trackActors.assign(map.size(), nullptr);
    for (size_t i = 0; i < map.size(); ++i) {
        tactor* original = m_cassette->GetActor(map[i].ActorIndex);
        if (!original)
            continue;
        std::unique_ptr<tactor> copy = original->Clone();
        copy->TrackKind = map[i].TrackKind;
        copy->SelectPhase(0);
        copy->Slide = std::make_unique<tSlide>(copy->Start);
        copy->Slide->Capture(copy.get());
        m_trackActors[i] = m_working->AddChild(std::move(copy));
    }
    for (int32_t i = 0; i < m_working->CountChildren(); ++i)
        m_working->GetActor(i)->SetActive(true);
    Shown = m_working.get();
}

std::vector<tSlide*> TCassetteCast::TrackSlides() const
{
    std::vector<tSlide*> slides(m_trackActors.size(), nullptr);
    for (size_t i = 0; i < m_trackActors.size(); ++i)
        if (m_trackActors[i])
            slides[i] = m_trackActors[i]->Slide.get();
    return slides;
}

void TCassetteCast::ApplySlides(int32_t Step, int32_t Time)
{
    for (tactor* actor : m_trackActors)
        if (actor)
            actor->ApplySlide(actor->Slide.get(), Step, Time);
}

}

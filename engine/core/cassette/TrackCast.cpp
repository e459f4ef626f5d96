#include "engine/core/cassette/TrackCast.h"

#include "engine/core/actors/Actors.h"
#include "engine/core/actors/USlide.h"
#include "engine/core/shot/ActList.h"

namespace engine {

void AddCassetteActors(TActList& Cassette, TClipBlockReader& Reader)
{
    for (auto& loaded : Reader.NewActors) {
        tactor* actor = Cassette.AddChild(std::move(loaded));
        actor->SetActive(false);
        actor->SelectPhase(0);
    }
    Reader.NewActors.clear();
}

std::unique_ptr<TActList> MakeWorkingList(TActList& Cassette, const std::vector<TTrackMapEntry>& Map,
                                          std::vector<tactor*>& TrackActors)
{
    for (int32_t i = 0; i < Cassette.CountChildren(); ++i)
        Cassette.GetActor(i)->SetActive(false);
    auto working = std::make_unique<TActList>();
    TrackActors.assign(Map.size(), nullptr);
    for (size_t i = 0; i < Map.size(); ++i) {
        tactor* original = Cassette.GetActor(Map[i].ActorIndex);
        if (!original)
            continue;
        std::unique_ptr<tactor> copy = original->Clone();
        copy->TrackKind = Map[i].TrackKind;
        copy->SelectPhase(0);
        copy->Slide = std::make_unique<tSlide>(copy->Start);
        copy->Slide->Capture(copy.get());
        TrackActors[i] = working->AddChild(std::move(copy));
    }
    for (int32_t i = 0; i < working->CountChildren(); ++i)
        working->GetActor(i)->SetActive(true);
    return working;
}

}

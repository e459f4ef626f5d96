#pragma once
// The actors of one scene, drawn in depth order: the background actors into
// a display's background picture, the others over it in every frame, the
// foreground actors last. Larger Z lies farther from the camera, so drawing
// runs from the largest depth to the smallest and hit tests the other way.
//
// Stream form written by SaveToStream, little-endian: int16 kind 14, int16
// block length 116, 116 zero bytes, int16 actor count, then every actor's
// full record in list order. Nothing reads it back.
//
// Ownership: the list owns its actors; Remove and Clear(false) hand them to
// the caller. The display passed to the drawing calls is only used. Main
// thread only (or the one thread that owns the actors).

#include "engine/core/actors/Actors.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

inline constexpr int16_t kActListKind = 14;
// The depth table has this many entries and keeps an actor's index in 8
// bits, so no list (and no shot) holds more actors.
inline constexpr int32_t kMaxActors = 256;
inline constexpr int16_t kActListReservedSize = 116;

struct TDepthEntry {
    uint32_t Index = 0;  // only the low byte is filled
    int32_t Depth = 0;
};
using TDepthTable = std::array<TDepthEntry, kMaxActors>;

// Sorts entries 0..count-1 by depth, ascending, with the list's quicksort.
// It is not stable: ties end in the order it produces.
void SortDepthEntries(TDepthTable& table, int32_t count);

class TActList : public tgobject {
public:
    TActList();
    ~TActList() override;
    TActList(const TActList&) = delete;
    TActList& operator=(const TActList&) = delete;

    // Appends actor, numbers it with NextId and makes it a root of its own;
    // NextId grows also for nullptr, which adds nothing. A list that already
    // holds kMaxActors actors refuses with ReadFailure (the actor is freed).
    tactor* AddChild(std::unique_ptr<tactor> actor);
    // Takes actor out without freeing it; nullptr when it is not listed.
    std::unique_ptr<tactor> Remove(tactor* actor);
    // nullptr outside the list.
    tactor* GetActor(int32_t Index) const;
    int16_t CountChildren() const { return static_cast<int16_t>(m_actors.size()); }
    // Empties the list. With FreeActors the actors are freed, else they are
    // returned. NextId keeps counting.
    std::vector<std::unique_ptr<tactor>> Clear(bool FreeActors);

    void SortByDepth();
    // Actor and static tracks, far to near, then the foreground tracks at
    // the display's depth 10.
    void Draw(tp3d* Display) override;
    void DrawBackground(tp3d* Display) override;
    void DrawForeground(tp3d* Display);
    // The nearest actor with a shape under the point, in the order of the
    // last sort; nullptr when none is hit.
    tactor* ActorAt(tp3d* View, int32_t X, int32_t Y, int32_t Mode);

    void SaveToStream(Stream* stream);
    // Every actor's pose record in list order, from the stream's start; then
    // a new sort. Nothing for no stream.
    void ReadPose(Stream* stream);
    void WritePose(Stream* stream);
    void ActivateActors(bool Value);

    TDepthTable DepthTable {};
    int16_t NextId = 0;

private:
    void drawKind(tp3d* display, int16_t kind);

    std::vector<std::unique_ptr<tactor>> m_actors;
};

}

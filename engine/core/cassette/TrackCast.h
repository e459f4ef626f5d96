#pragma once
// The cast of a playing cassette: the objects and actors its clip blocks
// bring, kept for the whole cassette, and the working copies that the
// current clip's tracks move.

#include "engine/core/cassette/ClipBlock.h"

#include <memory>
#include <vector>

namespace engine {

class TActList;
class tactor;
class tgobject;

class TCassetteCast {
public:
    TCassetteCast();
    ~TCassetteCast();
    TCassetteCast(TCassetteCast&&) noexcept;
    TCassetteCast& operator=(TCassetteCast&&) noexcept;

    // Takes what a loaded block brought: its new objects, and its actors
    // into the cassette's, inactive at phase 0. Then a new working list
    // gets a copy of the cassette's actor for each track of the block's
    // map, at phase 0 with its start slide captured, all active; the
    // cassette's own actors are left inactive. Shown, the list a composer
    // draws, is cleared while the old working list goes and names the new
    // one after.
    void TakeBlock(TClipBlockReader& Reader, tgobject*& Shown);
    // The list the current clip's tracks move.
    TActList* Working() const { return m_working.get(); }
    // Each track's slide; null for a track whose actor the cassette lacks.
    std::vector<tSlide*> TrackSlides() const;
    // Moves each track's actor by its slide to Step (-1 the clip's start)
    // at Time.
    void ApplySlides(int32_t Step, int32_t Time);

    // The objects (waves, music, pictures) of every block read so far.
    TZoObjList Objects;

private:
    std::unique_ptr<TActList> m_cassette;
    std::unique_ptr<TActList> m_working;
    // Each track's working actor; null where the cassette lacks it.
    std::vector<tactor*> m_trackActors;
};

}

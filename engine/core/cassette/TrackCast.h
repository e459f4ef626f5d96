#pragma once
// The cast of a playing cassette: the actors its clip blocks bring, kept for
// the whole cassette, and the working copies that a clip's tracks move.

#include "engine/core/cassette/ClipBlock.h"

#include <memory>
#include <vector>

namespace engine {

class TActList;
class tactor;

// Moves the actors Reader brought into Cassette, inactive at phase 0.
void AddCassetteActors(TActList& Cassette, TClipBlockReader& Reader);

// A working list with a copy of Cassette's actor for each track of Map, at
// phase 0 with its start slide captured, all active; Cassette's actors are
// left inactive. TrackActors gets each track's copy, null for a track whose
// actor the cassette lacks.
std::unique_ptr<TActList> MakeWorkingList(TActList& Cassette, const std::vector<TTrackMapEntry>& Map,
                                          std::vector<tactor*>& TrackActors);

}

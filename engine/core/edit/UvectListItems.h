#pragma once
// What the bone list frame lists of an actor: its bones by their index in the
// actor's bone list (entry 0 is the actor itself and is not listed), and the
// texts it shows for them.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class tactor;
class tvect;

struct TVectListEntry {
    int32_t Index = 0;       // in the actor's bone list
    tvect* Bone = nullptr;   // not owned
    std::string Text;        // "[" index "]"
};

// The bones 1 .. count - 1 of actor in list order; a locked bone only when
// showLocked. Empty for no actor.
std::vector<TVectListEntry> VectListEntries(const tactor* actor, bool showLocked);
// The index as a list entry draws it: at least three digits, then ": ".
std::string VectListLabel(int32_t index);

}

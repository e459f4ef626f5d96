#include "engine/core/edit/UvectListItems.h"

#include "engine/core/actors/Actors.h"

#include <cstdio>

namespace engine {

std::vector<TVectListEntry> VectListEntries(const tactor* actor, bool showLocked)
{
    std::vector<TVectListEntry> entries;
    if (!actor)
        return entries;
    for (size_t i = 1; i < actor->Bones.size(); ++i) {
        auto* bone = BoneOf(actor->Bones[i]);
        if (!bone || (TestFlag(bone->Flags, kBoneLocked) && !showLocked))
            continue;
        const auto index = static_cast<int32_t>(i);
        entries.push_back({ index, bone, "[" + std::to_string(index) + "]" });
    }
    return entries;
}

std::string VectListLabel(int32_t index)
{
    char text[24];
    std::snprintf(text, sizeof text, "%03d: ", index);
    return text;
}

}

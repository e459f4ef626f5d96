#include "engine/core/geometry/DrawState.h"

#include <mutex>

namespace engine {

namespace {

std::mutex g_switchesLock;
TDrawSwitches g_switches;

TDrawState startingState()
{
    const TDrawSwitches switches = DrawSwitches();
    TDrawState state;
    state.NoHandles = switches.NoHandles;
    state.GhostEnabled = switches.GhostEnabled;
    return state;
}

}

TDrawState& DrawState()
{
    thread_local TDrawState state = startingState();
    return state;
}

void SetDrawSwitches(const TDrawSwitches& switches)
{
    {
        std::lock_guard lock(g_switchesLock);
        g_switches = switches;
    }
    DrawState().NoHandles = switches.NoHandles;
    DrawState().GhostEnabled = switches.GhostEnabled;
}

TDrawSwitches DrawSwitches()
{
    std::lock_guard lock(g_switchesLock);
    return g_switches;
}

}

#pragma once
// Whether this program is the active application (it owns the window with the
// input focus), and the hooks that are told when that changes. The
// application's state drives it; hooks run in the order they were added.
//
// Main thread only.

#include <functional>

namespace platform {

using ActivationHook = std::function<void(bool active)>;

bool applicationActive();

// Adds a hook and returns the id that removes it. A hook may add and remove
// hooks while it runs: a hook removed during a change is not called after.
int addActivationHook(ActivationHook hook);
void removeActivationHook(int id);

// Delivers a change of activation, as the application's own state change
// does; nothing happens when the state is already that. Tests use it to
// activate and deactivate the program.
void setApplicationActive(bool active);

}

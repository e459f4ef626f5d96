#pragma once
// The application's one idle handler. Whoever sets it replaces the handler
// that was there, and clearing it stops whichever handler was set. In place of
// a message loop that spins while a handler is set, each pass tells the slot
// how many milliseconds of the clock (platform::clock) must go by before the
// next one, and a precise single-shot timer wakes the loop when the clock's
// millisecond reading gets there: a waiting handler costs no processor time.
//
// Main thread only; needs the application object for its passes.

#include <cstdint>
#include <functional>

namespace platform {

// One idle pass; returns how far the clock's millisecond reading must move on
// before the next pass (0: as soon as the event loop has handled what is
// pending).
using IdleHandler = std::function<uint32_t()>;

// Makes handler the application's idle handler; its first pass comes as soon
// as the event loop is free. An empty handler clears the slot.
void setIdleHandler(IdleHandler handler);
void clearIdleHandler();
bool hasIdleHandler();

// Runs one pass at once, whatever the clock reads, and re-arms the timer.
// Tests step the loop with it; a handler may replace or clear the slot during
// its pass, and then the slot keeps what it was given there.
void runIdlePass();

// What the last pass asked for (0 after setting a handler), -1 without one.
int idlePassDelay();

}

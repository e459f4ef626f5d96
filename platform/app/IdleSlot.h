#pragma once
// The application's one idle handler. Whoever sets it replaces the handler
// that was there, and clearing it stops whichever handler was set. In place of
// a message loop that spins while a handler is set, each pass tells the slot
// how long it may wait for the next one, and a precise single-shot timer is
// armed for that time: a waiting handler costs no processor time.
//
// Main thread only; needs the application object for its passes.

#include <cstdint>
#include <functional>

namespace platform {

// One idle pass; returns the milliseconds until the handler wants the next
// pass (0: as soon as the event loop has handled what is pending).
using IdleHandler = std::function<uint32_t()>;

// Makes handler the application's idle handler; its first pass comes as soon
// as the event loop is free. An empty handler clears the slot.
void setIdleHandler(IdleHandler handler);
void clearIdleHandler();
bool hasIdleHandler();

// Runs one pass at once, as the slot's timer does, and re-arms the timer.
// Tests step the loop with it; a handler may replace or clear the slot during
// its pass, and then the slot keeps what it was given there.
void runIdlePass();

// The delay the next pass is armed for in milliseconds, -1 without a handler.
int idlePassDelay();

}

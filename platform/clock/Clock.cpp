#include "platform/clock/Clock.h"

#include <atomic>
#include <chrono>

namespace platform {

namespace {

class SteadyClock : public Clock {
public:
    uint32_t milliseconds() const override
    {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
        return static_cast<uint32_t>(ms.count());
    }
    int64_t counter() const override
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    int64_t counterFrequency() const override { return 1000000000; }
};

const SteadyClock g_steady;
std::atomic<const Clock*> g_clock { nullptr };

}

const Clock& clock()
{
    const Clock* c = g_clock.load();
    return c ? *c : g_steady;
}

void setClock(const Clock* c) { g_clock.store(c); }

}

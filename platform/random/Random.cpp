#include "platform/random/Random.h"

namespace platform {

namespace {

thread_local uint32_t g_seed = 0;

uint32_t next()
{
    g_seed = g_seed * 134775813u + 1u;
    return g_seed;
}

}

int32_t Random(int32_t range)
{
    uint32_t x = next();
    if (range <= 0)
        return 0;
    return static_cast<int32_t>((static_cast<uint64_t>(x) * static_cast<uint32_t>(range)) >> 32);
}

double RandomFloat() { return next() / 4294967296.0; }

uint32_t RandSeed() { return g_seed; }

void SetRandSeed(uint32_t seed) { g_seed = seed; }

}

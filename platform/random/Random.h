#pragma once
// The process-wide pseudo-random generator. Nothing seeds it, so every run
// draws the same sequence: x := x * 134775813 + 1 (mod 2^32) from x = 0.
// Main thread only.

#include <cstdint>

namespace platform {

// A whole number in 0 .. range-1 (0 when range <= 0).
int32_t Random(int32_t range);
// A number in [0, 1).
double RandomFloat();
// The generator's state; tests set it back to 0 to replay the sequence.
uint32_t RandSeed();
void SetRandSeed(uint32_t seed);

}

#pragma once
// The pseudo-random generator: x := x * 134775813 + 1 (mod 2^32) from
// x = 0. Nothing seeds it, so every run draws the same sequence. Each thread
// has its own generator, starting from 0: the motors of a film composed on a
// worker draw the same numbers whatever the main thread draws meanwhile.

#include <cstdint>

namespace platform {

// A whole number in 0 .. range-1 (0 when range <= 0).
int32_t Random(int32_t range);
// A number in [0, 1).
double RandomFloat();
// The calling thread's generator state; tests set it back to 0 to replay
// the sequence.
uint32_t RandSeed();
void SetRandSeed(uint32_t seed);

}

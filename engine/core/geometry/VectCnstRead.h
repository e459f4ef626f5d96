#pragma once
// Field reads on top of ReadChecked for the scene readers that take a stream
// directly: each reads one little-endian field or raises the read failure,
// so a record cut anywhere ends in the user's error text, never in garbage.

#include "engine/core/geometry/VectCnst.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace engine {

inline uint8_t ReadU8(Stream* s)
{
    uint8_t b = 0;
    ReadChecked(s, &b, 1);
    return b;
}

inline int8_t ReadI8(Stream* s) { return static_cast<int8_t>(ReadU8(s)); }

inline uint16_t ReadU16(Stream* s)
{
    uint8_t b[2] = {};
    ReadChecked(s, b, 2);
    return platform::getU16(b);
}

inline int16_t ReadI16(Stream* s) { return static_cast<int16_t>(ReadU16(s)); }

inline int32_t ReadI32(Stream* s)
{
    uint8_t b[4] = {};
    ReadChecked(s, b, 4);
    return platform::getI32(b);
}

inline float ReadF32(Stream* s)
{
    uint8_t b[4] = {};
    ReadChecked(s, b, 4);
    return platform::getF32(b);
}

// A record whose bytes are all there but cannot be right (a count beyond
// what remains, a tree deeper than any figure): the same failure a cut
// record gives, with the reader's position.
[[noreturn]] inline void RaiseCorrupt(Stream* s)
{
    ReadError = -2;
    char detail[64];
    std::snprintf(detail, sizeof detail, "[P:%lld S:%lld]", static_cast<long long>(s->Position()), static_cast<long long>(s->Size()));
    throw ReadFailure(std::string(kReadFailedText) + "\n\rSoubor je poškozen nebo má neplatný formát\r" + detail);
}

}

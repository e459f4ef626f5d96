#pragma once
// Field reads from a stream one at a time, for the readers that have not yet
// moved to a cursor of their own (the tape server, the time line, the clip
// list): each is a checked read through ReadChecked, so a record cut
// anywhere ends in the user's error text, never in garbage.

#include "engine/core/geometry/VectCnst.h"

#include <cstdint>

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
// what remains): the same failure a cut record gives, with the stream's
// position.
[[noreturn]] inline void RaiseCorrupt(Stream* s)
{
    platform::CursorFault fault;
    fault.kind = platform::CursorFault::Kind::Invalid;
    fault.record = "stream";
    fault.offset = static_cast<uint64_t>(s->Position());
    fault.total = static_cast<uint64_t>(s->Size());
    RaiseReadFault(fault);
}

}

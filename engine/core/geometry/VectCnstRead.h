#pragma once
// Field reads from a stream one at a time, for the readers that have not yet
// moved to a cursor of their own (the tape server, the clip list, the
// cassette player's block loader): each is a checked read through
// ReadChecked, so a record cut anywhere ends in the user's error text.

#include "engine/core/geometry/VectCnst.h"

#include <cstdint>

namespace engine {

inline int32_t ReadI32(Stream* s)
{
    uint8_t b[4] = {};
    ReadChecked(s, b, 4);
    return platform::getI32(b);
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

#pragma once
// The ReadError number a read ends with, for tests that pin it.

#include "engine/core/files/ReadFailure.h"

#include <cstdint>

namespace testsupport {

// The number of the ReadFailure that read raises; kReadOk when it raises none.
template <class Read>
int32_t readErrorOf(Read&& read)
{
    try {
        read();
    } catch (const engine::ReadFailure& e) {
        return e.ReadError();
    }
    return engine::kReadOk;
}

}

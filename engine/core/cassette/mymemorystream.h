#pragma once
// A memory stream that a download thread fills while a player reads it. Both
// sides hold the stream's lock around every access; the lock is re-entrant,
// so a reader that holds it may call code that takes it again.

#include "platform/stream/Stream.h"

#include <mutex>

namespace engine {

class TMymemoryStream : public platform::MemoryStream {
public:
    TMymemoryStream() = default;
    ~TMymemoryStream() override = default;
    TMymemoryStream(const TMymemoryStream&) = delete;
    TMymemoryStream& operator=(const TMymemoryStream&) = delete;

    void Lock();
    void Unlock();

private:
    std::recursive_mutex m_lock;
};

}

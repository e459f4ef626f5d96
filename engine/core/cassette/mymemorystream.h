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

// Holds a stream that a download fills under its lock, so that its size and
// position do not move while a block is found and read; any other stream is
// left as it is.
class TDownloadLock {
public:
    explicit TDownloadLock(platform::Stream* s) : m_stream(dynamic_cast<TMymemoryStream*>(s))
    {
        if (m_stream)
            m_stream->Lock();
    }
    ~TDownloadLock()
    {
        if (m_stream)
            m_stream->Unlock();
    }
    TDownloadLock(const TDownloadLock&) = delete;
    TDownloadLock& operator=(const TDownloadLock&) = delete;

private:
    TMymemoryStream* m_stream;
};

}

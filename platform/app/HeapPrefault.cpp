#include "platform/app/HeapPrefault.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <system_error>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace platform {

namespace {

constexpr int kHeapBlockLimit = 32 << 20;

}

HeapPrefault::HeapPrefault(std::size_t bytes)
{
    mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit);
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * bytes));
    void* block = std::malloc(bytes);
    if (!block)
        return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(page - 1);
    std::free(block);
    if (end <= begin)
        return;
    try {
        // In small pieces: the call holds the address space's lock, which
        // the main thread's own mappings (libraries, font files) wait for.
        m_worker = std::thread([begin, end, piece = 64 * page] {
            for (std::uintptr_t at = begin; at < end; at += piece)
                madvise(reinterpret_cast<void*>(at), std::min(piece, end - at), MADV_POPULATE_WRITE);
        });
    } catch (const std::system_error&) {
    }
}

HeapPrefault::~HeapPrefault()
{
    if (m_worker.joinable())
        m_worker.join();
}

}

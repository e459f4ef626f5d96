#pragma once
// Takes the first page faults of the main thread's heap on a worker thread.
//
// A program's start writes a few megabytes of fresh heap (its window's
// backing store, the display's pictures, the fonts' caches), and the first
// write to each page costs a page fault, which on a virtual machine costs
// as much as thousands of instructions. Made first thing in main(), this
// object grows the heap by the given size and gives it back at once, so
// that the main thread's next allocations are carved from it, while a worker
// has the kernel map those pages in one call (which writes nothing: pages
// the main thread has reached by then are left as they are). The heap keeps
// blocks up to 32 MiB itself instead of mapping each on its own, and keeps
// its free top up to twice the size, so that pictures freed and made again
// reuse the pages.
//
// Without a thread, or on a kernel without that call, nothing is faulted
// in ahead and the program runs as before.

#include <cstddef>
#include <thread>

namespace platform {

class HeapPrefault {
public:
    explicit HeapPrefault(std::size_t bytes);
    ~HeapPrefault();
    HeapPrefault(const HeapPrefault&) = delete;
    HeapPrefault& operator=(const HeapPrefault&) = delete;

private:
    std::thread m_worker;
};

}

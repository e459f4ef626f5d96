#pragma once
// Appends blocks of bytes to a file on a thread of its own, so that the next
// block is gathered while the last one goes to the file: reading a frame and
// writing the one before then take two processors' time, not the sum.
//
// The caller fills the block it is lent and hands it over; the thread writes
// the handed blocks in order at the file's position. Until Drain returns,
// nothing else may use the file. A failed write is thrown (IoError) by the
// next Hand or Drain; later blocks are then dropped. Blocks are not zeroed.
// One caller thread.

#include "platform/stream/Stream.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class BlockWriter {
public:
    // blocks (at least 2) of blockBytes each; the file is not owned.
    BlockWriter(FileStream& file, size_t blockBytes, int blocks);
    // Waits for the block being written; the ones not yet written are dropped.
    ~BlockWriter();
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    // The lent block: Capacity bytes at Data.
    uint8_t* Data() { return lent().data; }
    size_t Capacity() { return lent().capacity; }
    // Makes the lent block hold at least size bytes; what it held is lost.
    void Grow(size_t size);
    // Hands the first size bytes of the lent block to the thread and lends
    // the next block once the thread is done with it.
    void Hand(size_t size);
    // Waits until every handed block is in the file.
    void Drain();

private:
    struct Release {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    using Memory = std::unique_ptr<uint8_t, Release>;
    struct Block {
        uint8_t* data = nullptr;
        size_t capacity = 0;
        size_t size = 0;
        Memory grown;  // when the block outgrew its place in m_memory
    };

    static Memory allocate(size_t size);
    // Only the caller changes m_handed, and the thread never touches the
    // lent block.
    Block& lent() { return m_blocks[m_handed % m_blocks.size()]; }
    // Throws the write's failure; the lock is held.
    void throwFailure();
    void run();

    FileStream& m_file;
    Memory m_memory;  // every block's first place, one after another
    std::vector<Block> m_blocks;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Blocks handed over and written (or dropped after a failure); only the
    // caller changes m_handed, only the thread m_written.
    uint64_t m_handed = 0;
    uint64_t m_written = 0;
    bool m_stop = false;
    std::string m_failure;
    std::thread m_thread;  // started once the blocks are laid out
};

}

#include "platform/stream/BlockWriter.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>

namespace platform {

namespace {

constexpr size_t kHugePage = size_t { 2 } << 20;

}

BlockWriter::BlockWriter(FileStream& file, size_t blockBytes, int blocks)
    : m_file(file)
    , m_memory(allocate(blockBytes * static_cast<size_t>(std::max(blocks, 2))))
    , m_blocks(static_cast<size_t>(std::max(blocks, 2)))
{
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        m_blocks[i].data = m_memory.get() + i * blockBytes;
        m_blocks[i].capacity = blockBytes;
    }
    m_thread = std::thread([this] { run(); });
}

BlockWriter::~BlockWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

// In whole huge pages, which the system is asked to use: a few faults in
// place of one for every small page, and fewer address translations missed
// while the bytes are copied in and out.
BlockWriter::Memory BlockWriter::allocate(size_t size)
{
    const size_t length = (std::max<size_t>(size, 1) + kHugePage - 1) / kHugePage * kHugePage;
    Memory memory(static_cast<uint8_t*>(std::aligned_alloc(kHugePage, length)));
    if (!memory)
        throw std::bad_alloc();
    ::madvise(memory.get(), length, MADV_HUGEPAGE);
    return memory;
}

void BlockWriter::Grow(size_t size)
{
    Block& block = lent();
    if (size <= block.capacity)
        return;
    block.grown.reset();  // before the new one, so that both are never held
    block.grown = allocate(size);
    block.data = block.grown.get();
    block.capacity = size;
}

void BlockWriter::Hand(size_t size)
{
    std::unique_lock lock(m_mutex);
    lent().size = size;
    ++m_handed;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_handed - m_written < m_blocks.size(); });
    throwFailure();
}

void BlockWriter::Drain()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_written == m_handed; });
    throwFailure();
}

void BlockWriter::throwFailure()
{
    if (!m_failure.empty())
        throw IoError(m_failure);
}

void BlockWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || m_written < m_handed; });
        if (m_stop)
            return;
        const Block& block = m_blocks[m_written % m_blocks.size()];
        if (m_failure.empty()) {
            lock.unlock();
            std::string failure;
            try {
                m_file.WriteBuffer(block.data, static_cast<int64_t>(block.size));
            } catch (const IoError& e) {
                failure = e.what();
            }
            lock.lock();
            m_failure = failure;
        }
        ++m_written;
        m_changed.notify_all();
    }
}

}

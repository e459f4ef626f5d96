#include "engine/core/cassette/compStrm.h"
#include "engine/core/cassette/mymemorystream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using namespace engine;
using namespace std::chrono_literals;

TEST(LockableStream, LockIsReentrantAndHeldUntilTheLastUnlock)
{
    TMymemoryStream s;
    std::atomic<bool> acquired { false };
    s.Lock();
    s.Lock();
    std::thread other([&] {
        s.Lock();
        acquired = true;
        s.Unlock();
    });
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(acquired);
    s.Unlock();
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(acquired);
    s.Unlock();
    other.join();
    EXPECT_TRUE(acquired);
}

// A download appends chunks under the lock while a player reads block after
// block from its own position, holding the lock around each read.
TEST(LockableStream, ReaderTakesEachBlockOfAGrowingStreamOnceItIsWhole)
{
    std::vector<std::vector<uint8_t>> payloads;
    platform::MemoryStream file;
    std::mt19937 gen(11);
    for (size_t n : { 500u, 0u, 20000u }) {
        std::vector<uint8_t> p(n);
        for (auto& x : p)
            x = static_cast<uint8_t>(gen() % 7);
        platform::MemoryStream src(p);
        CompressBlock(&src, &file);
        payloads.push_back(std::move(p));
    }

    // The reader tries again only once the stream has grown, so the two take
    // turns at the lock however slow the machine is.
    TMymemoryStream stream;
    std::mutex progress;
    std::condition_variable grew;
    size_t chunks = 0;
    bool finished = false;
    std::thread download([&] {
        const auto& bytes = file.bytes();
        for (size_t at = 0; at < bytes.size(); at += 37) {
            stream.Lock();
            stream.SetPosition(stream.Size());
            stream.WriteBuffer(bytes.data() + at, static_cast<int64_t>(std::min<size_t>(37, bytes.size() - at)));
            stream.Unlock();
            std::lock_guard<std::mutex> lock(progress);
            ++chunks;
            grew.notify_all();
        }
        std::lock_guard<std::mutex> lock(progress);
        finished = true;
        grew.notify_all();
    });

    std::vector<std::vector<uint8_t>> got;
    int64_t readPosition = 0;
    while (got.size() < payloads.size()) {
        size_t chunksBefore = 0;
        bool wasFinished = false;
        {
            std::lock_guard<std::mutex> lock(progress);
            chunksBefore = chunks;
            wasFinished = finished;
        }
        platform::MemoryStream block;
        stream.Lock();
        stream.SetPosition(readPosition);
        const BlockResult r = DecompressBlock(&stream, &block);
        stream.Unlock();
        if (r.status == BlockStatus::Damaged) {
            ADD_FAILURE() << "block refused at " << readPosition;
            break;
        }
        if (r.status == BlockStatus::Ok) {
            got.push_back(block.bytes());
            readPosition = r.position;
            continue;
        }
        if (wasFinished) {
            ADD_FAILURE() << "block at " << readPosition << " never whole";
            break;
        }
        // The limit only guards against a download that hangs.
        std::unique_lock<std::mutex> lock(progress);
        if (!grew.wait_for(lock, 60s, [&] { return chunks != chunksBefore || finished; })) {
            ADD_FAILURE() << "the download stopped";
            break;
        }
    }
    download.join();
    EXPECT_EQ(got, payloads);
    EXPECT_EQ(readPosition, file.Size());
}

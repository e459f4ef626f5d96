#include "platform/stream/AtomicFile.h"
#include "platform/stream/BlockWriter.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Hands a piece of each size, every byte telling its piece and place;
// returns the bytes handed.
std::vector<uint8_t> handPieces(BlockWriter& writer, const std::vector<size_t>& sizes)
{
    std::vector<uint8_t> handed;
    for (size_t piece = 0; piece < sizes.size(); ++piece) {
        writer.Grow(sizes[piece]);
        for (size_t i = 0; i < sizes[piece]; ++i)
            writer.Data()[i] = static_cast<uint8_t>(piece * 31 + i);
        handed.insert(handed.end(), writer.Data(), writer.Data() + sizes[piece]);
        writer.Hand(sizes[piece]);
    }
    return handed;
}

}

TEST(BlockWriter, HandedBlocksReachTheFileWholeAndInOrder)
{
    struct Case {
        size_t blockBytes;
        int blocks;
        std::vector<size_t> sizes;
    };
    std::vector<size_t> many;
    for (size_t i = 0; i < 200; ++i)
        many.push_back(1 + (i * 997) % 4096);
    const Case cases[] = {
        { 16, 2, { 16, 5, 16, 1, 16, 3 } },
        // Pieces larger than a block, some blocks grown twice.
        { 8, 3, { 8, 100, 8, 8, 300, 2, 8, 5000, 1 } },
        // Every block used many times over.
        { 4096, 4, many },
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        std::vector<uint8_t> handed;
        {
            AtomicFile file(dir.file("out.bin"));
            BlockWriter writer(file.stream(), c.blockBytes, c.blocks);
            handed = handPieces(writer, c.sizes);
            writer.Drain();
            file.Commit();
        }
        EXPECT_EQ(readWholeFile(dir.file("out.bin")), handed) << c.sizes.size() << " pieces";
    }
}

TEST(BlockWriter, AFailedWriteIsThrownAndTheBlocksAfterItAreDropped)
{
    testsupport::TempDir dir;
    FileStream file(dir.file("out.bin"), FileMode::Create);
    {
        BlockWriter writer(file, 1000, 2);
        testsupport::FileSizeLimit full(1500);
        EXPECT_THROW(
            {
                handPieces(writer, std::vector<size_t>(20, 1000));
                writer.Drain();
            },
            IoError);
        EXPECT_THROW(writer.Drain(), IoError);
    }
    const std::vector<uint8_t> stored = readWholeFile(dir.file("out.bin"));
    ASSERT_EQ(stored.size(), 1500u);
    for (size_t i = 0; i < stored.size(); ++i)
        ASSERT_EQ(stored[i], static_cast<uint8_t>((i / 1000) * 31 + i % 1000)) << i;
}

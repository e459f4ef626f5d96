#pragma once
// A small RIFF reader for tests: lists the chunks of a file with their
// offsets, so that tests can check fields that players do not report.

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct RiffChunk {
    std::string id;       // chunk id, or "LIST:xxxx" / "RIFF:xxxx" for lists
    uint64_t offset = 0;  // of the chunk header
    uint32_t size = 0;    // of the data
    int depth = 0;
};

// Walks every chunk of every RIFF segment in the file; throws on a chunk
// that runs past its parent.
std::vector<RiffChunk> walkRiff(const std::vector<uint8_t>& bytes);
const RiffChunk* findChunk(const std::vector<RiffChunk>& chunks, const std::string& id, int nth = 0);

}

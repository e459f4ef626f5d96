#include "tests/support/RiffWalker.h"

#include "platform/stream/Endian.h"

#include <stdexcept>

namespace testsupport {

namespace {

void walk(const std::vector<uint8_t>& b, uint64_t from, uint64_t to, int depth, std::vector<RiffChunk>& out)
{
    uint64_t at = from;
    while (at + 8 <= to) {
        std::string id(reinterpret_cast<const char*>(&b[at]), 4);
        uint32_t size = platform::getU32(&b[at + 4]);
        if (size > to - at - 8)
            throw std::runtime_error("chunk " + id + " runs past its parent");
        if ((id == "RIFF" || id == "LIST") && size >= 4) {
            out.push_back({ id + ":" + std::string(reinterpret_cast<const char*>(&b[at + 8]), 4), at, size, depth });
            walk(b, at + 12, at + 8 + size, depth + 1, out);
        } else {
            out.push_back({ id, at, size, depth });
        }
        at += 8 + size + (size & 1);
    }
}

}

std::vector<RiffChunk> walkRiff(const std::vector<uint8_t>& bytes)
{
    std::vector<RiffChunk> chunks;
    walk(bytes, 0, bytes.size(), 0, chunks);
    return chunks;
}

const RiffChunk* findChunk(const std::vector<RiffChunk>& chunks, const std::string& id, int nth)
{
    for (const auto& c : chunks)
        if (c.id == id && nth-- == 0)
            return &c;
    return nullptr;
}

}

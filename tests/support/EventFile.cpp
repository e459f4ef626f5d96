#include "tests/support/EventFile.h"

#include "platform/stream/Stream.h"

namespace testsupport {

std::vector<uint8_t> eventText(const std::vector<std::string>& lines)
{
    std::vector<uint8_t> text;
    for (const std::string& line : lines) {
        text.insert(text.end(), line.begin(), line.end());
        text.push_back('\r');
        text.push_back('\n');
    }
    return text;
}

void writeEventFile(const std::filesystem::path& path, const std::vector<std::string>& lines)
{
    platform::writeFileAtomically(path, eventText(lines));
}

void writeEventBlock(platform::ByteWriter& out, const std::vector<std::string>& lines)
{
    const std::vector<uint8_t> text = eventText(lines);
    out.u32(static_cast<uint32_t>(text.size()));
    out.bytes(text.data(), text.size());
}

}

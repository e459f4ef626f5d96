// The head of an HTTP response as a server sends it, taken line by line as
// the download's transfer takes it, to the length it announces for the body.

#include "platform/http/HttpTransfer.h"
#include "tests/fuzz/FuzzTarget.h"

#include <string>
#include <string_view>

ZOTA_FUZZ_TARGET(httpheader)
{
    std::string_view head(reinterpret_cast<const char*>(data.data()), data.size());
    int64_t length = -1;
    while (!head.empty()) {
        const size_t end = head.find('\n');
        const std::string_view line = head.substr(0, end == std::string_view::npos ? head.size() : end + 1);
        head.remove_prefix(line.size());
        length = platform::ContentLengthAfterLine(line, length);
        fuzz::check(length >= -1, "a length is a byte count or none");
        if (length >= 0)
            fuzz::check(platform::ParseContentLength(std::to_string(length)) == length, "a length reads back as written");
    }
}

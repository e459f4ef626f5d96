#include "platform/http/HttpTransfer.h"

#include <gtest/gtest.h>

TEST(ContentLength, OnlyDecimalDigitsAreALength)
{
    struct Case {
        const char* value;
        std::optional<int64_t> length;
    };
    const Case cases[] = {
        { " 1234\r\n", 1234 },
        { "0", 0 },
        { "9223372036854775807", INT64_MAX },
        { "9223372036854775808", std::nullopt },
        { "", std::nullopt },
        { "  \r\n", std::nullopt },
        { "abc", std::nullopt },
        { "12abc", std::nullopt },
        { "-5", std::nullopt },
        { "+5", std::nullopt },
        { "1 2", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(platform::ParseContentLength(c.value), c.length);
    }
}

#include "platform/codepage/Cp1250.h"
#include "platform/codepage/Cp1250Case.h"

#include <gtest/gtest.h>

using namespace platform;

// Every byte against Unicode's own case mapping, wherever the other case is
// in the code page as one letter (µ and ß have none there).
TEST(Cp1250Case, AgreesWithUnicodeForEveryByte)
{
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const QString ch = fromCp1250(byte);
        auto expected = [&](const QString& other) {
            const std::string back = toCp1250(other);
            return other.size() == 1 && fromCp1250(back) == other ? back : byte;
        };
        EXPECT_EQ(std::string(1, lowerCp1250(byte[0])), expected(ch.toLower())) << "byte " << b;
        EXPECT_EQ(std::string(1, upperCp1250(byte[0])), expected(ch.toUpper())) << "byte " << b;
    }
    EXPECT_EQ(upperCp1250(std::string("P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2")),
              "P\xD8\xCDLI\x8A \x8ELU\x8DOU\xC8K\xDD K\xD9\xD2");
}

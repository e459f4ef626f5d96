#include "platform/codepage/Cp1250Case.h"

#include <array>
#include <cstdint>

namespace platform {

namespace {

struct CaseTables {
    std::array<uint8_t, 256> lower {};
    std::array<uint8_t, 256> upper {};
};

constexpr CaseTables makeTables()
{
    CaseTables t;
    for (int i = 0; i < 256; ++i) {
        t.lower[i] = static_cast<uint8_t>(i);
        t.upper[i] = static_cast<uint8_t>(i);
    }
    auto pair = [&t](int up, int low) {
        t.lower[up] = static_cast<uint8_t>(low);
        t.upper[low] = static_cast<uint8_t>(up);
    };
    for (int c = 'A'; c <= 'Z'; ++c)
        pair(c, c + 0x20);
    // Š Ś Ť Ž Ź, Ł Ą Ş Ż Ľ sit apart from their small letters.
    pair(0x8A, 0x9A);
    pair(0x8C, 0x9C);
    pair(0x8D, 0x9D);
    pair(0x8E, 0x9E);
    pair(0x8F, 0x9F);
    pair(0xA3, 0xB3);
    pair(0xA5, 0xB9);
    pair(0xAA, 0xBA);
    pair(0xAF, 0xBF);
    pair(0xBC, 0xBE);
    // Ŕ..Ţ lie 0x20 below ŕ..ţ; 0xD7 and 0xF7 are the multiplication and
    // division signs.
    for (int c = 0xC0; c <= 0xDE; ++c)
        if (c != 0xD7)
            pair(c, c + 0x20);
    return t;
}

constexpr CaseTables kTables = makeTables();

}

char lowerCp1250(char c)
{
    return static_cast<char>(kTables.lower[static_cast<uint8_t>(c)]);
}

char upperCp1250(char c)
{
    return static_cast<char>(kTables.upper[static_cast<uint8_t>(c)]);
}

std::string lowerCp1250(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = lowerCp1250(c);
    return out;
}

std::string upperCp1250(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = upperCp1250(c);
    return out;
}

}

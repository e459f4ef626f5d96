#include "platform/codepage/Cp1250.h"

#include <array>
#include <cstdio>
#include <optional>
#include <unordered_map>

namespace platform {

namespace {

// Code points of bytes 0x80..0xFF. The five bytes the code page leaves
// undefined map to the C1 control of the same value, so that every byte
// survives a round trip through Unicode.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

const std::unordered_map<char16_t, uint8_t>& reverseTable()
{
    static const std::unordered_map<char16_t, uint8_t> table = [] {
        std::unordered_map<char16_t, uint8_t> t;
        for (size_t i = 0; i < kHighHalf.size(); ++i)
            t.emplace(kHighHalf[i], static_cast<uint8_t>(0x80 + i));
        return t;
    }();
    return table;
}

constexpr char kPathEscape = '\x81';

// A character that a stored path keeps as an escape: one the code page lacks.
bool needsEscape(char32_t c)
{
    return c >= 0x80 && (c > 0xFFFF || !reverseTable().contains(static_cast<char16_t>(c)));
}

// The character of the escape whose digits begin at from, and how many bytes
// (digits and ";") it takes; only the one form toCp1250Path writes counts.
std::optional<char32_t> escapedAt(std::string_view bytes, size_t from, size_t& length)
{
    char32_t c = 0;
    size_t i = from;
    for (; i < bytes.size() && i - from < 6; ++i) {
        const char b = bytes[i];
        const int digit = b >= '0' && b <= '9' ? b - '0' : b >= 'A' && b <= 'F' ? b - 'A' + 10 : -1;
        if (digit < 0 || (i == from && digit == 0))
            break;
        c = c * 16 + static_cast<char32_t>(digit);
    }
    if (i == from || i >= bytes.size() || bytes[i] != ';')
        return std::nullopt;
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || !needsEscape(c))
        return std::nullopt;
    length = i + 1 - from;
    return c;
}

}

QString fromCp1250(std::string_view bytes)
{
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (char c : bytes) {
        auto b = static_cast<uint8_t>(c);
        out.append(QChar(b < 0x80 ? char16_t(b) : kHighHalf[b - 0x80]));
    }
    return out;
}

std::string toCp1250(const QString& text)
{
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    const auto& reverse = reverseTable();
    for (QChar ch : text) {
        char16_t u = ch.unicode();
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
            continue;
        }
        auto it = reverse.find(u);
        out.push_back(it == reverse.end() ? '?' : static_cast<char>(it->second));
    }
    return out;
}

std::string toCp1250Path(const QString& text)
{
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (QChar::isSurrogate(c)) {
            out.push_back('?');  // half a character names nothing
        } else if (needsEscape(c)) {
            char digits[10];
            std::snprintf(digits, sizeof digits, "%X;", static_cast<unsigned>(c));
            out.push_back(kPathEscape);
            out += digits;
        } else if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(reverseTable().at(static_cast<char16_t>(c))));
        }
    }
    return out;
}

QString fromCp1250Path(std::string_view bytes)
{
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    size_t plain = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        size_t length = 0;
        if (bytes[i] != kPathEscape)
            continue;
        const std::optional<char32_t> c = escapedAt(bytes, i + 1, length);
        if (!c)
            continue;
        out += fromCp1250(bytes.substr(plain, i - plain));
        if (QChar::requiresSurrogates(*c)) {
            out += QChar(QChar::highSurrogate(*c));
            out += QChar(QChar::lowSurrogate(*c));
        } else {
            out += QChar(static_cast<char16_t>(*c));
        }
        i += length;
        plain = i + 1;
    }
    out += fromCp1250(bytes.substr(plain));
    return out;
}

bool cp1250Holds(const QString& text)
{
    return fromCp1250Path(toCp1250(text)) == text;
}

}

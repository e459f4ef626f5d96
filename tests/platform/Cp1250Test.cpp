#include "platform/codepage/Cp1250.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Cp1250, CzechTextBothWays)
{
    // "Příliš žluťoučký kůň" in Windows-1250 bytes.
    const std::string bytes = "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2";
    QString text = fromCp1250(bytes);
    EXPECT_EQ(text, QString::fromUtf8("Příliš žluťoučký kůň"));
    EXPECT_EQ(toCp1250(text), bytes);
}

TEST(Cp1250, EveryByteSurvivesRoundTrip)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(toCp1250(fromCp1250(all)), all);
    // The bytes the code page leaves undefined still come back.
    for (char b : std::string("\x81\x83\x88\x90\x98"))
        EXPECT_EQ(toCp1250(fromCp1250(std::string(1, b))), std::string(1, b));
}

TEST(Cp1250, UnmappableCharacterBecomesQuestionMark)
{
    EXPECT_EQ(toCp1250(QString::fromUtf8("a\u4E2Db")), "a?b");
}

TEST(Cp1250, PathsKeepCharactersTheCodePageLacks)
{
    const struct { const char* text; std::string stored; } cases[] = {
        { "日本 Ω.tape", "\x81" "65E5;\x81" "672C; \x81" "3A9;.tape" },
        { "Čáp_Shot", "\xC8\xE1p_Shot" },
        { "a😀b", "a\x81" "1F600;b" },
        { "\u0081x", "\x81x" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toCp1250Path(QString::fromUtf8(c.text)), c.stored) << c.text;
        EXPECT_EQ(fromCp1250Path(c.stored), QString::fromUtf8(c.text)) << c.text;
    }
    // Only the form written is read back: whatever else follows 0x81 stays as
    // the code page reads it, and comes back as the same bytes.
    for (const std::string bytes : { "\x81" "41;", "\x81" "065E5;", "\x81" "65e5;", "\x81" "D800;", "\x81" "110000;",
                                     "\x81" "65E5", "\x81;", "\x81" "1234567;", "\x81" "20AC;" }) {
        EXPECT_EQ(fromCp1250Path(bytes), fromCp1250(bytes)) << bytes;
        EXPECT_EQ(toCp1250Path(fromCp1250Path(bytes)), bytes) << bytes;
    }
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(toCp1250Path(fromCp1250Path(all)), all);
}

TEST(Cp1250, TypedNamesTheCodePageHolds)
{
    const struct { const char* text; bool held; } cases[] = {
        { "Příliš žluťoučký kůň", true },
        { "", true },
        { "日本 Ω", false },
        { "Ω", false },
        { "a😀", false },
        // Typed bytes that would read back as another name.
        { "\u0081" "65E5;", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp1250Holds(QString::fromUtf8(c.text)), c.held) << c.text;
}

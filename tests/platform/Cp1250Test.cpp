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

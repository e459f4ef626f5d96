#include "engine/controls/TimeEdit.h"

#include <gtest/gtest.h>

#include <limits>

using namespace engine;

TEST(TimeEdit, CaptionAsTimeOrNumber)
{
    struct Case { int32_t value, divider; const char* text; };
    const Case cases[] = {
        { 122, 5, "0:24.4" },
        { 123, 5, "0:24.6" },
        { 18000, 5, "1: 0:00.0" },
        { 301, 5, "1:00.2" },
        { 0, 5, "0:00.0" },
        { 4, 5, "0:00.8" },
        { 3599 * 5, 5, "59:59.0" },
        { 123, 0, "123" },
        { -7, 0, "-7" },
        { 25, 10, "0:02.5" },
    };
    for (const Case& c : cases) {
        TTimeEdit edit;
        edit.SetTimeValue(c.value);
        edit.SetTDivider(c.divider);
        EXPECT_EQ(edit.text().toStdString(), c.text) << c.value << " / " << c.divider;
    }
}

TEST(TimeEdit, EitherSetterRebuildsTheCaption)
{
    TTimeEdit edit;
    edit.SetTDivider(5);
    edit.SetTimeValue(10);
    EXPECT_EQ(edit.text(), QStringLiteral("0:02.0"));
    edit.SetTDivider(0);
    EXPECT_EQ(edit.text(), QStringLiteral("10"));
}

TEST(TimeEdit, LowestCountOverMinusOneDoesNotOverflow)
{
    TTimeEdit edit;
    edit.SetTimeValue(std::numeric_limits<int32_t>::min());
    edit.SetTDivider(-1);
    EXPECT_TRUE(edit.text().startsWith(QStringLiteral("596523: "))) << edit.text().toStdString();
}

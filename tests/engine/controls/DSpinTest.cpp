#include "engine/controls/DSpin.h"
#include "tests/support/Pictures.h"

#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace engine;

TEST(FormatFloat, Patterns)
{
    struct Case { const char* pattern; double value; const char* text; };
    const Case cases[] = {
        { "0.00", 1.5, "1.50" },
        { "0.00", 51.0 / 50, "1.02" },
        { "0.0", 0.25, "0.3" },   // halves away from zero
        { "0.0", -0.05, "-0.1" },
        { "0", -0.4, "0" },       // no sign on a rounded zero
        { "0", 2.5, "3" },
        { "0.##", 2.5, "2.5" },
        { "0.##", 2, "2" },
        { "#.##", 0.5, ".5" },
        { "000", 7, "007" },
        { "#,##0", 1234567, "1,234,567" },
        { "0 'px'", 3, "3 px" },
        { "x0", 4, "x4" },
        { "", 0.1, "0.1" },
        { "", 250, "250" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromLatin1(c.pattern), c.value).toStdString(), c.text) << c.pattern << " " << c.value;
}

namespace {

struct Spin {
    TDSpin spin;
    int changes = 0;

    Spin(int32_t small, int32_t large, int32_t lo, int32_t hi)
    {
        spin.SetIncremet(small);
        spin.SetIncremetD(large);
        spin.SetIMin(lo);
        spin.SetIMax(hi);
        spin.OnChange = [this](QObject*) { ++changes; };
    }
};

}

TEST(DSpin, ValueClampsAndShowsTheScaledNumber)
{
    TDSpin spin;
    spin.SetIMin(-10);
    spin.SetIMax(100);
    struct Case { int32_t in, out; };
    for (const Case c : { Case { 150, 100 }, Case { -50, -10 }, Case { 7, 7 } }) {
        spin.Setvalue(c.in);
        EXPECT_EQ(spin.value(), c.out) << c.in;
    }
    spin.SetIMin(50);
    spin.SetIMax(10);
    spin.Setvalue(30);
    EXPECT_EQ(spin.value(), 10);  // the upper bound wins when they cross

    spin.SetIMin(5);
    spin.SetIMax(250);
    spin.SetDivider(50);
    spin.SetIFormat(QStringLiteral("0.00"));
    spin.Setvalue(51);
    EXPECT_EQ(spin.disp->Caption(), QStringLiteral("1.02 "));
    spin.SetDivider(0);
    spin.SetIFormat(QStringLiteral("0"));
    spin.Setvalue(42);
    EXPECT_EQ(spin.disp->Caption(), QStringLiteral("42 "));
}

// Small step 1 held on the small up button: +1 at once, the next after
// 400 ms, then every 100 ms; twice as far from the 21st tick and ten times
// from the 51st.
TEST(DSpin, HeldStepButtonAccelerates)
{
    Spin s(1, 10, 0, 100000);
    QTest::mousePress(s.spin.ToolButton9, Qt::LeftButton);
    EXPECT_EQ(s.spin.value(), 1);
    EXPECT_TRUE(s.spin.Timer1->isActive());
    EXPECT_EQ(s.spin.Timer1->interval(), 400);
    s.spin.Timer1Timer();
    EXPECT_EQ(s.spin.value(), 2);
    EXPECT_EQ(s.spin.Timer1->interval(), 100);
    for (int tick = 2; tick <= 20; ++tick)
        s.spin.Timer1Timer();
    EXPECT_EQ(s.spin.value(), 21);
    s.spin.Timer1Timer();
    EXPECT_EQ(s.spin.value(), 23);
    for (int tick = 22; tick <= 50; ++tick)
        s.spin.Timer1Timer();
    EXPECT_EQ(s.spin.value(), 81);
    s.spin.Timer1Timer();
    EXPECT_EQ(s.spin.value(), 91);
    EXPECT_EQ(s.changes, 52);

    QTest::mouseRelease(s.spin.ToolButton9, Qt::LeftButton);
    EXPECT_FALSE(s.spin.Timer1->isActive());
    s.spin.Timer1Timer();  // a tick already queued changes nothing
    EXPECT_EQ(s.spin.value(), 91);
    EXPECT_EQ(s.changes, 52);
}

TEST(DSpin, EachButtonStepsItsWayAndTheRightButtonTenfold)
{
    struct Case { QToolButton* TDSpin::*button; Qt::MouseButton mouse; int32_t first, afterTick; };
    const Case cases[] = {
        { &TDSpin::ToolButton1, Qt::LeftButton, 470, 440 },
        { &TDSpin::ToolButton2, Qt::LeftButton, 497, 494 },
        { &TDSpin::ToolButton9, Qt::LeftButton, 503, 506 },
        { &TDSpin::ToolButton10, Qt::LeftButton, 530, 560 },
        { &TDSpin::ToolButton9, Qt::RightButton, 530, 560 },
        { &TDSpin::ToolButton1, Qt::RightButton, 200, -100 },
    };
    for (const Case& c : cases) {
        Spin s(3, 30, -1000, 1000);
        s.spin.Setvalue(500);
        QToolButton* button = s.spin.*c.button;
        QTest::mousePress(button, c.mouse);
        EXPECT_EQ(s.spin.value(), c.first);
        s.spin.Timer1Timer();
        EXPECT_EQ(s.spin.value(), c.afterTick);
        QTest::mouseRelease(button, c.mouse);
        EXPECT_FALSE(s.spin.Timer1->isActive());
    }
}

TEST(DSpin, ChangeFiresOnlyWhenTheValueMoves)
{
    Spin s(5, 50, 0, 100);
    s.spin.Setvalue(99);
    QTest::mousePress(s.spin.ToolButton9, Qt::LeftButton);
    EXPECT_EQ(s.spin.value(), 100);
    EXPECT_EQ(s.changes, 1);
    s.spin.Timer1Timer();
    EXPECT_EQ(s.spin.value(), 100);
    EXPECT_EQ(s.changes, 1);
    QTest::mouseRelease(s.spin.ToolButton9, Qt::LeftButton);

    s.spin.setEnabled(false);
    QTest::mousePress(s.spin.ToolButton2, Qt::RightButton);
    EXPECT_EQ(s.spin.value(), 100);
    EXPECT_FALSE(s.spin.Timer1->isActive());
}

TEST(DSpin, ResetRestoresTheDefaultAndAlwaysFires)
{
    Spin s(1, 10, 0, 100);
    s.spin.SetvalueDef(50);
    s.spin.Setvalue(20);
    QTest::mouseClick(s.spin.disp, Qt::LeftButton);
    EXPECT_EQ(s.spin.value(), 50);
    EXPECT_EQ(s.changes, 1);
    QTest::mouseClick(s.spin.ToolButton3, Qt::LeftButton);
    EXPECT_EQ(s.spin.value(), 50);
    EXPECT_EQ(s.changes, 2);
}

TEST(DSpin, RepeatRunsOnItsTimer)
{
    Spin s(1, 10, 0, 1000);
    s.spin.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.spin));
    QTest::mousePress(s.spin.ToolButton9, Qt::LeftButton);
    EXPECT_EQ(s.spin.value(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.spin.value() >= 3; }, 5000));
    QTest::mouseRelease(s.spin.ToolButton9, Qt::LeftButton);
    const int32_t held = s.spin.value();
    QTest::qWait(250);
    EXPECT_EQ(s.spin.value(), held);
}

TEST(DSpin, Picture)
{
    Spin s(1, 10, 5, 250);
    s.spin.SetDivider(50);
    s.spin.SetIFormat(QStringLiteral("0.00"));
    s.spin.Setvalue(50);
    s.spin.resize(160, 20);
    s.spin.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.spin));
    testsupport::savePicture(s.spin.grab().toImage(), "dspin");
    EXPECT_EQ(s.spin.disp->Caption(), QStringLiteral("1.00 "));
}

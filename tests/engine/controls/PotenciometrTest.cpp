#include "engine/controls/pothorizPn.h"
#include "tests/support/Pictures.h"

#include <QPainter>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// A 10 x 12 magenta thumb and a step-button picture.
TImageList thumbImages()
{
    TImageList list;
    list.Width = 10;
    list.Height = 12;
    QImage thumb(10, 12, QImage::Format_ARGB32);
    thumb.fill(QColor(255, 0, 255));
    QImage buttons(10, 12, QImage::Format_ARGB32);
    buttons.fill(Qt::transparent);
    QPainter p(&buttons);
    p.setPen(Qt::black);
    p.drawLine(2, 3, 5, 1);
    p.drawLine(5, 1, 8, 3);
    p.drawLine(2, 8, 5, 10);
    p.drawLine(5, 10, 8, 8);
    p.end();
    list.Images = { thumb, buttons };
    return list;
}

// 300 x 19, range 0..1000, value display 60 wide at the right: the track
// spans x 0..239 and y 7..18, the plus button x 281..299 y 7..12, the minus
// button y 13..18, the value's click area x 240..284.
struct Slider {
    TImageList images = thumbImages();
    TPotenciometr slider;
    int changes = 0;
    int clicks = 0;
    std::vector<std::string> order;

    explicit Slider(TCAlign align = CALeft)
    {
        slider.resize(300, 19);
        slider.SetTrack(&images);
        slider.SetMax(1000);
        slider.SetDispalyWidth(60);
        slider.SetCaptAlign(align);
        slider.OnChange = [this](QObject*) { ++changes; };
        slider.OnClick = [this](QObject*) { ++clicks; order.push_back("click"); };
        slider.onMouseUp = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { order.push_back("up"); };
        slider.Render();
    }

    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            slider.RepeatTimer();
    }
};

const QPoint kPlus(290, 9);
const QPoint kMinus(290, 16);
const QPoint kValue(250, 12);

}

TEST(Potenciometr, ValueToXAndBack)
{
    TImageList images = thumbImages();
    TPotenciometr slider;
    slider.resize(200, 19);
    slider.SetTrack(&images);
    EXPECT_EQ(slider.ValueToX(0), 2);
    EXPECT_EQ(slider.ValueToX(100), 188);
    EXPECT_EQ(slider.ValueToX(50), 95);
    EXPECT_EQ(slider.XToValue(95), 50);
    EXPECT_EQ(slider.XToValue(-40), 0);
    EXPECT_EQ(slider.XToValue(500), 100);

    slider.SetMin(100);  // Min >= Max maps everything to 0
    EXPECT_EQ(slider.ValueToX(100), 0);
    EXPECT_EQ(slider.XToValue(95), 0);
}

TEST(Potenciometr, PositionClampsAndFiresOnlyOnChange)
{
    Slider s;
    s.slider.SetMax(100);
    s.slider.SetPosition(0);
    EXPECT_EQ(s.changes, 0);
    s.slider.SetPosition(150);
    EXPECT_EQ(s.slider.Position(), 100);
    EXPECT_EQ(s.changes, 1);
    s.slider.SetPosition(120);  // clamps to the value it already has
    EXPECT_EQ(s.changes, 1);
    s.slider.SetPosition(-5);
    EXPECT_EQ(s.slider.Position(), 0);
    EXPECT_EQ(s.changes, 2);
    s.slider.Setdefvalue(40);
    EXPECT_EQ(s.slider.Position(), 40);
    EXPECT_EQ(s.changes, 3);
}

TEST(Potenciometr, ValueText)
{
    struct Case { int32_t decimals, divider, position; const char* unit; const char* text; };
    const Case cases[] = {
        { 1, 0, 125, " %", "12.5 %" },
        { 0, 5, 12, "", "2" },
        { 2, 0, -5, "", "-0.05" },
        { 0, 0, 7, "", "7" },
        { 3, 2, 1001, "", "0.501" },
        { 6, 0, 7, "", "7.000000" },
    };
    for (const Case& c : cases) {
        TPotenciometr slider;
        slider.SetMin(-1000);
        slider.SetMax(100000);
        slider.SetDecPT(c.decimals);
        slider.SetDivider(c.divider);
        slider.SetUnitText(QString::fromLatin1(c.unit));
        slider.SetPosition(c.position);
        EXPECT_EQ(slider.ValueText().toStdString(), c.text) << c.position;
    }
}

// Plus held with Increment 1: +1 at once, +1 on the 6th to 14th ticks of
// 100 ms, +2 from the 15th, +4 from the 25th; OnClick on every tick.
TEST(Potenciometr, HeldPlusButtonAccelerates)
{
    Slider s;
    QTest::mousePress(&s.slider, Qt::LeftButton, {}, kPlus);
    EXPECT_EQ(s.slider.Position(), 1);
    QTimer* timer = s.slider.findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 100);
    s.ticks(5);
    EXPECT_EQ(s.slider.Position(), 1);
    s.ticks(1);
    EXPECT_EQ(s.slider.Position(), 2);
    s.ticks(8);
    EXPECT_EQ(s.slider.Position(), 10);
    s.ticks(1);
    EXPECT_EQ(s.slider.Position(), 12);
    s.ticks(9);
    EXPECT_EQ(s.slider.Position(), 30);
    s.ticks(1);
    EXPECT_EQ(s.slider.Position(), 34);
    EXPECT_EQ(s.clicks, 25);
    QTest::mouseRelease(&s.slider, Qt::LeftButton, {}, kPlus);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(s.order.back(), "up");
    EXPECT_EQ(s.order[s.order.size() - 2], "click");
}

TEST(Potenciometr, RightButtonRepeatsTenfoldAfterTheFirstStep)
{
    Slider s;
    QTest::mousePress(&s.slider, Qt::RightButton, {}, kPlus);
    EXPECT_EQ(s.slider.Position(), 1);
    s.ticks(6);
    EXPECT_EQ(s.slider.Position(), 11);
    s.ticks(9);
    EXPECT_EQ(s.slider.Position(), 111);
    s.ticks(10);
    EXPECT_EQ(s.slider.Position(), 331);
    QTest::mouseRelease(&s.slider, Qt::RightButton, {}, kPlus);
}

TEST(Potenciometr, ButtonsValueAreaAndTrackPaging)
{
    struct Case { QPoint at; Qt::MouseButton button; int32_t first, afterRepeat; };
    // Position 500 puts the thumb at x 115; Increment 2 x IncremenPG 5 pages 10.
    const Case cases[] = {
        { kMinus, Qt::LeftButton, 498, 496 },
        { kValue, Qt::LeftButton, 250, 250 },
        { QPoint(50, 12), Qt::LeftButton, 490, 480 },
        { QPoint(200, 12), Qt::LeftButton, 510, 520 },
        { QPoint(50, 12), Qt::RightButton, 490, 390 },
        { QPoint(150, 2), Qt::LeftButton, 500, 500 },  // above the track
    };
    for (const Case& c : cases) {
        Slider s;
        s.slider.Setdefvalue(250);
        s.slider.SetPosition(500);
        s.slider.SetIncrement(2);
        s.slider.SetIncremenPG(5);
        s.slider.Render();
        QTest::mousePress(&s.slider, c.button, {}, c.at);
        EXPECT_EQ(s.slider.Position(), c.first) << c.at.x() << "," << c.at.y();
        s.ticks(6);
        EXPECT_EQ(s.slider.Position(), c.afterRepeat) << c.at.x() << "," << c.at.y();
        QTest::mouseRelease(&s.slider, c.button, {}, c.at);
    }
}

TEST(Potenciometr, DraggingTheThumb)
{
    Slider s;
    s.slider.SetPosition(500);  // thumb at x 115..125
    QTest::mousePress(&s.slider, Qt::LeftButton, {}, QPoint(118, 12));
    EXPECT_EQ(s.slider.Position(), 500);
    QTest::mouseMove(&s.slider, QPoint(231, 12));
    EXPECT_EQ(s.slider.Position(), 1000);
    QTest::mouseMove(&s.slider, QPoint(5, 5));
    EXPECT_EQ(s.slider.Position(), 0);
    QTest::mouseRelease(&s.slider, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(&s.slider, QPoint(118, 12));
    EXPECT_EQ(s.slider.Position(), 0);  // no longer dragging
}

TEST(Potenciometr, WithoutValueDisplayOnlyTheTrackAnswers)
{
    Slider s(CANone);
    s.slider.SetPosition(500);
    QTest::mousePress(&s.slider, Qt::LeftButton, {}, kPlus);
    QTest::mouseRelease(&s.slider, Qt::LeftButton, {}, kPlus);
    EXPECT_EQ(s.slider.Position(), 500);
    QTest::mousePress(&s.slider, Qt::LeftButton, {}, QPoint(200, 12));
    QTest::mouseRelease(&s.slider, Qt::LeftButton, {}, QPoint(200, 12));
    EXPECT_EQ(s.slider.Position(), 501);
}

TEST(Potenciometr, NeverPaintedSliderHasNoButtons)
{
    TImageList images = thumbImages();
    TPotenciometr slider;
    slider.resize(300, 19);
    slider.SetTrack(&images);
    slider.SetMax(1000);
    slider.SetDispalyWidth(60);
    slider.SetCaptAlign(CALeft);
    QTest::mousePress(&slider, Qt::LeftButton, {}, kPlus);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, kPlus);
    EXPECT_EQ(slider.Position(), 0);
}

TEST(Potenciometr, PaintsRangeToDefaultAndThumb)
{
    Slider s;
    s.slider.SetColor(0xC0C0C0);
    s.slider.Setdefvalue(500);
    s.slider.SetPosition(800);  // thumb at x 183..192
    const QImage image = s.slider.Render();
    EXPECT_EQ(image.pixel(60, 12), qRgb(0, 255, 255));   // Min to default
    EXPECT_NE(image.pixel(150, 12), qRgb(0, 255, 255));  // past the default
    EXPECT_EQ(image.pixel(187, 10), qRgb(255, 0, 255));  // thumb
    // The groove (rows 11..14) is a sunken two-ring box 46 darker than the
    // face (146): rings shade by -72, -44 at the top and +38, +45 at the bottom.
    EXPECT_EQ(qRed(image.pixel(150, 11)), 74);
    EXPECT_EQ(qRed(image.pixel(150, 12)), 102);
    EXPECT_EQ(qRed(image.pixel(150, 13)), 184);
    EXPECT_EQ(qRed(image.pixel(150, 14)), 191);
}

TEST(Potenciometr, Picture)
{
    Slider s(CACenter);
    s.slider.SetColor(0x303436);
    s.slider.SetBevelWidth(-2);
    s.slider.SetBorderWidth(3);
    s.slider.resize(320, 40);
    s.slider.SetCaption(QStringLiteral("ZOOM"));
    s.slider.SetUnitText(QStringLiteral(" %"));
    s.slider.Setdefvalue(200);
    s.slider.SetPosition(640);
    s.slider.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.slider));
    const QImage shot = s.slider.grab().toImage();
    testsupport::savePicture(shot, "potenciometr");
    EXPECT_EQ(shot.pixel(s.slider.ValueToX(640) + 4, 40 - 3 - 6), qRgb(255, 0, 255));
}

TEST(Potenciometr, RepeatRunsOnItsTimer)
{
    Slider s;
    s.slider.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.slider));
    s.slider.Render();
    QTest::mousePress(&s.slider, Qt::LeftButton, {}, kPlus);
    EXPECT_EQ(s.slider.Position(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.slider.Position() >= 2; }, 5000));
    QTest::mouseRelease(&s.slider, Qt::LeftButton, {}, kPlus);
    const int32_t held = s.slider.Position();
    QTest::qWait(250);
    EXPECT_EQ(s.slider.Position(), held);
}

#include "engine/controls/ColorPanel.h"
#include "tests/support/Pictures.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace engine;

namespace {

int red(const QImage& image, int x, int y) { return qRed(image.pixel(x, y)); }

}

// Grey 96 with two lowered rings of depth 2: the outer ring's top and left
// take 1/3 + 2/3 x 1/6, its bottom and right 1/3 + 2/3 x 1.8; the inner ring
// 2/3 + 1/3 x 1/6 and 2/3 + 1/3 x 1.8.
TEST(ColorPanel, LoweredBevelShadesEachRing)
{
    TColorPanel panel;
    panel.resize(20, 12);
    panel.SetColor(0x606060);
    panel.SetBevelOuter(TBevelCut::bvLowered);
    panel.SetBevelWidth(2);
    panel.Setdepth(2);
    const QImage image = panel.Render();
    struct Case { int x, y, value; const char* where; };
    const Case cases[] = {
        { 10, 0, 43, "outer top" }, { 0, 6, 43, "outer left" },
        { 10, 11, 147, "outer bottom" }, { 19, 6, 147, "outer right" },
        { 10, 1, 69, "inner top" }, { 1, 6, 69, "inner left" },
        { 10, 10, 122, "inner bottom" }, { 18, 6, 122, "inner right" },
        { 10, 6, 96, "inside" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(red(image, c.x, c.y), c.value) << c.where;
}

// Without depth the factors are fixed (1.5 light, 0.5 dark); a raised outer
// bevel, a border and a lowered inner bevel nest inside each other, and a
// light edge stops at 255.
TEST(ColorPanel, FixedFactorsAndNestedBevels)
{
    TColorPanel panel;
    panel.resize(30, 30);
    panel.SetColor(0x50C8F0);  // red 240, green 200, blue 80
    panel.SetBevelOuter(TBevelCut::bvRaised);
    panel.SetBevelInner(TBevelCut::bvLowered);
    panel.SetBevelWidth(1);
    panel.SetBorderWidth(2);
    const QImage image = panel.Render();
    // Ring t = 1/2: light 0.5 + 0.5 x 1.5 = 1.25, dark 0.5 + 0.5 x 0.5 = 0.75.
    EXPECT_EQ(image.pixel(15, 0), qRgb(255, 250, 100));
    EXPECT_EQ(image.pixel(15, 29), qRgb(180, 150, 60));
    EXPECT_EQ(image.pixel(15, 1), qRgb(240, 200, 80));  // border
    EXPECT_EQ(image.pixel(15, 3), qRgb(180, 150, 60));   // inner top, lowered
    EXPECT_EQ(image.pixel(26, 15), qRgb(255, 250, 100)); // inner right
}

TEST(ColorPanel, ScanLinesEveryTagPlusOneRows)
{
    struct Case { int tag; int step; };
    for (const Case c : { Case { 1, 2 }, Case { -3, 4 } }) {
        TColorPanel panel;
        panel.resize(8, 12);
        panel.SetBevelOuter(TBevelCut::bvNone);
        panel.SetColor(0x101010);
        panel.SetTag(c.tag);
        const QImage image = panel.Render();
        for (int y = 0; y < 12; ++y)
            EXPECT_EQ(red(image, 3, y), y % c.step == 0 ? 0x18 : 0x10) << "tag " << c.tag << " row " << y;
    }
}

TEST(ColorPanel, PictureModes)
{
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 0));
    struct Case { TDmd mode; QPoint covered; QPoint uncovered; };
    const Case cases[] = {
        { mdPaint, { 9, 9 }, { 12, 2 } },
        { MdStretch, { 24, 14 }, { -1, -1 } },
        { MdTile, { 19, 9 }, { 22, 3 } },  // only whole tiles: 20..24 stays bare
    };
    for (const Case& c : cases) {
        TColorPanel panel;
        panel.resize(25, 15);
        panel.SetBevelOuter(TBevelCut::bvNone);
        panel.SetColor(0x000000);
        panel.SetImage(picture);
        panel.SetDrawMode(c.mode);
        const QImage image = panel.Render();
        EXPECT_EQ(image.pixel(c.covered), qRgb(255, 0, 0)) << c.mode;
        if (c.uncovered.x() >= 0) {
            EXPECT_EQ(image.pixel(c.uncovered), qRgb(0, 0, 0)) << c.mode;
        }
    }
    // Tiles stop before a strip narrower than the picture at the bottom too.
    TColorPanel panel;
    panel.resize(25, 15);
    panel.SetBevelOuter(TBevelCut::bvNone);
    panel.SetColor(0x000000);
    panel.SetImage(picture);
    panel.SetDrawMode(MdTile);
    EXPECT_EQ(panel.Render().pixel(5, 12), qRgb(0, 0, 0));
}

TEST(ColorPanel, CaptionFollowsAlignment)
{
    TColorPanel panel;
    panel.resize(200, 30);
    panel.SetBevelOuter(TBevelCut::bvNone);
    panel.SetColor(0x000000);
    QPalette pal = panel.palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    panel.setPalette(pal);
    panel.SetCaption(QStringLiteral("12.5"));
    auto inkColumns = [&] {
        const QImage image = panel.Render();
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qRed(image.pixel(x, y)) > 128) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
        return std::pair(first, last);
    };
    panel.SetAlignment(TAlignment::taRightJustify);
    auto [rFirst, rLast] = inkColumns();
    EXPECT_GT(rFirst, 150);
    EXPECT_LE(rLast, 199);
    panel.SetAlignment(TAlignment::taLeftJustify);
    auto [lFirst, lLast] = inkColumns();
    EXPECT_LT(lFirst, 5);
    EXPECT_LT(lLast, 50);
}

TEST(ColorPanel, LeftClickFiresOnClick)
{
    TColorPanel panel;
    panel.resize(40, 20);
    int clicks = 0;
    QObject* sender = nullptr;
    panel.OnClick = [&](QObject* s) { ++clicks; sender = s; };
    QTest::mouseClick(&panel, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sender, &panel);
}

TEST(ColorPanel, Picture)
{
    TColorPanel panel;
    panel.resize(160, 60);
    panel.SetColor(0x363430);
    panel.SetBevelOuter(TBevelCut::bvRaised);
    panel.SetBevelInner(TBevelCut::bvLowered);
    panel.SetBevelWidth(4);
    panel.SetBorderWidth(3);
    panel.Setdepth(2);
    panel.SetTag(2);
    QPalette pal = panel.palette();
    pal.setColor(QPalette::WindowText, QColor(192, 192, 192));
    panel.setPalette(pal);
    panel.SetCaption(QStringLiteral("Záběr"));
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const QImage shot = panel.grab().toImage();
    testsupport::savePicture(shot, "colorpanel");
    const QImage rendered = panel.Render();
    ASSERT_EQ(shot.size(), rendered.size());
    int differing = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            differing += (shot.pixel(x, y) & 0xFFFFFF) != (rendered.pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(differing, 0);
}

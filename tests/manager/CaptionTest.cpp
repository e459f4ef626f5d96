// The caption bar's gradient, its buttons and what they do to the window,
// and the panel pager.

#include "manager/Colors.h"
#include "manager/Pages.h"
#include "manager/zocaption.h"

#include "tests/support/EventLoop.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

using manager::BlendColor;
using manager::TPages;
using manager::TZOTACaption;

namespace {

uint32_t rgbOf(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

TEST(Colors, BlendColorMovesEachByteAndRoundsHalvesToEven)
{
    struct Case {
        uint32_t c0, c1;
        int32_t pos, range;
        uint32_t expected;
    };
    for (const Case& c : {
             Case { 0x3F3F3F, 0x000000, 0, 10, 0x3F3F3F },
             Case { 0x3F3F3F, 0x000000, 10, 10, 0x000000 },
             Case { 0x000000, 0x0A0A0A, 1, 4, 0x020202 },   // 2.5 rounds to 2
             Case { 0x000000, 0x0E0E0E, 1, 4, 0x040404 },   // 3.5 rounds to 4
             Case { 0x0000FF, 0xFF0000, 1, 2, 0x80007F },   // -127.5 to -128, 127.5 to 128
             Case { 0x123456, 0x654321, 5, 0, 0x123456 },   // no range: the start colour
         })
        EXPECT_EQ(BlendColor(c.c0, c.c1, c.pos, c.range), c.expected) << std::hex << c.c0 << " " << c.c1;
}

TEST(Colors, ASystemColourBlendsThroughItsCurrentValue)
{
    const QColor face = QGuiApplication::palette().color(QPalette::Button);
    const uint32_t rgb = static_cast<uint32_t>(face.red()) | static_cast<uint32_t>(face.green()) << 8
        | static_cast<uint32_t>(face.blue()) << 16;
    EXPECT_EQ(BlendColor(0, 0xFF00000F, 1, 1), rgb);
}

TEST(Colors, DiagonalGradientRunsFromLowerLeftToUpperRight)
{
    // The caption's own 32-bit picture and the others are painted alike.
    for (const QImage::Format format : { QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888 }) {
        SCOPED_TRACE(format);
        QImage image(300, 19, format);
        image.fill(Qt::white);
        manager::PaintDiagonalGradient(image, 300, 19, 0x3F3F3F, 0, -2);
        // Pixel (x, y) has the colour of position x - y + 19 out of 319.
        for (auto [x, y] : { std::pair { 0, 18 }, std::pair { 299, 0 }, std::pair { 150, 9 }, std::pair { 17, 3 } }) {
            const uint32_t c = BlendColor(0x3F3F3F, 0, x - y + 19, 319);
            const uint32_t rgb = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
            EXPECT_EQ(rgbOf(image, x, y), rgb) << x << "," << y;
        }
        EXPECT_EQ(rgbOf(image, 0, 18), 0x3F3F3Fu);
        EXPECT_EQ(rgbOf(image, 299, 0), 0x000000u);
        EXPECT_EQ(qAlpha(image.pixel(150, 9)), 255);

        // Groov 3: only the lines at multiples of 4 are drawn.
        image.fill(Qt::white);
        manager::PaintDiagonalGradient(image, 300, 19, 0x3F3F3F, 0, 3);
        EXPECT_NE(rgbOf(image, 4, 0), 0xFFFFFFu);
        EXPECT_EQ(rgbOf(image, 5, 0), 0xFFFFFFu);
        EXPECT_NE(rgbOf(image, 9, 1), 0xFFFFFFu);  // on the line from x = 8
        EXPECT_EQ(rgbOf(image, 10, 1), 0xFFFFFFu);
        // A picture smaller than the area asked for takes what fits.
        QImage small(10, 5, format);
        small.fill(Qt::white);
        manager::PaintDiagonalGradient(small, 300, 19, 0x3F3F3F, 0, -2);
        const uint32_t c = BlendColor(0x3F3F3F, 0, 9 - 4 + 19, 319);
        EXPECT_EQ(rgbOf(small, 9, 4), (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
    }
}

class CaptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.setWindowFlag(Qt::FramelessWindowHint);
        form.setGeometry(100, 80, 500, 300);
        form.setWindowTitle(QStringLiteral("Corvanta Manager"));
        bar = new TZOTACaption(&form);
        bar->SetForm(&form);
        bar->setGeometry(0, 0, 300, 19);
        form.show();
    }
    QWidget form;
    TZOTACaption* bar = nullptr;
};

TEST_F(CaptionTest, ButtonsSitAtTheRightEdge)
{
    EXPECT_EQ(bar->BtClose->x(), 278);
    EXPECT_EQ(bar->BtMax->x(), 256);
    EXPECT_EQ(bar->BtMin->x(), 234);
    bar->resize(400, 19);
    EXPECT_EQ(bar->BtClose->x(), 378);
}

TEST_F(CaptionTest, PaintsTheGradientAndTheCaption)
{
    const QImage image = bar->Render();
    EXPECT_EQ(rgbOf(image, 0, 18), 0x3F3F3Fu);
    EXPECT_EQ(rgbOf(image, 299, 0), 0x000000u);
    // The caption's white text lies from x = 10 on.
    bool text = false;
    for (int x = 10; x < 120 && !text; ++x)
        for (int y = 2; y < 17 && !text; ++y)
            text = (image.pixel(x, y) & 0xFFFFFF) > 0xC0C0C0;
    EXPECT_TRUE(text);
    // FillMode 0: only the background (the start colour) and the text.
    bar->SetIndexedValue(2, 0);
    const QImage plain = bar->Render();
    EXPECT_EQ(rgbOf(plain, 299, 0), 0x3F3F3Fu);
    EXPECT_EQ(rgbOf(plain, 0, 18), 0x3F3F3Fu);
    // Without a window: no caption text.
    bar->SetForm(nullptr);
    bar->SetIndexedValue(2, 2);
    const QImage bare = bar->Render();
    for (int x = 10; x < 120; ++x)
        EXPECT_LT(bare.pixel(x, 8) & 0xFF, 0x40u);
}

TEST_F(CaptionTest, MaximiseTwiceRestoresTheBounds)
{
    const QRect before = form.geometry();
    bar->BtMax->click();
    EXPECT_TRUE(bar->Maximised());
    EXPECT_EQ(form.geometry(), form.screen()->availableGeometry());
    bar->BtMax->click();
    EXPECT_FALSE(bar->Maximised());
    EXPECT_EQ(form.geometry(), before);
}

TEST_F(CaptionTest, DraggingTheBarMovesTheWindow)
{
    auto send = [this](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), QPointF(bar->mapToGlobal(at)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &e);
    };
    bar->move(7, 3);  // the bar's own place in the window does not matter
    const QPoint start = form.pos();
    send(QEvent::MouseButtonPress, { 50, 5 }, Qt::LeftButton);
    send(QEvent::MouseMove, { 80, 25 }, Qt::LeftButton);
    EXPECT_EQ(form.pos(), start + QPoint(30, 20));
    // The pressed point stays under the pointer as it moves on (the event's
    // point is in the bar as it now lies).
    send(QEvent::MouseMove, { 40, 0 }, Qt::LeftButton);
    EXPECT_EQ(form.pos(), start + QPoint(20, 15));
    send(QEvent::MouseButtonRelease, { 40, 0 }, Qt::NoButton);
    send(QEvent::MouseMove, { 90, 9 }, Qt::LeftButton);
    EXPECT_EQ(form.pos(), start + QPoint(20, 15));
    // Not while the window fills the screen.
    bar->BtMax->click();
    const QPoint full = form.pos();
    send(QEvent::MouseButtonPress, { 50, 5 }, Qt::LeftButton);
    send(QEvent::MouseMove, { 80, 25 }, Qt::LeftButton);
    EXPECT_EQ(form.pos(), full);
}

TEST_F(CaptionTest, MinimiseAndCloseArePostedToTheWindow)
{
    bar->BtMin->click();
    EXPECT_FALSE(form.isMinimized());  // not yet: the command is posted
    EXPECT_TRUE(testsupport::processEventsUntil([this] { return form.isMinimized(); }));
    bar->BtClose->click();
    EXPECT_TRUE(testsupport::processEventsUntil([this] { return !form.isVisible(); }));
}

TEST(Pages, PageIndexShowsOnePageOverTheMainPanel)
{
    QWidget main;
    main.resize(200, 100);
    TPages pages;
    QWidget* early = new QWidget(&main);
    pages.SetPanel(1, early);  // no main panel yet: dropped
    EXPECT_EQ(pages.GetPanel(1), nullptr);
    pages.SetMainPanel(&main);
    QWidget* p[3] = { new QWidget, new QWidget, new QWidget };
    for (int i = 0; i < 3; ++i)
        pages.SetPanel(i + 1, p[i]);
    main.show();
    EXPECT_EQ(p[0]->parentWidget(), &main);

    pages.SetPageIndex(2);
    EXPECT_EQ(pages.PageIndex(), 2);
    EXPECT_TRUE(p[1]->isVisible());
    EXPECT_EQ(p[1]->geometry(), main.rect());
    for (QWidget* w : { p[0], p[2] }) {
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->geometry(), QRect(0, 0, 0, 0));
    }
    main.resize(300, 150);
    EXPECT_EQ(p[1]->geometry(), main.rect());

    for (int index : { 0, 13 }) {
        pages.SetPageIndex(index);
        EXPECT_EQ(pages.PageIndex(), index);
        for (QWidget* w : p)
            EXPECT_FALSE(w->isVisible());
    }
    EXPECT_EQ(pages.GetPanel(5), nullptr);
    EXPECT_EQ(pages.GetPanel(13), nullptr);
    EXPECT_EQ(pages.GetPanel(0), &main);

    // Another main panel takes every page in.
    QWidget other;
    pages.SetMainPanel(&other);
    for (QWidget* w : p)
        EXPECT_EQ(w->parentWidget(), &other);
}

}

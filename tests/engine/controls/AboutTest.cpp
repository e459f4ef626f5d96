#include "engine/controls/about.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

using engine::TAboutbox;

namespace {

void tick(TAboutbox& box, int times)
{
    for (int i = 0; i < times; ++i)
        box.Timer1Timer();
}

}

TEST(Aboutbox, ClosesAfterSixteenTicksAndAgainWhenShownAnew)
{
    QWidget owner;
    TAboutbox box(&owner);
    box.SetText(1, "Corvanta Manager");
    box.SetText(2, "Version 1.0.0.1  [BID280602]");
    box.SetText(3, "ignored");
    EXPECT_EQ(box.Text(1), "Corvanta Manager");
    EXPECT_TRUE(box.Timer1().isActive());  // runs from creation
    for (int round = 0; round < 2; ++round) {
        box.show();
        EXPECT_EQ(box.TickCount(), 0);
        tick(box, 15);
        EXPECT_TRUE(box.isVisible());
        tick(box, 1);
        EXPECT_FALSE(box.isVisible());
        EXPECT_FALSE(box.Timer1().isActive());
    }
}

TEST(Aboutbox, ClickOnPictureClosesAtOnce)
{
    QWidget owner;
    TAboutbox box(&owner);
    box.show();
    QPointF at(20, 20);
    QMouseEvent press(QEvent::MouseButtonPress, at, box.Image1()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.Image1(), &press);
    EXPECT_FALSE(box.isVisible());
    EXPECT_FALSE(box.Timer1().isActive());
}

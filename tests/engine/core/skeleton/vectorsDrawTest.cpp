// Bones and edit handles drawn on a picture.

#include "engine/core/geometry/MPointHandles.h"
#include "engine/core/skeleton/vectors.h"
#include "platform/canvas/Canvas.h"
#include "tests/engine/core/HandleView.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace engine;
using enginetest::HandleView;

namespace {

constexpr platform::ColorRef kYellow = 0x00FFFF;
constexpr platform::ColorRef kRed = 0x0000FF;
constexpr platform::ColorRef kBlack = 0;

// A black 400 x 400 picture that the view draws on; screen = (x + 200, 200 - y).
struct Picture {
    Picture()
    {
        image.fill(Qt::black);
        canvas = std::make_unique<platform::Canvas>(&image);
        view.Canvas = canvas.get();
    }
    platform::ColorRef at(int x, int y) const { return canvas->pixel(x, y) & 0xFFFFFF; }
    // Keeps the picture for a look when ZOTA_DRAW_DIR names a folder.
    void keep(const char* name) const
    {
        if (const char* dir = std::getenv("ZOTA_DRAW_DIR"))
            image.save(QString::fromUtf8(dir) + "/" + name + ".png");
    }
    QImage image { 400, 400, QImage::Format_RGB32 };
    std::unique_ptr<platform::Canvas> canvas;
    HandleView view;
};

}

TEST(Drawing, BonesAreYellowAndTheSelectedOneRed)
{
    Picture pic;
    BoneList bones;
    auto skeleton = std::make_unique<tskelet>("d", &bones);
    tvect* arm = skeleton->AddChild(std::make_unique<tvect>(skeleton.get(), 1, 90, 100, &bones));
    tvect* forearm = arm->AddChild(std::make_unique<tvect>(arm, 2, 90, 60, &bones));
    pic.view.Selvect = forearm;
    skeleton->Draw(&pic.view);
    pic.keep("bones");
    EXPECT_EQ(pic.at(250, 200), kYellow);   // the arm, to the right
    EXPECT_EQ(pic.at(300, 170), kRed);      // the forearm, up
    EXPECT_EQ(pic.at(250, 150), kBlack);
    EXPECT_EQ(pic.canvas->pen().width, 1);

    // Half size draws half as long.
    Picture small;
    skeleton->Size = 25;
    skeleton->Animate(0);
    skeleton->Draw(&small.view);
    EXPECT_EQ(small.at(240, 200), kYellow);
    EXPECT_EQ(small.at(270, 200), kBlack);
}

TEST(Drawing, HandlesDrawAndXorDrawingErasesThem)
{
    Picture pic;
    tmpoint* p = pic.view.NewPoint(nullptr, 0, 0, 0, 1, 0);
    tmpoint* box = pic.view.NewPoint(nullptr, 255, 100, 100, 2, 3);
    const QImage blank = pic.image.copy();

    pic.view.list.DrawAll(&pic.view);
    pic.keep("handles");
    EXPECT_EQ(pic.at(200, 200), kYellow);   // black pen, filled with colour xor 0xFFFF
    EXPECT_EQ(pic.at(200 + 3, 200 - 3), kBlack);  // outside the diamond
    EXPECT_NE(pic.image, blank);

    // Drawing in XOR twice leaves the picture as it was.
    const QImage drawn = pic.image.copy();
    p->Draw(1);
    box->Draw(1);
    EXPECT_NE(pic.image, drawn);
    p->Draw(1);
    box->Draw(1);
    EXPECT_EQ(pic.image, drawn);

    // The active handle is filled red.
    pic.view.list.ActivePoint = p;
    p->Draw(0);
    EXPECT_EQ(pic.at(200, 200), kRed);
}

TEST(Drawing, HandlesFarOffTheViewAreNotDrawn)
{
    Picture pic;
    tmpoint* far = pic.view.NewPoint(nullptr, 255, 5000, 0, 1, 0);
    const QImage blank = pic.image.copy();
    far->Draw(0);
    EXPECT_EQ(pic.image, blank);
    far->X = 2700;  // 2900 pixels across: drawn, though off the picture
    far->Draw(0);
    EXPECT_NE(pic.image, blank);  // its guide marks sit at the edges
}

TEST(Drawing, ASkeletonWithItsHandles)
{
    Picture pic;
    BoneList bones;
    auto skeleton = std::make_unique<tskelet>("s", &bones);
    tvect* arm = skeleton->AddChild(std::make_unique<tvect>(skeleton.get(), 1, 135, 120, &bones));
    arm->AddChild(std::make_unique<tvect>(arm, 2, 45, 80, &bones));
    skeleton->AddChild(std::make_unique<tvect>(skeleton.get(), 3, 0, 100, &bones));
    skeleton->CreateHandles(&pic.view, 0);
    skeleton->Draw(&pic.view);
    pic.view.list.DrawAll(&pic.view);
    pic.keep("skeleton");
    // The arm's red handle sits on its end, filled green (colour xor
    // 0xFFFF); the black rotate point hangs 40 pixels below the root.
    EXPECT_EQ(pic.at(arm->EndPoint.X + 200, 200 - arm->EndPoint.Y), 0x00FF00u);
    EXPECT_EQ(pic.at(200, 240), kYellow);
    skeleton->RemoveHandles();
}

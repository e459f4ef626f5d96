#include "engine/core/actors/Actors.h"
#include "engine/core/edit/ColorMenuColors.h"
#include "engine/core/edit/UvectListItems.h"
#include "engine/core/edit/ZoScreenCamera.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

// An actor whose bone list holds itself and three bones in a chain.
std::unique_ptr<tactor> chainActor()
{
    auto actor = std::make_unique<tactor>("chain");
    tvect* parent = actor.get();
    for (int16_t id = 1; id <= 3; ++id)
        parent = parent->AddChild(std::make_unique<tvect>(parent, id, 0, 100, &actor->Bones));
    return actor;
}

std::vector<std::string> texts(const std::vector<TVectListEntry>& entries)
{
    std::vector<std::string> out;
    for (const TVectListEntry& e : entries)
        out.push_back(e.Text);
    return out;
}

}

// The bone list lists bones 1 .. count - 1 as "[i]"; a locked bone only
// when locked bones are shown.
TEST(VectListItems, ListsTheBonesButTheActorAndHidesLockedOnes)
{
    std::unique_ptr<tactor> actor = chainActor();
    ASSERT_EQ(actor->Bones.size(), 4u);
    EXPECT_EQ(texts(VectListEntries(actor.get(), false)), (std::vector<std::string> { "[1]", "[2]", "[3]" }));
    auto* bone2 = dynamic_cast<tvect*>(actor->Bones[2]);
    bone2->ChangeFlag(kBoneLocked, true);
    const std::vector<TVectListEntry> shown = VectListEntries(actor.get(), false);
    EXPECT_EQ(texts(shown), (std::vector<std::string> { "[1]", "[3]" }));
    EXPECT_EQ(shown[1].Index, 3);
    EXPECT_EQ(shown[1].Bone, actor->Bones[3]);
    EXPECT_EQ(texts(VectListEntries(actor.get(), true)), (std::vector<std::string> { "[1]", "[2]", "[3]" }));
    EXPECT_TRUE(VectListEntries(nullptr, true).empty());
    EXPECT_EQ(VectListLabel(7), "007: ");
    EXPECT_EQ(VectListLabel(1234), "1234: ");
}

// Brightness steps of the colour menu: 3 columns give the unit 0.5 and the
// scales 1.0, 2.01 and 3.04.
TEST(ColorMenuColors, UnitAndColumnScales)
{
    EXPECT_DOUBLE_EQ(ColorMenuUnit(3), 0.5);
    EXPECT_DOUBLE_EQ(ColorMenuUnit(1), 1.0);
    EXPECT_DOUBLE_EQ(ColorMenuUnit(0), 1.0);
    EXPECT_DOUBLE_EQ(ColorMenuUnit(5), 0.25);
    const double unit = ColorMenuUnit(3);
    EXPECT_NEAR(ColorMenuScale(0, unit), 1.0, 1e-12);
    EXPECT_NEAR(ColorMenuScale(1, unit), 2.01, 1e-12);
    EXPECT_NEAR(ColorMenuScale(2, unit), 3.04, 1e-12);
}

// A channel pushed past 255 stops there and lends its excess to the others.
TEST(ColorMenuColors, OverflowSpreadsToTheOtherChannels)
{
    struct Case {
        TColor colour;
        double k;
        TColor expected;
    };
    const Case cases[] = {
        { 0x0000C0, 1.5, 0x2121FF },  // red 288: green and blue get 33
        { 0x000080, 1.0, 0x000080 },
        { 0x102030, 2.0, 0x204060 },
        { 0xC00000, 1.5, 0xFF2121 },  // blue over
        { 0x00F0F0, 2.0, 0xE1FFFF },  // red first fills green; green has nothing left to lend
        { 0x000001, 0.4, 0x000000 },  // rounds halves to even
        { 0x000003, 0.5, 0x000002 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        EXPECT_EQ(ScaleColorSpread(c.colour, c.k), c.expected);
    }
}

// 3 columns of 5 rows: row r takes base colour (r - 1) x 20 / 4, column c
// brightness c - 1; the swatch of row 1, column 1 is black.
TEST(ColorMenuColors, SwatchColours)
{
    const double unit = ColorMenuUnit(3);
    const std::vector<int32_t> indices { ColorMenuIndex(1, 5), ColorMenuIndex(2, 5), ColorMenuIndex(3, 5), ColorMenuIndex(4, 5), ColorMenuIndex(5, 5) };
    EXPECT_EQ(indices, (std::vector<int32_t> { 0, 5, 10, 15, 20 }));
    EXPECT_EQ(ColorMenuColor(0, 0, unit), 0u);
    // Index 0 is black only at the first step.
    EXPECT_EQ(ColorMenuColor(0, 1, unit), ScaleColorSpread(0x181818, 2.01));
    // Index 20 is the last base colour.
    EXPECT_EQ(ColorMenuColor(20, 0, unit), 0x707070u);
    EXPECT_EQ(ColorMenuColor(-3, 2, unit), ScaleColorSpread(0x181818, 3.04));
    EXPECT_EQ(ColorMenuColor(5, 1, unit), ScaleColorSpread(0x408018, 2.01));
    // A single row takes the first colour.
    EXPECT_EQ(ColorMenuColor(ColorMenuIndex(1, 1), 0, 1.0), 0u);
}

// The six camera controls and the camera they make.
TEST(ZoScreenCamera, ControlsMakeTheCameraWithTheirSigns)
{
    TCameraControlValues starts {};
    for (int i = 0; i < kCameraControlCount; ++i)
        starts[static_cast<size_t>(i)] = kCameraControls[static_cast<size_t>(i)].Start;
    // Rotation, tilt and distance run against the controls.
    EXPECT_EQ(CameraFromControls(starts), (TCameraPart { 0, -1000, 500, 200, 0, 0 }));
    TCameraControlValues v { 120, -30, 2500, -4000, -900, 350 };
    const TCameraPart c = CameraFromControls(v);
    EXPECT_EQ(c, (TCameraPart { 2500, -4000, 900, 350, 30, -120 }));
    EXPECT_EQ(ControlsFromCamera(c), v);

    // Back to the controls: a positive CY reads as 0, and each value stops
    // at its control's range.
    const TCameraControlValues clipped = ControlsFromCamera({ 20000, 500, -6000, 5, 300, 3000 });
    EXPECT_EQ(clipped, (TCameraControlValues { -1000, -100, 10000, 0, 5000, 10 }));

    EXPECT_EQ(DepthDragZ(100, 50, 50, 80, 40), 100 + 30 + 10);
    EXPECT_EQ(DepthDragZ(100, 50, 50, 20, 90), 100 - 30 - 40);
}

#include "editor/drawObj.h"

#include <gtest/gtest.h>

#include <cfenv>

TEST(DesignerMapping, SnapPullsValuesNearAGridLineOntoIt)
{
    struct Case {
        double gridPt, scale, value, snapped;
    };
    const Case cases[] = {
        { 16, 1, 30, 32 },     // 2 from the line at 32
        { 16, 1, 40, 40 },     // 8 away: stays
        { 16, 1, 20, 16 },     // 4 away
        { 16, 1, 21, 21 },     // 5 away is no longer near
        { 16, 1, -3, 0 },
        { 16, 2, 30, 32 },     // 4 screen pixels
        { 16, 2, 20, 20 },     // 8 screen pixels
        { 4, 1, 30, 30 },      // a grid of 4 or less does not snap
        { 4.5, 1, 1.75, 4.5 }, // the grid step rounds 4.5 to the even 4
    };
    for (const Case& c : cases) {
        TScr scr;
        scr.GridPt = c.gridPt;
        scr.Scale = c.scale;
        EXPECT_DOUBLE_EQ(scr.Snap(c.value), c.snapped) << "grid " << c.gridPt << " scale " << c.scale << " value " << c.value;
    }
}

TEST(DesignerMapping, ScreenAndWorldMapThroughScaleAndOrigin)
{
    TScr scr;
    scr.Scale = 2;
    scr.OriginX = 10;
    scr.OriginY = 5;
    EXPECT_EQ(scr.ToScreenX(12.25), 4);  // 4.5: halves go to the even neighbour
    EXPECT_EQ(scr.ToScreenY(6.75), 4);   // 3.5
    EXPECT_DOUBLE_EQ(scr.ToWorldX(9), 14.5);
    EXPECT_DOUBLE_EQ(scr.ToWorldY(-4), 3);
    EXPECT_EQ(scr.ToScreenPoint({ 11, 6 }), (engine::TPoint { 2, 2 }));
    EXPECT_EQ(scr.ToWorldPoint({ 2, 2 }), (TWorldPoint { 11, 6 }));

    // Screen 30 is world 15 at scale 2, 1 from the line at 16: 2 pixels.
    TScr grid;
    grid.Scale = 2;
    EXPECT_EQ(grid.SnapScreenX(30), 32);
    EXPECT_EQ(grid.SnapScreenY(22), 22);  // world 11, 5 from the line at 16: 10 pixels
}

TEST(DesignerMapping, NoGridOrNoScaleDividesNothingByZero)
{
    std::feclearexcept(FE_ALL_EXCEPT);
    TScr noGrid;
    noGrid.GridPt = 0;
    EXPECT_EQ(noGrid.GridOffset(30), 0);
    EXPECT_EQ(noGrid.Snap(30), 30);
    EXPECT_EQ(noGrid.SnapScreenX(30), 30);

    TScr noScale;
    noScale.Scale = 0;
    noScale.OriginX = 7;
    EXPECT_EQ(noScale.ToWorldX(30), 7);
    EXPECT_EQ(noScale.ToScreenX(30), 0);
    EXPECT_EQ(noScale.SnapScreenX(30), 0);
    EXPECT_EQ(noScale.SnapScreenY(-30), 0);
    EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID));
}

#include "engine/core/geometry/MPointHandles.h"
#include "engine/core/skeleton/vectors.h"
#include "tests/engine/core/HandleView.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using enginetest::HandleView;

namespace {

// Records the moves its handles report and may correct them.
struct Recorder : tgobject {
    void HandleMoved(int16_t id, tp3d*, double& x, double& y, double& z) override
    {
        ++calls;
        lastId = id;
        lastZ = z;
        if (snapX)
            x = std::round(x / 10) * 10;
        (void)y;
    }
    int calls = 0;
    int16_t lastId = 0;
    double lastZ = 0;
    bool snapX = false;
};

}

TEST(EditHandles, KindsSetTheirMarkers)
{
    tmpoints list;
    struct Case { uint8_t kind; int32_t hw, hh; uint8_t shape; bool vguide, hguide, cross; uint8_t guideStyle; };
    const Case cases[] = {
        { 0, 5, 5, 0, false, false, false, 0 },
        { 1, 4, 8, 3, true, false, false, 2 },
        { 2, 8, 4, 3, false, true, false, 2 },
        { 3, 5, 5, 0, false, false, true, 0 },
    };
    for (const auto& c : cases) {
        tmpoint* p = list.NewPoint(nullptr, 255, 1, 2, 9, c.kind);
        EXPECT_EQ(p->HalfWidth, c.hw);
        EXPECT_EQ(p->HalfHeight, c.hh);
        EXPECT_EQ(p->Shape, c.shape);
        EXPECT_EQ(p->VGuide, c.vguide);
        EXPECT_EQ(p->HGuide, c.hguide);
        EXPECT_EQ(p->Cross, c.cross);
        EXPECT_EQ(p->GuideStyle, c.guideStyle);
        EXPECT_EQ(p->Colour, 255u);
        EXPECT_EQ(p->OwnerList, &list);
    }
    // The colour travels as a signed 16-bit value.
    EXPECT_EQ(list.NewPoint(nullptr, 0xFF0000, 0, 0, 1, 0)->Colour, 0u);
    EXPECT_EQ(list.NewPoint(nullptr, 0xFFFF, 0, 0, 1, 0)->Colour, 0xFFFFFFFFu);
}

TEST(EditHandles, TheHandleAddedLaterIsHitFirst)
{
    HandleView view;
    tmpoint* under = view.NewPoint(nullptr, 0, 10, 10, 1, 0);
    tmpoint* over = view.NewPoint(nullptr, 0, 12, 10, 2, 0);
    EXPECT_EQ(view.list.HitTest(211, 190), 2);
    EXPECT_EQ(view.list.HitPoint, over);
    EXPECT_EQ(view.list.LastIndex, 1);
    view.BringPointToFront(under);
    EXPECT_EQ(view.list.HitTest(211, 190), 1);
    EXPECT_EQ(view.list.LastIndex, 1);

    // The marker's right and bottom edges are outside it.
    struct Probe { int32_t x, y; bool hit; };
    const Probe probes[] = {
        { 205, 190, true }, { 214, 190, true }, { 215, 190, false }, { 204, 190, false },
        { 210, 185, true }, { 210, 194, true }, { 210, 195, false },
    };
    for (const auto& probe : probes)
        EXPECT_EQ(under->HitTest(probe.x, probe.y), probe.hit) << probe.x << ", " << probe.y;
    EXPECT_EQ(under->ScreenPos, (TPoint { 210, 190 }));

    under->Enabled = false;
    over->Visible = false;
    EXPECT_EQ(view.list.HitTest(211, 190), -1);
    EXPECT_EQ(view.list.LastIndex, -1);
}

TEST(EditHandles, DragsStopAtTheLimitsButNotInDepth)
{
    HandleView view;
    Recorder owner;
    tmpoint* p = view.NewPoint(&owner, 0, 0, 0, 4, 0);
    EXPECT_EQ(view.list.MouseDown(&view, 200, 200, 0), 4);
    EXPECT_EQ(view.list.PressedIndex, 0);
    EXPECT_EQ(view.list.MouseMove(&view, 300000, -300000, kShiftLeftButton), 4);
    EXPECT_EQ(p->X, 99999.0);
    EXPECT_EQ(p->Y, -99999.0);
    EXPECT_EQ(owner.calls, 1);
    EXPECT_EQ(view.repaints, 1);
    view.list.MouseMove(&view, 5, 5, 0);  // no button: no drag
    EXPECT_EQ(p->X, 99999.0);
    EXPECT_EQ(view.list.MouseUp(&view), 4);
    EXPECT_EQ(view.list.PressedIndex, -1);

    p->MoveTo(false, 1, 2, 250000);
    EXPECT_EQ(p->Z, 250000.0);
    EXPECT_EQ(owner.lastZ, 0.0);  // the owner sees the depth it had

    p->MoveBy(10, 10, 0);
    EXPECT_EQ(p->MaxX, 99999.0 + 10);
    p->SetLimits(-5, 5, 0, 100);
    EXPECT_EQ(p->X, 5.0);
    EXPECT_EQ(p->Y, 12.0);
}

TEST(EditHandles, OwnerCorrectsTheDragAndLinksFollow)
{
    HandleView view;
    Recorder owner;
    owner.snapX = true;
    tmpoint* p = view.NewPoint(&owner, 0, 0, 0, 4, 0);
    tmpoint* link = view.NewPoint(nullptr, 0, 50, 50, 5, 0);
    p->Links[0] = link;
    p->MoveTo(false, 14, 3, 0);
    EXPECT_EQ(p->X, 10.0);         // snapped by the owner
    EXPECT_EQ(link->X, 64.0);      // moved by the asked-for step
    EXPECT_EQ(link->Y, 53.0);

    p->Locked = true;
    p->MoveTo(false, 100, 100, 0);
    EXPECT_EQ(p->X, 10.0);
    p->SetPosition(100, 100, 0);    // placement moves a locked handle...
    EXPECT_EQ(p->X, 100.0);
    EXPECT_EQ(owner.calls, 1);      // ...and does not call the owner
    EXPECT_TRUE(p->Locked);
}

TEST(EditHandles, ClickingAControlMakesItsVertexActive)
{
    HandleView view;
    BoneList bones;
    tgobject shape;
    shape.Owner = &bones;
    tvPoint vertex(&shape, nullptr, 0, 0);
    vertex.Flags = kVertexTwoControls;
    vertex.Controls[0] = std::make_unique<tvPoint>(&shape, nullptr, -40, 0);
    vertex.Controls[1] = std::make_unique<tvPoint>(&shape, nullptr, 40, 0);
    vertex.CreateHandles(&view, true);
    ASSERT_EQ(view.list.Count(), 3);
    tmpoint* main = vertex.Handle;
    tmpoint* c1 = vertex.Controls[0]->Handle;
    tmpoint* c2 = vertex.Controls[1]->Handle;
    EXPECT_EQ(main->HalfWidth, 7);
    EXPECT_EQ(c1->HalfWidth, 4);
    EXPECT_EQ(c1->Id, 11);
    EXPECT_EQ(c2->Id, 12);
    EXPECT_EQ(c1->Colour, 0xFF0000u);
    EXPECT_EQ(c2->Colour, 0u);
    EXPECT_EQ(c1->Owner, &vertex);
    EXPECT_FALSE(c1->Visible);     // links start hidden: not hit
    EXPECT_EQ(view.list.MouseDown(&view, 160, 200, 0), -1);

    EXPECT_EQ(view.list.MouseDown(&view, 200, 200, 0), 1);
    EXPECT_EQ(view.list.ActivePoint, main);
    EXPECT_TRUE(c1->Visible);
    EXPECT_EQ(c1->Leader, main);

    EXPECT_EQ(view.list.MouseDown(&view, 160, 200, 0), 11);
    EXPECT_EQ(view.list.ActivePoint, main);
    EXPECT_TRUE(c2->Visible);

    vertex.RemoveHandles();
    EXPECT_EQ(view.list.Count(), 0);
    EXPECT_EQ(vertex.Handle, nullptr);
    EXPECT_EQ(vertex.Controls[0]->Handle, nullptr);
    EXPECT_EQ(view.list.ActivePoint, nullptr);
    EXPECT_EQ(view.list.HitPoint, nullptr);
}

TEST(EditHandles, DraggingAControlTurnsTheOthers)
{
    struct Case { int16_t flags; int controls; TPoint c2, c3; };
    const Case cases[] = {
        // c1 dragged from (-40, 0) to (0, 40): c2 keeps its distance 40.
        { kVertexTwoControls, 2, { 0, -40 }, {} },                        // opposite
        { kVertexTwoControls | kVertexRightAngles, 2, { -40, 0 }, {} },   // a right angle on
        { kVertexThreeControls, 3, { -40, 0 }, { 0, -40 } },
    };
    for (const auto& c : cases) {
        HandleView view;
        BoneList bones;
        tgobject shape;
        shape.Owner = &bones;
        tvPoint vertex(&shape, nullptr, 0, 0);
        vertex.Flags = c.flags;
        const TPoint start[3] = { { -40, 0 }, { 40, 0 }, { 0, 40 } };
        for (int k = 0; k < c.controls; ++k)
            vertex.Controls[static_cast<size_t>(k)] = std::make_unique<tvPoint>(&shape, nullptr, start[k].X, start[k].Y);
        vertex.CreateHandles(&view, true);
        vertex.Controls[0]->Handle->MoveTo(false, 0, 40, 0);
        TPoint p;
        vertex.Controls[0]->GetPos(p);
        EXPECT_EQ(p, (TPoint { 0, 40 })) << c.flags;
        vertex.Controls[1]->GetPos(p);
        EXPECT_EQ(p, c.c2) << c.flags;
        EXPECT_EQ(vertex.Controls[1]->Handle->X, c.c2.X) << c.flags;
        EXPECT_EQ(vertex.Controls[1]->Handle->Y, c.c2.Y) << c.flags;
        if (c.controls == 3) {
            vertex.Controls[2]->GetPos(p);
            EXPECT_EQ(p, c.c3) << c.flags;
        }
        vertex.RemoveHandles();
    }
}

TEST(EditHandles, DraggingTheVertexCarriesItsControls)
{
    HandleView view;
    BoneList bones;
    tgobject shape;
    shape.Owner = &bones;
    tvPoint vertex(&shape, nullptr, 10, 10);
    vertex.Flags = kVertexTwoControls;
    vertex.Controls[0] = std::make_unique<tvPoint>(&shape, nullptr, 0, 10);
    vertex.Controls[1] = std::make_unique<tvPoint>(&shape, nullptr, 20, 10);
    vertex.CreateHandles(&view, true);
    vertex.MoveBy(5, 7);  // through the handle
    TPoint p;
    vertex.GetPos(p);
    EXPECT_EQ(p, (TPoint { 15, 17 }));
    vertex.Controls[1]->GetPos(p);
    EXPECT_EQ(p, (TPoint { 25, 17 }));

    // A quarter turn about the vertex.
    vertex.Rotate(std::acos(-1.0) / 2, 15, 17, 1);
    vertex.Controls[1]->GetPos(p);
    EXPECT_EQ(p, (TPoint { 15, 7 }));
    vertex.Controls[0]->GetPos(p);
    EXPECT_EQ(p, (TPoint { 15, 27 }));
}

TEST(EditHandles, BoneEndsFollowTheirHandles)
{
    HandleView view;
    BoneList bones;
    auto skeleton = std::make_unique<tskelet>("h", &bones);
    tvect* arm = skeleton->AddChild(std::make_unique<tvect>(skeleton.get(), 1, 90, 100, &bones));
    tvect* hand = arm->AddChild(std::make_unique<tvect>(arm, 2, 0, 40, &bones));
    hand->Flags = static_cast<int16_t>(hand->Flags | kBoneLocked);
    skeleton->CreateHandles(&view, 0);
    ASSERT_NE(arm->Handle, nullptr);
    EXPECT_EQ(hand->Handle, nullptr);  // a locked bone has none
    ASSERT_NE(skeleton->Handle, nullptr);
    tmpoint* rotor = skeleton->Handle->Links[0];
    ASSERT_NE(rotor, nullptr);
    EXPECT_EQ(rotor->Id, kRotatePointId);
    EXPECT_EQ(rotor->Y, -40.0);        // 40 pixels along the skeleton's own angle
    EXPECT_EQ(skeleton->Handle->Colour, 0x00FF00u);
    EXPECT_EQ(skeleton->Handle->HalfWidth, 8);
    EXPECT_EQ(view.Selvect, skeleton.get());
    EXPECT_EQ(arm->Handle->X, 100.0);
    EXPECT_EQ(arm->Handle->HalfWidth, 6);

    // Drag the arm's end up: it turns and stretches, its handle snaps to the end.
    EXPECT_EQ(view.list.MouseDown(&view, 300, 200, 0), 1);
    view.list.MouseMove(&view, 0, 203, kShiftLeftButton);
    EXPECT_FLOAT_EQ(arm->Angle, 180);
    EXPECT_NEAR(arm->Length, 203, 1e-3);
    EXPECT_EQ(arm->Handle->X, arm->EndPoint.X);
    EXPECT_EQ(arm->Handle->Y, arm->EndPoint.Y);
    EXPECT_EQ(hand->Start.Y, arm->EndPoint.Y);

    // The rotate point turns the whole figure about its start: a quarter
    // turn from down to the right takes the arm from up to the left.
    rotor->MoveTo(false, 40, 0, 0);
    EXPECT_FLOAT_EQ(skeleton->Angle, 90);
    EXPECT_EQ(arm->EndPoint.X, -203);
    EXPECT_EQ(arm->EndPoint.Y, 0);

    // The root's handle moves the figure.
    skeleton->Handle->MoveTo(false, 30, 30, 0);
    EXPECT_EQ(skeleton->Start, (TPoint3D { 30, 30, 0 }));
    EXPECT_EQ(arm->EndPoint.X, -173);
    EXPECT_EQ(rotor->X, 70.0);

    skeleton->RemoveHandles();
    EXPECT_EQ(view.list.Count(), 0);
    EXPECT_EQ(skeleton->Handle, nullptr);
}

TEST(EditHandles, ForegroundHandlesProjectFlat)
{
    HandleView view;
    BoneList bones;
    auto skeleton = std::make_unique<tskelet>("f", &bones);
    skeleton->TrackKind = 3;
    skeleton->CreateHandles(&view, 0);
    ASSERT_NE(skeleton->Handle, nullptr);
    EXPECT_TRUE(skeleton->Handle->Flat);
    EXPECT_TRUE(skeleton->Handle->Links[0]->Flat);
    view.FlatProjection = false;
    skeleton->Handle->HitTest(0, 0);
    EXPECT_TRUE(view.FlatProjection);
    skeleton->RemoveHandles();
}

TEST(EditHandles, DeletingAHandleTakesItsLinksAndEveryReference)
{
    HandleView view;
    tmpoint* lead = view.NewPoint(nullptr, 0, 0, 0, 1, 0);
    tmpoint* a = view.NewPoint(nullptr, 0, 10, 0, 2, 0);
    tmpoint* b = view.NewPoint(nullptr, 0, 20, 0, 3, 0);
    tmpoint* other = view.NewPoint(nullptr, 0, 30, 0, 4, 0);
    lead->Links[0] = a;
    lead->Links[2] = b;
    other->Links[1] = a;
    view.list.ActivePoint = lead;
    view.list.ShapeHandleA = lead;
    view.list.HitPoint = a;
    view.list.DeletePoint(lead);
    EXPECT_EQ(view.list.Count(), 1);
    EXPECT_EQ(view.list.Items(0), other);
    EXPECT_EQ(other->Links[1], nullptr);
    EXPECT_EQ(view.list.ActivePoint, nullptr);
    EXPECT_EQ(view.list.ShapeHandleA, nullptr);
    EXPECT_EQ(view.list.HitPoint, nullptr);

    view.list.DeletePoint(nullptr);
    EXPECT_EQ(view.list.Count(), 1);

    // Scene objects freed with their handles shown give them all back.
    {
        BoneList bones;
        tgobject shape;
        shape.Owner = &bones;
        tvPoint vertex(&shape, nullptr, 0, 0);
        vertex.Flags = kVertexFourControls;
        for (auto& c : vertex.Controls)
            c = std::make_unique<tvPoint>(&shape, nullptr, 5, 5);
        vertex.CreateHandles(&view, true);
        auto skeleton = std::make_unique<tskelet>("gone", &bones);
        skeleton->AddChild(std::make_unique<tvect>(skeleton.get(), 1, 45, 80, &bones));
        skeleton->CreateHandles(&view, 0);
        EXPECT_EQ(view.list.Count(), 1 + 5 + 3);
    }
    EXPECT_EQ(view.list.Count(), 1);
}

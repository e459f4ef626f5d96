#include "engine/core/shot/ActList.h"

#include "engine/core/files/ReadFailure.h"
#include "platform/canvas/Canvas.h"
#include "tests/support/ActorFixture.h"
#include "tests/support/ReadErrorOf.h"
#include "tests/support/TrackFixture.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace engine;
using Bytes = std::vector<uint8_t>;

namespace {

// A view of 320 x 240 pixels looking at the origin from 400 units, drawing
// on an image.
struct RenderView : tp3d {
    RenderView()
        : tp3d({ .Camera = { 0, -60, 400, 200, 0, 0 },
                 .Scale = 1,
                 .CentreX = 160,
                 .CentreY = 120,
                 .ViewWidth = 320,
                 .ViewHeight = 240,
                 .zoom = 120 })
        , image(320, 240, QImage::Format_RGB32)
        , canvas(&image)
    {
        image.fill(QColor(236, 232, 220));
        Canvas = &canvas;
    }
    QImage image;
    platform::Canvas canvas;
};

std::unique_ptr<tactor> walkerAt(int32_t x, int32_t z, int phase = 0)
{
    auto a = testsupport::makeWalker(3);
    a->SelectPhase(phase);
    a->SetDepth(z);
    TPoint3D end;
    a->MoveStart(x, 0, end, z);
    return a;
}

// Records the depths in the order the actors draw.
void recordDraws(TActList& list, std::vector<int32_t>& order)
{
    for (int32_t i = 0; i < list.CountChildren(); ++i) {
        tactor* a = list.GetActor(i);
        a->OnDraw = [a, &order](tp3d*) { order.push_back(a->Start.Z); };
    }
}

Bytes recordOf(tactor& a)
{
    platform::MemoryStream s;
    a.SaveToStream(&s);
    return s.bytes();
}

}

TEST(ActList, DepthSortOrdersNearestFirst)
{
    struct Case {
        std::vector<int32_t> depths;
        std::vector<uint32_t> order;  // indices after the sort
    } cases[] = {
        { { 30, 10, 20 }, { 1, 2, 0 } },
        { { 5 }, { 0 } },
        { { -7, 300, 0, 12, -40 }, { 4, 0, 2, 3, 1 } },
    };
    for (const Case& c : cases) {
        TDepthTable table {};
        for (size_t i = 0; i < c.depths.size(); ++i)
            table[i] = { static_cast<uint32_t>(i), c.depths[i] };
        SortDepthEntries(table, static_cast<int32_t>(c.depths.size()));
        for (size_t i = 0; i < c.order.size(); ++i)
            EXPECT_EQ(table[i].Index, c.order[i]) << i;
    }
}

TEST(ActList, DrawsFarToNearAndHitsNearFirst)
{
    TActList list;
    // Three figures side by side, overlapping, at depths 30, 10 and 20.
    list.AddChild(walkerAt(-40, 30, 0));
    list.AddChild(walkerAt(0, 10, 1));
    list.AddChild(walkerAt(40, 20, 2));
    std::vector<int32_t> order;
    recordDraws(list, order);
    RenderView view;
    list.Draw(&view);
    EXPECT_EQ(order, (std::vector<int32_t> { 30, 20, 10 }));
    EXPECT_EQ(view.Depth, 10);
    view.image.save(QString::fromStdString(testing::TempDir() + "actlist-depth.png"));

    // Moved onto one spot, the nearest is hit first, the next once it is
    // hidden; the order is the last sort's.
    TPoint3D end;
    for (int32_t i = 0; i < 3; ++i)
        list.GetActor(i)->MoveStart(0, 0, end, list.GetActor(i)->Start.Z);
    view.Depth = 20;
    const int32_t x = view.ScreenX(0), y = view.ScreenY(100);  // the middle of the body
    for (int32_t expected : { 10, 20, 30 }) {
        tactor* hit = list.ActorAt(&view, x, y, 0);
        ASSERT_TRUE(hit) << expected;
        EXPECT_EQ(hit->Start.Z, expected);
        SetFlag(hit->Flags, kActorVisible, false);
    }
    EXPECT_EQ(list.ActorAt(&view, x, y, 0), nullptr);
}

TEST(ActList, TrackKindsChooseThePass)
{
    TActList list;
    auto add = [&list](int32_t z, int16_t kind) {
        tactor* a = list.AddChild(walkerAt(0, z));
        a->TrackKind = kind;
    };
    add(50, tkFground);  // farthest, still drawn last
    add(40, tkBkground);
    add(30, tkStatic);
    add(20, tkActor);
    std::vector<int32_t> order;
    recordDraws(list, order);
    RenderView view;
    list.Draw(&view);
    EXPECT_EQ(order, (std::vector<int32_t> { 30, 20, 50 }));
    order.clear();
    list.DrawBackground(&view);
    EXPECT_EQ(order, (std::vector<int32_t> { 40 }));

    TActList empty;
    empty.Draw(&view);
    EXPECT_EQ(empty.ActorAt(&view, 160, 120, 0), nullptr);
}

TEST(ActList, NumbersActorsAndHandsThemBack)
{
    TActList list;
    tactor* a = list.AddChild(walkerAt(0, 0));
    tactor* b = list.AddChild(walkerAt(0, 0));
    EXPECT_EQ(list.AddChild(nullptr), nullptr);
    tactor* c = list.AddChild(walkerAt(0, 0));
    EXPECT_EQ(a->Id, 0);
    EXPECT_EQ(b->Id, 1);
    EXPECT_EQ(c->Id, 3);
    EXPECT_EQ(a->Root, a);
    EXPECT_EQ(list.CountChildren(), 3);

    std::unique_ptr<tactor> taken = list.Remove(b);
    EXPECT_EQ(taken.get(), b);
    EXPECT_EQ(list.Remove(b), nullptr);
    EXPECT_EQ(list.GetActor(1), c);
    EXPECT_EQ(list.GetActor(2), nullptr);

    std::vector<std::unique_ptr<tactor>> kept = list.Clear(false);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(list.CountChildren(), 0);
    for (auto& actor : kept)
        list.AddChild(std::move(actor));
    EXPECT_EQ(list.GetActor(0)->Id, 4);
    EXPECT_EQ(list.GetActor(1)->Id, 5);
    EXPECT_TRUE(list.Clear(true).empty());
}

TEST(ActList, RefusesMoreActorsThanTheDepthTableHolds)
{
    TActList list;
    for (int32_t i = 0; i < kMaxActors; ++i) {
        auto a = std::make_unique<tactor>("x");
        a->SetDepth(-i);
        list.AddChild(std::move(a));
    }
    EXPECT_NE(testsupport::readErrorOf([&] { list.AddChild(std::make_unique<tactor>("x")); }), 0);
    EXPECT_EQ(list.CountChildren(), kMaxActors);
    list.SortByDepth();
    EXPECT_EQ(list.DepthTable[0].Index, 255u);
    EXPECT_EQ(list.DepthTable[255].Index, 0u);
}

TEST(ActList, StreamFormAndPoses)
{
    TActList empty;
    platform::MemoryStream none;
    empty.SaveToStream(&none);
    Bytes head(122, 0);
    head[0] = 14;
    head[2] = 116;
    EXPECT_EQ(none.bytes(), head);

    TActList list;
    tactor* a = list.AddChild(walkerAt(-60, 30));
    tactor* b = list.AddChild(walkerAt(60, 10));
    platform::MemoryStream s;
    list.SaveToStream(&s);
    Bytes expected = head;
    expected[120] = 2;
    for (tactor* actor : { a, b }) {
        const Bytes r = recordOf(*actor);
        expected.insert(expected.end(), r.begin(), r.end());
    }
    EXPECT_EQ(s.bytes(), expected);

    // Poses go out and come back from the stream's start, whatever its
    // position.
    platform::MemoryStream poses;
    poses.WriteBuffer("junk", 4);
    list.WritePose(&poses);
    TPoint3D end;
    a->MoveStart(500, 500, end, 30);
    b->SetDepth(90);
    list.SortByDepth();
    EXPECT_EQ(list.DepthTable[0].Index, 0u);
    list.ReadPose(&poses);
    EXPECT_EQ(a->Start, (TPoint3D { -60, 0, 30 }));
    EXPECT_EQ(b->Start.Z, 10);
    EXPECT_EQ(list.DepthTable[0].Index, 1u);
}

// Screen outlines of the outline shapes: the points each class hands to the
// path drawing, their counts for lines and stars of any size, and the
// style bits it draws with.

#include "engine/core/geometry/Mathfunc.h"
#include "engine/core/shapes/VObjects.h"
#include "tests/support/ShapeFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using testsupport::PlainView;
using testsupport::ShapeWriter;
using testsupport::Vtx;

namespace {

std::unique_ptr<tvobject> read(const std::vector<uint8_t>& bytes)
{
    platform::MemoryStream in(bytes);
    return LoadShape(&in, nullptr);
}

std::vector<TPoint> drawn(tvobject& shape)
{
    PlainView view;
    shape.Draw(&view);
    return std::vector<TPoint>(shape.Outline.begin(), shape.Outline.begin() + shape.OutlineCount);
}

std::unique_ptr<tvobject> boxShape(int16_t tag, uint8_t flags2 = 0, uint8_t shapeFlags = 0)
{
    return read(ShapeWriter().base(tag, static_cast<uint16_t>(shapeFlags << 8), flags2).box({ 100, 100 }, { 130, 100 }, { 100, 80 }).data());
}

std::unique_ptr<TVLine> line(int n, bool curved, bool open, int withControls = -1)
{
    auto l = std::make_unique<TVLine>(nullptr);
    for (int i = 0; i < n; ++i) {
        auto v = std::make_unique<tvPoint>(l.get(), nullptr, i * 10, i % 3);
        if (curved && (withControls < 0 || i < withControls)) {
            v->Flags = 8;
            v->Controls[0] = std::make_unique<tvPoint>(l.get(), nullptr, i * 10 - 3, 5);
            v->Controls[1] = std::make_unique<tvPoint>(l.get(), nullptr, i * 10 + 3, -5);
        }
        l->AddPoint(std::move(v));
    }
    l->ShapeFlags = open ? sfOpen : 0;
    return l;
}

std::unique_ptr<TVCustomStar> star(int16_t tag, uint8_t depth, uint8_t sweep, uint8_t rays, uint8_t round)
{
    auto s = read(ShapeWriter().base(tag).box({ 200, 200 }, { 200, 260 }, { 260, 200 }).u8(depth).u8(sweep).u8(rays).u8(round).data());
    return std::unique_ptr<TVCustomStar>(static_cast<TVCustomStar*>(s.release()));
}

}

TEST(ShapeOutline, BoxFamilyCorners)
{
    struct Case { int16_t tag; std::vector<TPoint> outline; };
    const Case cases[] = {
        { kTagBox, { { 130, 80 }, { 70, 80 }, { 70, 120 }, { 130, 120 }, { 130, 80 } } },
        { kTagTriangle, { { 130, 100 }, { 100, 80 }, { 70, 100 }, { 130, 100 } } },
    };
    for (const auto& c : cases) {
        auto shape = boxShape(c.tag, 0, sfBezier | sfNoFill);
        EXPECT_EQ(drawn(*shape), c.outline) << c.tag;
        EXPECT_EQ(shape->DrawFlags, sfNoFill) << "drawn straight";
    }
}

TEST(ShapeOutline, EllipseArcsSitAtTheRoundnessFraction)
{
    struct Case { uint8_t roundness; double t; };
    const Case cases[] = { { 0, 0.55 }, { 0x80, -3.546 }, { 127, 4.58225 }, { 20, 0.65 }, { 0xEC, 0.45 } };
    for (const auto& c : cases)
        EXPECT_NEAR(EllipseTension(c.roundness), c.t, 1e-12) << int(c.roundness);

    auto ellipse = boxShape(kTagEllipse);
    const auto full = drawn(*ellipse);
    ASSERT_EQ(full.size(), 13u);
    EXPECT_EQ(ellipse->DrawFlags & sfBezier, sfBezier);
    EXPECT_EQ(full[0], (TPoint { 130, 100 }));                   // A
    EXPECT_EQ(full[1], (TPoint { 130, 89 }));                    // A + (K0 - A) * 0.55
    EXPECT_EQ(full[3], (TPoint { 100, 80 }));                    // B
    EXPECT_EQ(full[6], (TPoint { 70, 100 }));                    // A'
    EXPECT_EQ(full[9], (TPoint { 100, 120 }));                   // B'
    EXPECT_EQ(full[12], full[0]);

    auto half = boxShape(kTagHalfEllipse);
    const auto h = drawn(*half);
    EXPECT_EQ(h, std::vector<TPoint>(full.begin(), full.begin() + 7));
}

TEST(ShapeOutline, LineCountsForStraightAndCurvedLines)
{
    struct Case { int n; bool curved, open; int withControls; int count; };
    const Case cases[] = {
        { 2, false, false, -1, 2 },   // two points are never closed
        { 3, false, false, -1, 4 },
        { 3, false, true, -1, 3 },
        { 3, true, true, -1, 7 },     // 3n - 2
        { 3, true, false, -1, 10 },   // 3n + 1
        { 3, true, false, 0, 4 },     // no vertex has controls: straight, closed
        { 4, true, false, 1, 13 },    // only the first vertex has controls
        { 1, true, false, -1, 4 },
        { 0, false, false, -1, 0 },
        // Far beyond any fixed buffer; drawn whole.
        { 1000, false, false, -1, 1001 },
        { 1000, true, false, -1, 3001 },
    };
    for (const auto& c : cases) {
        auto l = line(c.n, c.curved, c.open, c.withControls);
        EXPECT_EQ(static_cast<int>(drawn(*l).size()), c.count) << c.n << (c.curved ? " curved" : "") << (c.open ? " open" : "");
    }
}

TEST(ShapeOutline, CurvedLineRunsThroughControlsAndVertices)
{
    auto l = line(3, true, false, 2);  // the third vertex has no controls
    const auto o = drawn(*l);
    const std::vector<TPoint> expected {
        { 0, 0 }, { 3, -5 },               // V0, its second control
        { 7, 5 }, { 10, 1 }, { 13, -5 },   // V1 with its controls
        { 13, -5 }, { 20, 2 }, { 20, 2 },  // V2 without: last point again, V2 twice
        { -3, 5 }, { 0, 0 },               // closed through V0's first control
    };
    EXPECT_EQ(o, expected);
    EXPECT_EQ(l->DrawFlags & sfBezier, sfBezier);
}

TEST(ShapeOutline, StarPointCountsHaveNoUpperLimit)
{
    struct Case { int16_t tag; uint8_t rays, round; int count; };
    const Case cases[] = {
        { kTagCustomStar, 4, 0, 11 },       // N = 2R + 2
        { kTagCustomStar, 0, 0, 7 },        // at least two rays
        { kTagCustomStar, 1, 0, 7 },
        { kTagCustomStar, 4, 10, 27 },      // bevelled: N = 6R + 2
        { kTagRoundStar, 6, 50, 37 },       // N = 6R
        { kTagScrew, 5, 80, 31 },
        { kTagCustomStar, 62, 0, 127 },     // the largest a 129-point buffer held
        { kTagCustomStar, 255, 0, 513 },
        { kTagCustomStar, 255, 30, 1533 },
        { kTagRoundStar, 255, 50, 1531 },
        { kTagScrew, 255, 20, 1531 },
    };
    for (const auto& c : cases) {
        auto s = star(c.tag, 10, 60, c.rays, c.round);
        const auto o = drawn(*s);
        EXPECT_EQ(static_cast<int>(o.size()), c.count) << c.tag << " rays " << int(c.rays);
        EXPECT_EQ(s->Outline.size(), o.size() + 1) << "the unused last point follows";
        EXPECT_EQ(o.front(), o.back()) << "a full star is closed";
        EXPECT_EQ((s->DrawFlags & sfBezier) != 0, c.tag != kTagCustomStar);
    }
}

TEST(ShapeOutline, SharpStarAlternatesRadiiTurnedTowardsA)
{
    // A 60 below C in the world is 60 down the plain view; B 60 to the right.
    auto s = star(kTagCustomStar, 20, 60, 4, 0);
    const auto o = drawn(*s);
    const TPoint c { 200, 200 };
    for (size_t i = 1; i < o.size(); ++i) {
        const double r = PointDistance(c.X, c.Y, o[i].X, o[i].Y);
        // Depth 20 halves the inner radius.
        EXPECT_NEAR(r, (i - 1) % 2 == 0 ? 60 : 30, 1.5) << i;
    }
    // The local x axis carries B's distance and the local y axis, turned
    // towards A, A's: point 0 lies on B, point 2 (a quarter turn) on A.
    EXPECT_EQ(o[1], (TPoint { 260, 200 }));
    EXPECT_EQ(o[3], (TPoint { 200, 260 }));
}

TEST(ShapeOutline, StarsOfNearStylesKeepTheirOwnOutlines)
{
    // Kinds, depths and sweeps that share every other field of the style,
    // drawn in turn: each keeps its outline whatever was drawn before it.
    struct Case { int16_t tag; uint8_t depth, sweep; };
    const Case cases[] = {
        { kTagCustomStar, 10, 60 }, { kTagRoundStar, 10, 60 }, { kTagScrew, 10, 60 }, { kTagCustomStar, 40, 60 }, { kTagCustomStar, 10, 30 },
    };
    std::vector<std::vector<TPoint>> first;
    for (const auto& c : cases)
        first.push_back(drawn(*star(c.tag, c.depth, c.sweep, 4, 50)));
    for (size_t i = 0; i < first.size(); ++i)
        for (size_t j = i + 1; j < first.size(); ++j)
            EXPECT_NE(first[i], first[j]) << i << " and " << j;
    for (size_t i = std::size(cases); i-- > 0;)
        EXPECT_EQ(drawn(*star(cases[i].tag, cases[i].depth, cases[i].sweep, 4, 50)), first[i]) << i;
}

TEST(ShapeOutline, PartialSweepIsASectorFromTheCentre)
{
    auto s = star(kTagCustomStar, 10, 30, 4, 0);
    const auto o = drawn(*s);
    ASSERT_EQ(o.size(), 11u);
    EXPECT_EQ(o.front(), (TPoint { 200, 200 }));
    EXPECT_EQ(o.back(), (TPoint { 200, 200 }));
    EXPECT_NE(o[1], o.back());
}

TEST(ShapeOutline, ShallowStarLiesOnTheEllipseThroughAAndB)
{
    auto s = star(kTagCustomStar, 0, 60, 9, 0);
    const auto o = drawn(*s);
    for (const TPoint& p : o)
        EXPECT_NEAR(PointDistance(200, 200, p.X, p.Y), 60, 1.5);
}

TEST(ShapeOutline, RoundStarAtHalfRoundHasControlsOnTheEndPoints)
{
    auto s = star(kTagRoundStar, 50, 60, 6, 50);
    const auto o = drawn(*s);
    ASSERT_EQ((o.size() - 1) % 3, 0u);
    for (size_t k = 0; k + 3 < o.size(); k += 3) {
        EXPECT_EQ(o[k + 1], o[k]) << k;
        EXPECT_EQ(o[k + 2], o[k + 3]) << k;
    }
}

TEST(ShapeOutline, ScrewTeethClimbFromOneRadiusToTheOther)
{
    // Both controls of a segment stay on one of its end radii (the start's
    // from round 50 up, the end's below), so the teeth lean one way.
    struct Case { uint8_t round; bool onStart; };
    for (const Case c : { Case { 20, false }, Case { 50, true }, Case { 80, true } }) {
        auto s = star(kTagScrew, 50, 60, 5, c.round);
        const auto o = drawn(*s);
        ASSERT_EQ(o.size(), 31u);
        const auto radius = [&o](size_t i) { return PointDistance(200, 200, o[i].X, o[i].Y); };
        int climbs = 0;
        for (size_t k = 0; k + 3 < o.size(); k += 3) {
            const double on = c.onStart ? radius(k) : radius(k + 3);
            EXPECT_NEAR(radius(k + 1), on, 1.5) << int(c.round) << " segment " << k / 3;
            EXPECT_NEAR(radius(k + 2), on, 1.5) << int(c.round) << " segment " << k / 3;
            climbs += std::abs(radius(k) - radius(k + 3)) > 10 ? 1 : 0;
        }
        EXPECT_EQ(climbs, 10) << int(c.round);
    }
}

TEST(ShapeBones, VerticesFollowTheBonesOfTheirActor)
{
    BoneList bones;
    tskelet actor("actor", &bones);
    tvect* arm = actor.AddChild(std::make_unique<tvect>(&actor, 1, 90, 100, &bones));
    // Centre at the arm's end, A 20 units to its right, B half way along it.
    platform::MemoryStream in(ShapeWriter().base(kTagBox).vertex({ 100, 0 }, 8, 1, { { 100, 2000 }, { 50, 0 } }).data());
    auto shape = LoadShape(&in, &actor);
    EXPECT_EQ(shape->Owner, &bones);
    TRect r;
    shape->GetBounds(nullptr, r);
    EXPECT_EQ(r, (TRect { 50, -20, 150, 20 }));

    arm->Angle = 180;
    TPoint3D end;
    arm->CalcEnd(end);
    shape->GetBounds(nullptr, r);
    EXPECT_EQ(r, (TRect { -20, 50, 20, 150 }));
}

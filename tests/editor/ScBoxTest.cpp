#include "editor/ScBox.h"

#include "tests/support/Pictures.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace engine {
// Rectangles and points in failure messages.
void PrintTo(const TRect& r, std::ostream* out) { *out << "(" << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom << ")"; }
void PrintTo(const TPoint& p, std::ostream* out) { *out << "(" << p.X << "," << p.Y << ")"; }
}

using engine::TPoint;
using engine::TRect;

namespace {

struct Move {
    int32_t mode, x, y;
    friend bool operator==(const Move&, const Move&) = default;
};

std::ostream& operator<<(std::ostream& out, const Move& m) { return out << "{" << m.mode << " " << m.x << "," << m.y << "}"; }

TRect boundsOf(const QWidget* w)
{
    const QRect g = w->geometry();
    return { g.x(), g.y(), g.x() + g.width(), g.y() + g.height() };
}

// A 400 x 300 window holding a control at (40, 40), 60 x 30, and a box with
// grips of 8 on a step of 10 linked to it: the box spans (40, 40)-(100, 70),
// its own bounds 4 more on every side.
struct BoxScene {
    QWidget parent;
    QWidget* control;
    TScBox* box;
    std::vector<Move> moves;

    BoxScene()
    {
        parent.resize(400, 300);
        control = new QWidget(&parent);
        control->setGeometry(40, 40, 60, 30);
        box = new TScBox(&parent);
        box->SetPtSize(8);
        box->Setstep(10);
        box->OnMove = [this](QObject*, int32_t x, int32_t y, int32_t mode) { moves.push_back({ mode, x, y }); };
        parent.show();
        box->Setlcontrol(control);
        moves.clear();
    }

    // A point of the window in the box's coordinates; the box keeps its
    // place until the button is released.
    QPoint at(QPoint inParent) const { return box->mapFromParent(inParent); }

    void press(QPoint from) { QTest::mousePress(box, Qt::LeftButton, {}, at(from)); }
    void moveTo(QPoint to) { QTest::mouseMove(box, at(to)); }
    void release(QPoint to) { QTest::mouseRelease(box, Qt::LeftButton, {}, at(to)); }
    void drag(QPoint from, QPoint to)
    {
        press(from);
        for (int step = 1; step <= 3; ++step)
            moveTo(from + (to - from) * step / 3);
        release(to);
    }
};

}

TEST(ScBox, LinkingDisablesTheControlAndPutsTheBoxAroundIt)
{
    BoxScene s;
    EXPECT_FALSE(s.control->isEnabled());
    EXPECT_EQ(s.box->GetBoxRect(), (TRect { 40, 40, 100, 70 }));
    EXPECT_EQ(s.box->geometry(), QRect(36, 36, 68, 38));
    EXPECT_EQ(s.box->Grips()[0], (TRect { 36, 36, 44, 44 }));    // top-left
    EXPECT_EQ(s.box->Grips()[1], (TRect { 36, 51, 44, 59 }));    // left, on the middle (55)
    EXPECT_EQ(s.box->Grips()[4], (TRect { 96, 66, 104, 74 }));   // bottom-right

    auto* other = new QWidget(&s.parent);
    other->setGeometry(200, 100, 20, 20);
    s.box->Setlcontrol(other);
    EXPECT_TRUE(s.control->isEnabled());
    EXPECT_FALSE(other->isEnabled());
    EXPECT_EQ(s.box->GetBoxRect(), (TRect { 200, 100, 220, 120 }));
    ASSERT_EQ(s.moves.size(), 1u);
    EXPECT_EQ(s.moves[0], (Move { 1, 200, 100 }));  // the attach reports the control's place
}

TEST(ScBox, LayoutGripsPutsTheDraggedEdgesOnTheStep)
{
    QWidget parent;
    TScBox box(&parent);
    box.SetPtSize(8);
    box.Setstep(10);
    box.SetBoxRect({ 10, 10, 30, 30 });
    box.SetActiveGrip(5);
    box.LayoutGrips(57, 43);
    EXPECT_EQ(box.BoxRect(), (TRect { 10, 10, 50, 40 }));
    EXPECT_EQ(box.Grips()[4], (TRect { 46, 36, 54, 44 }));
    EXPECT_EQ(box.Grips()[3], (TRect { 26, 36, 34, 44 }));  // bottom middle at (30, 40)
    EXPECT_EQ(box.GetCenter(), (TPoint { 10, 10 }));
}

TEST(ScBox, DraggingTheBoxMovesItsControlOnTheGrid)
{
    BoxScene s;
    const QImage before = s.parent.grab().toImage();
    s.press({ 70, 55 });  // inside the box, on no grip
    s.moveTo({ 103, 76 });
    EXPECT_EQ(s.box->BoxRect(), (TRect { 70, 60, 130, 90 }));
    EXPECT_EQ(s.control->geometry(), QRect(40, 40, 60, 30)) << "the control waits for the release";

    // The box being dragged shows as an exclusive-or rubber band; the box
    // where the control is stays drawn in black.
    const QImage during = s.parent.grab().toImage();
    testsupport::savePicture(during, "designer_box_drag");
    const QPoint grip(126, 86);  // corner of the dragged box's bottom-right grip
    EXPECT_EQ(during.pixel(grip) & 0xFFFFFF, (before.pixel(grip) ^ 0x777777) & 0xFFFFFF);
    EXPECT_EQ(during.pixel(36, 36) & 0xFFFFFF, 0u);

    s.release({ 103, 76 });
    EXPECT_EQ(s.control->geometry(), QRect(70, 60, 60, 30));
    EXPECT_EQ(s.box->GetBoxRect(), (TRect { 70, 60, 130, 90 }));
    const std::vector<Move> expected = { { 1, 40, 40 }, { 0, 40, 40 }, { 1, 70, 60 }, { 2, 70, 60 } };
    EXPECT_EQ(s.moves, expected);
    // The box is drawn where it now stands, and its rubber band is gone.
    const QImage after = s.parent.grab().toImage();
    EXPECT_EQ(after.pixel(grip) & 0xFFFFFF, 0u);
    EXPECT_EQ(s.parent.findChildren<QWidget*>().size(), 2);
}

TEST(ScBox, EachGripSizesItsEdgesOnTheGrid)
{
    struct Case {
        int grip;
        QPoint centre;
        TRect result;
    };
    // Each grip is dragged by (23, 17) from its centre: moved edges land on
    // the step below.
    const Case cases[] = {
        { 1, { 40, 40 }, { 60, 50, 100, 70 } },
        { 2, { 40, 55 }, { 60, 40, 100, 70 } },
        { 3, { 40, 70 }, { 60, 40, 100, 80 } },
        { 4, { 70, 70 }, { 40, 40, 100, 80 } },
        { 5, { 100, 70 }, { 40, 40, 120, 80 } },
        { 6, { 100, 55 }, { 40, 40, 120, 70 } },
        { 7, { 100, 40 }, { 40, 50, 120, 70 } },
        { 8, { 70, 40 }, { 40, 50, 100, 70 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grip);
        BoxScene s;
        s.press(c.centre);
        EXPECT_EQ(s.box->ActiveGrip(), c.grip);
        for (int step = 1; step <= 3; ++step)
            s.moveTo(c.centre + QPoint(23, 17) * step / 3);
        s.release(c.centre + QPoint(23, 17));
        EXPECT_EQ(boundsOf(s.control), c.result);
        EXPECT_EQ(s.box->GetBoxRect(), c.result);
        EXPECT_EQ(s.box->ActiveGrip(), -1);
        ASSERT_GE(s.moves.size(), 4u);
        EXPECT_EQ(s.moves.front().mode, 1);  // attached on the press
        EXPECT_EQ(s.moves[1].mode, 0);
        for (size_t i = 2; i + 1 < s.moves.size(); ++i)
            EXPECT_EQ(s.moves[i].mode, 1);
        EXPECT_EQ(s.moves.back(), (Move { 2, c.result.Left, c.result.Top }));
    }
}

TEST(ScBox, PointerOverAGripShowsItsCursor)
{
    struct Case {
        QPoint at;
        Qt::CursorShape shape;
    };
    const Case cases[] = {
        { { 40, 40 }, Qt::SizeFDiagCursor }, { { 100, 70 }, Qt::SizeFDiagCursor },
        { { 40, 70 }, Qt::SizeBDiagCursor }, { { 100, 40 }, Qt::SizeBDiagCursor },
        { { 40, 55 }, Qt::SizeHorCursor },   { { 100, 55 }, Qt::SizeHorCursor },
        { { 70, 70 }, Qt::SizeVerCursor },   { { 70, 40 }, Qt::SizeVerCursor },
        { { 60, 60 }, Qt::SizeAllCursor },
    };
    BoxScene s;
    for (const Case& c : cases) {
        s.moveTo(c.at);
        EXPECT_EQ(s.box->cursor().shape(), c.shape) << c.at.x() << "," << c.at.y();
    }
    EXPECT_TRUE(s.moves.empty());
}

TEST(ScBox, HiddenBoxIgnoresTheMouse)
{
    BoxScene s;
    s.box->hide();
    s.drag({ 70, 55 }, { 103, 76 });
    EXPECT_TRUE(s.moves.empty());
    EXPECT_EQ(s.control->geometry(), QRect(40, 40, 60, 30));
}

namespace {

// A point at (100, 100) with its two control points, on a parent window.
struct PointScene {
    QWidget parent;
    tScPoint* point;
    std::vector<Move> moves;

    explicit PointScene(tPtMode mode)
    {
        parent.resize(300, 300);
        point = new tScPoint(&parent);
        point->SetCenter({ 100, 100 });
        point->SetMode(mode);
        point->SetActive(true);
        point->OnMove = [this](QObject*, int32_t x, int32_t y, int32_t m) { moves.push_back({ m, x, y }); };
        parent.show();
    }

    static void drag(tScPoint* p, QPoint by)
    {
        const QPoint centre(p->width() / 2, p->height() / 2);
        QTest::mousePress(p, Qt::LeftButton, {}, centre);
        QTest::mouseMove(p, centre + by);
        QTest::mouseRelease(p, Qt::LeftButton, {}, p->mapFromParent(QPoint(p->X(), p->Y())));
    }
};

}

TEST(ScPoint, DraggingSnapsThePointAndCarriesItsControlPoints)
{
    PointScene s(ptBezi);
    TScr scr;  // grid of 16 at scale 1
    s.point->SetScr(&scr);
    ASSERT_TRUE(s.point->ControlPointA() && s.point->ControlPointB());
    s.point->ControlPointA()->SetCenter({ 100, 120 });
    s.point->ControlPointB()->SetCenter({ 120, 100 });

    PointScene::drag(s.point, { 29, 13 });  // to (129, 113): 1 past the lines at 128 and 112
    EXPECT_EQ(s.point->GetCenter(), (TPoint { 128, 112 }));
    EXPECT_EQ(s.point->ControlPointA()->GetCenter(), (TPoint { 128, 132 }));
    EXPECT_EQ(s.point->ControlPointB()->GetCenter(), (TPoint { 148, 112 }));
    const std::vector<Move> expected = { { 0, 100, 100 }, { 1, 128, 112 }, { 2, 128, 112 } };
    EXPECT_EQ(s.moves, expected);
    EXPECT_EQ(s.point->GetWorldPos(), (TWorldPoint { 128, 112 }));
}

TEST(ScPoint, SmoothPointKeepsItsControlPointsOpposite)
{
    PointScene s(ptSmooth);
    tScPoint* a = s.point->ControlPointA();
    tScPoint* b = s.point->ControlPointB();
    a->SetCenter({ 100, 80 });
    b->SetCenter({ 100, 130 });
    PointScene::drag(a, { 30, 20 });  // A to (130, 100): east of the point
    EXPECT_EQ(a->GetCenter(), (TPoint { 130, 100 }));
    EXPECT_EQ(b->GetCenter(), (TPoint { 70, 100 })) << "B west, at its own distance of 30";
    EXPECT_EQ(s.point->GetCenter(), (TPoint { 100, 100 }));

    s.point->SetMode(ptBezi);  // a plain curve point leaves B alone
    PointScene::drag(a, { 0, 30 });
    EXPECT_EQ(b->GetCenter(), (TPoint { 70, 100 }));
}

TEST(ScPoint, AngleIsTheDirectionFromControlPointAToThePoint)
{
    struct Case {
        TPoint a;
        int32_t angle;
    };
    const Case cases[] = { { { 100, 110 }, 0 }, { { 90, 100 }, 90 }, { { 100, 90 }, 180 }, { { 110, 100 }, 270 }, { { 90, 110 }, 45 } };
    PointScene s(ptBezi);
    for (const Case& c : cases) {
        s.point->ControlPointA()->SetCenter(c.a);
        EXPECT_EQ(s.point->Angle(), c.angle) << c.a.X << "," << c.a.Y;
    }
    s.point->ControlPointA()->SetCenter({ 100, 110 });
    s.point->SetAngle(90);
    EXPECT_EQ(s.point->ControlPointA()->GetCenter(), (TPoint { 90, 100 }));
    s.point->SetAngle(180);
    EXPECT_EQ(s.point->ControlPointA()->GetCenter(), (TPoint { 100, 90 }));
}

TEST(ScPoint, ModeAndActiveMakeAndShowTheControlPoints)
{
    PointScene s(ptnone);
    EXPECT_EQ(s.point->ControlPointA(), nullptr);
    EXPECT_EQ(s.point->Angle(), 0);
    s.point->SetMode(ptFX);
    ASSERT_NE(s.point->ControlPointA(), nullptr);
    tScPoint* a = s.point->ControlPointA();
    EXPECT_EQ(a->GetCenter(), (TPoint { 100, 100 }));
    EXPECT_EQ(a->size(), QSize(6, 6));
    EXPECT_EQ(a->Color(), 0x00FFFFu);
    EXPECT_EQ(a->OwnerPoint(), s.point);
    EXPECT_EQ(a->cursor().shape(), Qt::CrossCursor);
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(s.point->Color(), 0x0000FFu);

    s.point->SetActive(false);
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(s.point->Color(), 0xFFFFFFu);
    s.point->SetMode(pt90);
    EXPECT_EQ(s.point->ControlPointA(), a) << "existing control points stay";

    s.point->SetMode(ptNormal);
    EXPECT_EQ(s.point->ControlPointA(), nullptr);
    EXPECT_EQ(s.point->ControlPointB(), nullptr);
    EXPECT_EQ(s.parent.findChildren<tScPoint*>().size(), 1);
}

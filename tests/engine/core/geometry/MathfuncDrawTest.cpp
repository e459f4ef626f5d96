#include "engine/core/geometry/MathfuncDraw.h"
#include "platform/codepage/Cp1250.h"

#include <gtest/gtest.h>

#include <QDir>

#include <climits>
#include <cmath>
#include <numbers>
#include <vector>

using namespace engine;
using platform::Canvas;
using platform::ColorRef;

namespace {

constexpr ColorRef kWhite = 0x00FFFFFF;
constexpr ColorRef kRed = 0x000000FF;
constexpr ColorRef kGreen = 0x0000FF00;
constexpr ColorRef kBlue = 0x00FF0000;

// Flags words as the shapes pass them.
constexpr int32_t kBezier = 0x01;
constexpr int32_t kOpen = 0x04;
constexpr int32_t kSinglePen = 0x08;
constexpr int32_t kNoOutline = 0x10;

// Each test draws with a drawing state of its own.
class MathfuncDraw : public ::testing::Test {
protected:
    TDrawState state;

    static QImage blank(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }
};

ColorRef at(const QImage& image, int x, int y)
{
    return platform::fromQColor(QColor::fromRgb(image.pixel(x, y)));
}

int countInColumn(const QImage& image, int x, ColorRef color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        n += at(image, x, y) == color;
    return n;
}

QRect inkBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (at(image, x, y) != kWhite)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

const std::vector<TPoint> kSquare = { { 20, 20 }, { 80, 20 }, { 80, 80 }, { 20, 80 } };

}

TEST_F(MathfuncDraw, OuterPenIsTwiceTheWidthAndInnerPenFourSevenths)
{
    struct Case { int32_t width, flags, outer, inner; };
    const Case cases[] = {
        { 7, 0, 14, 4 },            // 14 * 2 div 7
        { 21, 0, 42, 12 },
        { 1, 0, 2, 1 },             // inner width 0 draws one pixel
        { 0, 0, 1, 1 },             // both one pixel, the inner on top
        { 7, kSinglePen, 7, 0 },
        { 7, kNoOutline, 0, 0 },    // an open line without outline shows nothing
    };
    const std::vector<TPoint> line = { { 10, 50 }, { 90, 50 } };
    for (const Case& c : cases) {
        QImage image = blank(100, 100);
        Canvas canvas(&image);
        DrawShapePath(canvas, state, line, 2, kRed, kBlue, c.width, c.flags, false);
        EXPECT_EQ(100 - countInColumn(image, 50, kWhite), c.outer) << "width " << c.width << " flags " << c.flags;
        EXPECT_EQ(countInColumn(image, 50, kBlue), c.inner) << "width " << c.width << " flags " << c.flags;
    }
}

TEST_F(MathfuncDraw, ClosedFiguresFillByTheFillWeight)
{
    const std::vector<TPoint> curve = { { 20, 50 }, { 20, 0 }, { 80, 0 }, { 80, 50 }, { 80, 100 }, { 20, 100 }, { 20, 50 } };
    struct Case { const std::vector<TPoint>* points; int32_t flags; TColor line, fill; ColorRef middle; QPoint edge; ColorRef edgeColor; };
    const Case cases[] = {
        { &kSquare, 0, kRed, 0x01FF0000, kBlue, { 20, 60 }, kRed },            // weighted fill colour
        { &kSquare, 0, kRed, 0x00FF0000, kGreen, { 20, 60 }, kRed },           // no weight: the canvas's brush
        { &kSquare, kOpen, kRed, 0x01FF0000, kWhite, { 81, 60 }, kRed },       // open figures are never filled
        { &kSquare, kOpen, kRed, 0x01FF0000, kWhite, { 20, 60 }, kWhite },     // nor closed
        { &kSquare, kNoOutline, kRed, 0x01FF0000, kBlue, { 20, 60 }, kBlue },  // fill only
        // A closed curve gets its outline only when the line colour has weight.
        { &curve, kBezier, 0x010000FF, 0x01FF0000, kBlue, { 18, 50 }, kRed },
        { &curve, kBezier, kRed, 0x01FF0000, kBlue, { 18, 50 }, kWhite },
        { &curve, kBezier, kRed, 0x01FF0000, kBlue, { 50, 50 }, kBlue },
    };
    for (const Case& c : cases) {
        QImage image = blank(100, 100);
        Canvas canvas(&image);
        canvas.setBrush({ false, kGreen });
        DrawShapePath(canvas, state, *c.points, int32_t(c.points->size()), c.line, c.fill, 2, c.flags, false);
        EXPECT_EQ(at(image, 50, 50), c.middle) << "flags " << c.flags << " fill " << std::hex << c.fill;
        EXPECT_EQ(at(image, c.edge.x(), c.edge.y()), c.edgeColor) << "flags " << c.flags << " line " << std::hex << c.line;
        EXPECT_EQ(canvas.brush().color, kGreen) << "brush restored";
        EXPECT_EQ(canvas.polyFillMode(), platform::WINDING);
    }
}

TEST_F(MathfuncDraw, RopModeAppliesToNormalDrawing)
{
    QImage image = blank(100, 100);
    Canvas canvas(&image);
    state.RopMode = platform::R2_NOT;
    DrawShapePath(canvas, state, kSquare, 4, kRed, 0x01FF0000, 0, kSinglePen, false);
    EXPECT_EQ(at(image, 50, 50), 0x000000u);
    EXPECT_EQ(at(image, 80, 50), 0x000000u) << "outline inverted as well";
    EXPECT_EQ(canvas.rop2(), platform::R2_NOT);
}

TEST_F(MathfuncDraw, RubberBandIsAnXorOutlineThatUndoesItself)
{
    QImage image = blank(100, 100);
    const QImage original = image.copy();
    Canvas canvas(&image);
    canvas.setPen({ platform::PS_SOLID, 9, kGreen });
    state.OutlineXor = true;
    state.OutlineColor = 0x0000FFFF;  // XOR on white gives blue
    DrawShapePath(canvas, state, kSquare, 4, kRed, 0x01FF0000, 5, 0, false);
    EXPECT_EQ(at(image, 50, 20), kBlue) << "one-pixel outline";
    EXPECT_EQ(countInColumn(image, 50, kBlue), 2);
    EXPECT_EQ(at(image, 80, 50), kBlue);
    EXPECT_EQ(at(image, 20, 50), kWhite) << "the band is not closed";
    EXPECT_EQ(at(image, 50, 50), kWhite) << "never filled";
    EXPECT_EQ(canvas.pen().width, 9) << "pen restored";

    // Region mode does not stop the band.
    DrawShapePath(canvas, state, kSquare, 4, kRed, 0x01FF0000, 5, 0, true);
    EXPECT_EQ(image, original);
}

TEST_F(MathfuncDraw, RegionModeBuildsTheWidenedPathAndDrawsNothing)
{
    QImage image = blank(100, 100);
    Canvas canvas(&image);
    const QRegion square = DrawShapePath(canvas, state, kSquare, 4, kRed, kBlue, 5, 0, true);
    EXPECT_TRUE(square.contains(QPoint(21, 21)));
    EXPECT_TRUE(square.contains(QPoint(79, 79)));
    EXPECT_FALSE(square.contains(QPoint(81, 50))) << "a closed figure is not widened";

    // An open line widens by width + 6 (half of it either side), or by the
    // width alone without outline.
    const std::vector<TPoint> line = { { 10, 50 }, { 90, 50 } };
    const QRegion open = DrawShapePath(canvas, state, line, 2, kRed, kBlue, 4, 0, true);
    EXPECT_TRUE(open.contains(QPoint(50, 54)));
    EXPECT_FALSE(open.contains(QPoint(50, 57)));
    const QRegion bare = DrawShapePath(canvas, state, line, 2, kRed, kBlue, 4, kNoOutline, true);
    EXPECT_TRUE(bare.contains(QPoint(50, 51)));
    EXPECT_FALSE(bare.contains(QPoint(50, 53)));

    const std::vector<TPoint> curve = { { 20, 50 }, { 20, 0 }, { 80, 0 }, { 80, 50 } };
    const QRegion bezier = DrawShapePath(canvas, state, curve, 4, kRed, kBlue, 0, kBezier, true);
    EXPECT_TRUE(bezier.contains(QPoint(50, 30))) << "inside the arch";
    EXPECT_FALSE(bezier.contains(QPoint(50, 10)));

    EXPECT_EQ(inkBounds(image), QRect());
}

TEST_F(MathfuncDraw, PathToRgnNeedsThreePoints)
{
    QImage image = blank(100, 100);
    Canvas canvas(&image);
    EXPECT_TRUE(PathToRgn(canvas, kSquare, 2, false).isEmpty());
    const QRegion region = PathToRgn(canvas, kSquare, 4, false);
    EXPECT_EQ(region, QRegion(QRect(QPoint(20, 20), QPoint(79, 79))));
    EXPECT_EQ(canvas.currentPosition(), QPoint(20, 20));
    // A count beyond the points takes what there is.
    EXPECT_EQ(PathToRgn(canvas, kSquare, 1000, false), region);
}

TEST_F(MathfuncDraw, TextAsksForTheAverageWidthOfItsSpan)
{
    struct Case { int32_t halfWidth; const char* text; int averageWidth; };
    const Case cases[] = { { 50, "abcd", 25 }, { 50, "abc", 33 }, { 1, "abc", 0 }, { -40, "ab", -40 } };
    for (const Case& c : cases) {
        QImage shape = blank(300, 150);
        Canvas canvas(&shape);
        DrawTextShape(canvas, state, 150, 100, c.halfWidth, -50, 0, kRed, kBlue, 0, c.text, "Arial", 0, 0, false);

        QImage expected = blank(300, 150);
        Canvas direct(&expected);
        direct.setFont({ -50, c.averageWidth, 0, 400, false, false, false, "Arial" });
        direct.setTextAlign(platform::TA_CENTER | platform::TA_BASELINE);
        direct.setTransparentBackground(true);
        direct.setTextColor(kBlue);
        direct.textOut(150, 100, c.text);
        EXPECT_FALSE(inkBounds(shape).isEmpty()) << c.text;
        EXPECT_EQ(shape, expected) << c.halfWidth << " " << c.text;
    }
}

TEST_F(MathfuncDraw, TextIsCentredStretchedAndRotated)
{
    QImage image = blank(400, 400);
    Canvas canvas(&image);
    DrawTextShape(canvas, state, 200, 200, 60, 40, 0, kRed, kBlue, 0, "Mimo", "Arial", 0, 0, false);
    const QRect narrow = inkBounds(image);
    EXPECT_NEAR(narrow.center().x(), 200, 3);
    EXPECT_LE(narrow.bottom(), 201);

    image.fill(Qt::white);
    DrawTextShape(canvas, state, 200, 200, 120, 40, 0, kRed, kBlue, 0, "Mimo", "Arial", 0, 0, false);
    const QRect wide = inkBounds(image);
    EXPECT_NEAR(wide.width(), 2 * narrow.width(), 4);
    EXPECT_NEAR(wide.height(), narrow.height(), 1);

    image.fill(Qt::white);
    DrawTextShape(canvas, state, 200, 200, 120, 40, 90, kRed, kBlue, 0, "Mimo", "Arial", 0, 0, false);
    const QRect turned = inkBounds(image);
    EXPECT_NEAR(turned.height(), wide.width(), 3);
    EXPECT_NEAR(turned.center().y(), 200, 3);
    EXPECT_LE(turned.right(), 201) << "the glyphs' tops point left after a quarter turn";

    // Nothing for an empty text, a zero height or a zero half width.
    image.fill(Qt::white);
    EXPECT_TRUE(DrawTextShape(canvas, state, 200, 200, 120, 40, 0, kRed, kBlue, 0, "", "Arial", 0, 0, true).isEmpty());
    EXPECT_TRUE(DrawTextShape(canvas, state, 200, 200, 120, 0, 0, kRed, kBlue, 0, "Mimo", "Arial", 0, 0, true).isEmpty());
    EXPECT_TRUE(DrawTextShape(canvas, state, 200, 200, 0, 40, 0, kRed, kBlue, 0, "Mimo", "Arial", 0, 0, true).isEmpty());
    EXPECT_EQ(inkBounds(image), QRect());
}

TEST_F(MathfuncDraw, TextRegionAndRubberBand)
{
    QImage image = blank(400, 200);
    Canvas canvas(&image);
    canvas.setPen({ platform::PS_SOLID, 0, kGreen });
    const QRegion region = DrawTextShape(canvas, state, 200, 120, 100, 60, 0, kRed, kBlue, 0, "Ahoj", "Arial", 1, 0, true);
    const QRect ink = inkBounds(image);
    int marked = 0;
    for (int x = ink.left(); x <= ink.right(); ++x)
        marked += countInColumn(image, x, 0x00EEAA);
    EXPECT_GT(marked, 100) << "region mode marks the text";
    EXPECT_NEAR(region.boundingRect().left(), ink.left(), 2);
    EXPECT_NEAR(region.boundingRect().right(), ink.right(), 2);
    EXPECT_EQ(canvas.pen().color, kGreen) << "pen restored";

    // The rubber band strokes the glyph outlines with the line pen, unless
    // the shape has no outline.
    image.fill(Qt::white);
    state.OutlineXor = true;
    EXPECT_TRUE(DrawTextShape(canvas, state, 200, 120, 100, 60, 0, kRed, kBlue, 0, "Ahoj", "Arial", 1, 0, false).isEmpty());
    EXPECT_GT(countInColumn(image, ink.center().x(), kRed), 0);
    image.fill(Qt::white);
    DrawTextShape(canvas, state, 200, 120, 100, 60, 0, kRed, kBlue, 0, "Ahoj", "Arial", 1, kNoOutline, false);
    int red = 0;
    for (int x = 0; x < image.width(); ++x)
        red += countInColumn(image, x, kRed);
    EXPECT_EQ(red, 0);
}

TEST_F(MathfuncDraw, HugeWidthsAndCoordinatesAreClamped)
{
    QImage image = blank(64, 64);
    Canvas canvas(&image);
    const std::vector<TPoint> far = { { INT_MIN, INT_MIN }, { INT_MAX, 0 }, { 0, INT_MAX }, { INT_MIN, INT_MAX } };
    for (int32_t width : { INT_MAX, INT_MIN, kMaxShapeWidth + 1 })
        for (int32_t flags : { 0, kOpen, kBezier, kSinglePen })
            for (bool region : { false, true }) {
                DrawShapePath(canvas, state, far, 4, kRed, kBlue, width, flags, region);
                DrawShapePath(canvas, state, far, -5, kRed, kBlue, width, flags, region);
            }
    DrawTextShape(canvas, state, INT_MAX, INT_MIN, INT_MAX, INT_MIN, INT_MIN, kRed, kBlue, INT_MAX, "x", "Arial", 0xFF, 0, true);
    DrawTextShape(canvas, state, 0, 0, INT_MIN, INT_MAX, INT_MAX, kRed, kBlue, INT_MIN, "x", "", 0xFF, 0, false);

    // A clamped width still covers the picture.
    image.fill(Qt::white);
    const std::vector<TPoint> line = { { 10, 32 }, { 50, 32 } };
    DrawShapePath(canvas, state, line, 2, kRed, kBlue, INT_MAX, 0, false);
    EXPECT_EQ(countInColumn(image, 30, kBlue), 64);
}

// Renders one picture of the primitives for a person to look at.
TEST_F(MathfuncDraw, RendersAPictureOfThePrimitives)
{
    QImage image(480, 360, QImage::Format_RGB32);
    image.fill(QColor(236, 232, 220));
    Canvas canvas(&image);
    canvas.setTransparentBackground(true);

    // Filled polygon with outer and inner pen, and a winding star.
    const std::vector<TPoint> hexagon = { { 30, 30 }, { 110, 20 }, { 150, 70 }, { 110, 130 }, { 40, 120 }, { 20, 75 } };
    DrawShapePath(canvas, state, hexagon, 6, 0x00203060, 0x0140C0F0, 4, 0, false);
    std::vector<TPoint> star;
    for (int k = 0; k < 5; ++k) {
        const double a = (-90 + 144.0 * k) * std::numbers::pi / 180;
        star.push_back({ 250 + int(std::lround(std::cos(a) * 60)), 80 + int(std::lround(std::sin(a) * 60)) });
    }
    DrawShapePath(canvas, state, star, 5, 0x00101010, 0x013050E0, 1, 0, false);

    // Closed Bezier blob and an open Bezier curve.
    const std::vector<TPoint> blob = { { 360, 80 }, { 360, 10 }, { 460, 10 }, { 460, 80 }, { 460, 150 }, { 360, 150 }, { 360, 80 } };
    DrawShapePath(canvas, state, blob, 7, 0x00005000, 0x0160E060, 3, kBezier, false);
    const std::vector<TPoint> wave = { { 20, 200 }, { 80, 140 }, { 120, 260 }, { 180, 200 } };
    DrawShapePath(canvas, state, wave, 4, 0x00800080, 0x00FFC0FF, 5, kBezier | kOpen, false);

    // Dotted pens: a one-pixel dotted polyline and dotted inner lines.
    state.PenStyle = platform::PS_DOT;
    const std::vector<TPoint> zigzag = { { 200, 170 }, { 240, 230 }, { 280, 170 }, { 320, 230 } };
    DrawShapePath(canvas, state, zigzag, 4, 0x00000000, 0x00000000, 0, kOpen | kSinglePen, false);
    const std::vector<TPoint> box = { { 340, 170 }, { 460, 170 }, { 460, 230 }, { 340, 230 }, { 340, 170 } };
    DrawShapePath(canvas, state, box, 5, 0x00000000, 0x0100A0FF, 1, kOpen, false);
    state.PenStyle = platform::PS_SOLID;

    // XOR rubber band across the picture.
    state.OutlineXor = true;
    state.OutlineColor = 0x00FFFFFF;
    const std::vector<TPoint> band = { { 10, 10 }, { 470, 150 }, { 300, 350 }, { 10, 250 } };
    DrawShapePath(canvas, state, band, 4, 0, 0, 1, 0, false);
    state.OutlineXor = false;

    // Text: plain, stretched, rotated, styled.
    DrawTextShape(canvas, state, 100, 300, 80, 36, 0, 0, 0x00202020, 0, platform::toCp1250(QString::fromUtf8("Příliš žluťoučký")), "Arial", 0, 0, false);
    DrawTextShape(canvas, state, 260, 330, 60, 30, 0, 0, 0x000000B0, 0, "Wide", "Arial", 1, 0, false);
    DrawTextShape(canvas, state, 400, 290, 70, 30, 30, 0, 0x00006000, 0, "Tilted", "Times New Roman", 2 | 4, 0, false);
    DrawTextShape(canvas, state, 460, 290, 50, 24, 90, 0, 0x00800000, 0, "Up", "Courier New", 8, 0, false);

    const QString dir = QDir::current().absoluteFilePath("pictures");
    ASSERT_TRUE(QDir().mkpath(dir));
    EXPECT_TRUE(image.save(dir + "/mathfunc-primitives.png"));

    // Each primitive where it shows in the picture.
    constexpr ColorRef kPaper = 0x00DCE8EC;
    auto bounds = [&](ColorRef color) {
        QRect r;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (at(image, x, y) == color)
                    r |= QRect(x, y, 1, 1);
        return r;
    };
    auto count = [&](ColorRef color, const QRect& area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += at(image, x, y) == color;
        return n;
    };

    // The hexagon's top edge runs through (70, 25): the outer pen of 8 on
    // either side of an inner stripe in the fill colour.
    EXPECT_EQ(at(image, 70, 20), kPaper);
    EXPECT_EQ(at(image, 70, 22), 0x00203060u) << "outer pen outside the edge";
    EXPECT_EQ(at(image, 70, 24), 0x0040C0F0u) << "inner pen on the edge";
    EXPECT_EQ(at(image, 70, 27), 0x00203060u) << "outer pen inside the edge";
    EXPECT_EQ(at(image, 85, 75), 0x0040C0F0u) << "hexagon fill";
    EXPECT_EQ(at(image, 250, 95), 0x003050E0u) << "the star's middle, filled by winding";
    EXPECT_EQ(at(image, 410, 80), 0x0060E060u) << "closed Bezier filled";
    EXPECT_EQ(at(image, 50, 179), 0x00800080u) << "open Bezier, outer pen";
    EXPECT_EQ(at(image, 50, 182), 0x00FFC0FFu) << "open Bezier, inner pen";
    EXPECT_EQ(at(image, 50, 195), kPaper) << "an open curve is not filled";

    // A solid one-pixel line from (200, 170) to (240, 230) would set 61
    // pixels; dotted, about half of them.
    const int dots = count(0, QRect(200, 165, 40, 70));
    EXPECT_GT(dots, 20);
    EXPECT_LT(dots, 45);
    // The box's top edge: a dotted inner pen over a solid black outer pen.
    const QRect top(340, 170, 121, 1);
    EXPECT_GT(count(0x0000A0FF, top), 40);
    EXPECT_GT(count(0, top), 40);

    // The rubber band inverts what it crosses: the paper and the hexagon.
    EXPECT_EQ(at(image, 427, 200), kPaper ^ 0x00FFFFFFu);
    EXPECT_EQ(at(image, 60, 25), 0x0040C0F0u ^ 0x00FFFFFFu);

    // Text in its colour where it was placed; turned by 30 and by 90 degrees.
    const QRect plain = bounds(0x00202020);
    EXPECT_FALSE(plain.isEmpty());
    EXPECT_TRUE(QRect(0, 260, 200, 60).contains(plain)) << plain.x() << "," << plain.y() << " " << plain.width() << "x" << plain.height();
    const QRect tilted = bounds(0x00006000);
    EXPECT_GT(tilted.height(), 60) << "a 30-pixel line turned by 30 degrees";
    EXPECT_LT(tilted.height(), tilted.width());
    const QRect up = bounds(0x00800000);
    EXPECT_GT(up.height(), 2 * up.width()) << "turned upright";
}

#include "platform/emf/EmfPicture.h"
#include "tests/support/EmfWriter.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <functional>

using namespace platform;
using namespace platform::emf;
using testsupport::EmfWriter;
using testsupport::makeDib;

namespace {

constexpr uint32_t rgb(int r, int g, int b)
{
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}
constexpr uint32_t kStock = 0x80000000;
constexpr uint32_t kSrcCopy = 0x00CC0020;

QImage render(const std::vector<uint8_t>& bytes, QSize size = QSize(100, 100), QRect dest = QRect(),
    QColor background = Qt::white)
{
    const EmfPicture picture(bytes);
    QImage image(size, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    picture.play(painter, dest.isNull() ? QRect(QPoint(0, 0), size) : dest);
    return image;
}

QRgb at(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0x00FFFFFF;
}

// Bounds of every pixel in area that differs from background.
QRect inkBounds(const QImage& image, QRect area, QRgb background = 0xFFFFFF)
{
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (at(image, x, y) != background)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

std::string describe(const QRect& r)
{
    return "ink at " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " size " + std::to_string(r.width()) + "x"
        + std::to_string(r.height());
}

// A solid brush in handle 1, selected, and no pen: boxes fill exactly.
void fillWith(EmfWriter& w, uint32_t color)
{
    w.createBrush(1, BS_SOLID, color);
    w.select(1);
    w.select(kStock | NULL_PEN);
}

}

TEST(EmfPicture, DrawsPolygonBezierRectangleTextEllipseAndLine)
{
    EmfWriter w(QRect(0, 0, 100, 120));
    fillWith(w, rgb(255, 0, 0));
    w.poly(EMR_POLYGON, { { 10, 10 }, { 40, 10 }, { 10, 40 } });
    w.createPen(2, 0, 0, rgb(0, 0, 255));
    w.select(2);
    w.poly(EMR_POLYBEZIER16, { { 50, 10 }, { 50, 40 }, { 90, 40 }, { 90, 10 } });
    w.select(kStock | BLACK_PEN);
    w.createBrush(3, BS_SOLID, rgb(0, 160, 0));
    w.select(3);
    w.box(EMR_RECTANGLE, 10, 50, 40, 80);
    w.createFont(4, -20, "Arial");
    w.select(4);
    w.words(EMR_SETBKMODE, { BK_TRANSPARENT });
    w.words(EMR_SETTEXTALIGN, { 24 }); // left, baseline
    w.textOut(55, 80, "Hi");
    w.box(EMR_ELLIPSE, 10, 95, 50, 115);
    w.moveTo(60, 100);
    w.lineTo(70, 100);
    const QImage image = render(w.finish(), QSize(100, 120));

    EXPECT_EQ(at(image, 15, 15), 0xFF0000u);
    EXPECT_EQ(at(image, 35, 35), 0xFFFFFFu) << "outside the triangle's hypotenuse";
    EXPECT_EQ(at(image, 9, 15), 0xFFFFFFu);

    // The curve passes (70, 32.5) halfway and stays off its chord.
    const QRect curve = inkBounds(image, QRect(69, 11, 3, 29));
    EXPECT_GE(curve.top(), 31);
    EXPECT_LE(curve.bottom(), 34);
    EXPECT_EQ(at(image, 70, curve.top()), 0x0000FFu);

    // The rectangle's pen draws on its left and top edges and one pixel in
    // from the right and bottom, which are left out.
    EXPECT_EQ(at(image, 10, 50), 0u);
    EXPECT_EQ(at(image, 39, 79), 0u);
    EXPECT_EQ(at(image, 40, 65), 0xFFFFFFu);
    EXPECT_EQ(at(image, 25, 80), 0xFFFFFFu);
    EXPECT_EQ(at(image, 25, 65), 0x00A000u);

    // "Hi" in a 20-pixel em stands on its baseline at y 80 from x 55.
    const QRect text = inkBounds(image, QRect(45, 45, 55, 45));
    EXPECT_GE(text.left(), 55);
    EXPECT_LE(text.left(), 58);
    EXPECT_EQ(text.bottom(), 79);
    EXPECT_NEAR(text.height(), 15, 2) << "cap height of a 20-pixel em";
    EXPECT_LT(text.right(), 80);

    // The ellipse fills its box less the right and bottom edges; the line
    // leaves out its last pixel.
    EXPECT_EQ(at(image, 30, 105), 0x00A000u);
    EXPECT_EQ(at(image, 11, 96), 0xFFFFFFu);
    EXPECT_EQ(inkBounds(image, QRect(0, 90, 55, 30)), QRect(10, 95, 40, 20));
    EXPECT_EQ(at(image, 10, 105), 0u);
    EXPECT_EQ(at(image, 60, 100), 0u);
    EXPECT_EQ(at(image, 69, 100), 0u);
    EXPECT_EQ(at(image, 70, 100), 0xFFFFFFu);
}

TEST(EmfPicture, FaceNamesFindTheirMetricTwins)
{
    // Ten narrow letters at a 20-pixel em: their span follows the advance
    // of "i" in the face the name found (0.222 em in Arial's twin, 0.6 em in
    // Courier New's; another sans face would give 0.28 em).
    struct Case {
        const char* face;
        int minWidth;
        int maxWidth;
    };
    const Case cases[] = { { "Arial", 39, 45 }, { "Courier New", 108, 122 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        EmfWriter w(QRect(0, 0, 200, 40));
        w.createFont(1, -20, c.face);
        w.select(1);
        w.words(EMR_SETBKMODE, { BK_TRANSPARENT });
        w.words(EMR_SETTEXTALIGN, { 24 });
        w.textOut(10, 30, "iiiiiiiiii");
        const QImage image = render(w.finish(), QSize(200, 40));
        const QRect ink = inkBounds(image, image.rect());
        EXPECT_GE(ink.width(), c.minWidth);
        EXPECT_LE(ink.width(), c.maxWidth);
    }
}

TEST(EmfPicture, TransformsAndMapModesPlaceShapes)
{
    struct Case {
        const char* name;
        std::function<void(EmfWriter&)> setup;
        QRect box; // left, top, right, bottom as given to the rectangle record
        QRect expected; // device pixels filled (a pen-less box leaves out one row and column)
        QRect dest = QRect(0, 0, 100, 100);
        bool turned = false; // filled by its outline: the edges may differ by a pixel or two
    };
    auto ext = [](EmfWriter& w, uint32_t mode, QSize window, QSize viewport) {
        w.words(EMR_SETMAPMODE, { mode });
        w.pair(EMR_SETWINDOWEXTEX, window.width(), window.height());
        w.pair(EMR_SETVIEWPORTEXTEX, viewport.width(), viewport.height());
    };
    const Case cases[] = {
        { "window origin", [](EmfWriter& w) { w.pair(EMR_SETWINDOWORGEX, -20, -30); },
            QRect(QPoint(0, 0), QPoint(10, 10)), QRect(20, 30, 9, 9) },
        { "viewport origin", [](EmfWriter& w) { w.pair(EMR_SETVIEWPORTORGEX, 50, 10); },
            QRect(QPoint(0, 0), QPoint(10, 10)), QRect(50, 10, 9, 9) },
        { "anisotropic", [&](EmfWriter& w) { ext(w, MM_ANISOTROPIC, { 100, 100 }, { 50, 200 }); },
            QRect(QPoint(20, 10), QPoint(40, 20)), QRect(10, 20, 9, 19) },
        { "isotropic takes the smaller scale", [&](EmfWriter& w) { ext(w, MM_ISOTROPIC, { 100, 100 }, { 50, 200 }); },
            QRect(QPoint(20, 10), QPoint(40, 20)), QRect(10, 5, 9, 4) },
        { "extents ignored in text mode", [&](EmfWriter& w) { ext(w, MM_TEXT, { 100, 100 }, { 50, 200 }); },
            QRect(QPoint(20, 10), QPoint(40, 20)), QRect(20, 10, 19, 9) },
        // 4 pixels per millimetre: a tenth of a millimetre is 0.4 pixels, y up.
        { "low metric", [](EmfWriter& w) { w.words(EMR_SETMAPMODE, { MM_LOMETRIC }); },
            QRect(QPoint(25, -25), QPoint(125, -125)), QRect(10, 10, 39, 39) },
        { "high metric", [](EmfWriter& w) { w.words(EMR_SETMAPMODE, { MM_HIMETRIC }); },
            QRect(QPoint(250, -250), QPoint(1250, -1250)), QRect(10, 10, 39, 39) },
        { "world scale and offset", [](EmfWriter& w) { w.setWorld(QTransform(2, 0, 0, 2, 10, 5)); },
            QRect(QPoint(0, 0), QPoint(10, 10)), QRect(10, 5, 19, 19) },
        { "world multiplied on the left",
            [](EmfWriter& w) {
                w.setWorld(QTransform::fromTranslate(10, 0));
                w.modifyWorld(QTransform::fromScale(2, 2), MWT_LEFTMULTIPLY);
            },
            QRect(QPoint(0, 0), QPoint(10, 10)), QRect(10, 0, 19, 19) },
        { "world multiplied on the right",
            [](EmfWriter& w) {
                w.setWorld(QTransform::fromTranslate(10, 0));
                w.modifyWorld(QTransform::fromScale(2, 2), MWT_RIGHTMULTIPLY);
            },
            QRect(QPoint(0, 0), QPoint(10, 10)), QRect(20, 0, 19, 19) },
        { "world turned a quarter", [](EmfWriter& w) { w.setWorld(QTransform(0, 1, -1, 0, 60, 0)); },
            QRect(QPoint(0, 0), QPoint(20, 10)), QRect(51, 1, 8, 18), QRect(0, 0, 100, 100), true },
        { "restored state drops the origin",
            [](EmfWriter& w) {
                w.words(EMR_SAVEDC, {});
                w.pair(EMR_SETWINDOWORGEX, -50, -50);
                w.words(EMR_RESTOREDC, { uint32_t(-1) });
            },
            QRect(QPoint(0, 0), QPoint(10, 10)), QRect(0, 0, 9, 9) },
        { "frame stretched onto the destination", [](EmfWriter&) {}, QRect(QPoint(10, 10), QPoint(20, 20)),
            QRect(40, 40, 19, 19), QRect(20, 20, 200, 200) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmfWriter w;
        c.setup(w);
        fillWith(w, rgb(255, 0, 0));
        w.box(EMR_RECTANGLE, c.box.left(), c.box.top(), c.box.right(), c.box.bottom());
        const QImage image = render(w.finish(), QSize(240, 240), c.dest);
        const QRect ink = inkBounds(image, image.rect());
        if (c.turned) {
            EXPECT_TRUE(ink.contains(c.expected)) << describe(ink);
            EXPECT_TRUE(c.expected.adjusted(-2, -2, 2, 2).contains(ink));
        } else {
            EXPECT_EQ(ink, c.expected) << describe(ink);
        }
    }
}

TEST(EmfPicture, BinaryRasterOperationsFollowTheirTruthTables)
{
    const QRgb screen = qRgb(0x30, 0x6C, 0x95);
    const uint32_t brush = rgb(0xF0, 0x0F, 0x5A);
    for (int rop = 1; rop <= 16; ++rop) {
        SCOPED_TRACE(rop);
        EmfWriter w(QRect(0, 0, 40, 40));
        fillWith(w, brush);
        w.words(EMR_SETROP2, { uint32_t(rop) });
        w.box(EMR_RECTANGLE, 10, 10, 30, 30);
        const QImage image = render(w.finish(), QSize(40, 40), QRect(), QColor(screen));

        // Bit b of (rop - 1) is the result for pen bit p and screen bit d, b = 2p + d.
        auto expect = [&](int pen, int dst) {
            int out = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int index = (((pen >> bit) & 1) << 1) | ((dst >> bit) & 1);
                out |= (((rop - 1) >> index) & 1) << bit;
            }
            return out;
        };
        const QRgb expected
            = qRgb(expect(0xF0, qRed(screen)), expect(0x0F, qGreen(screen)), expect(0x5A, qBlue(screen)));
        EXPECT_EQ(at(image, 20, 20), expected & 0xFFFFFF);
        EXPECT_EQ(at(image, 5, 5), screen & 0xFFFFFF);
    }
}

TEST(EmfPicture, BitmapsDecodeEveryDepthTheRightWayUp)
{
    QImage quad(2, 2, QImage::Format_RGB32);
    quad.setPixel(0, 0, qRgb(255, 0, 0));
    quad.setPixel(1, 0, qRgb(0, 255, 0));
    quad.setPixel(0, 1, qRgb(0, 0, 255));
    quad.setPixel(1, 1, qRgb(255, 255, 255));
    QImage mono(2, 2, QImage::Format_RGB32);
    mono.fill(Qt::black);
    mono.setPixel(1, 0, qRgb(255, 255, 255));
    mono.setPixel(0, 1, qRgb(255, 255, 255));

    struct Case {
        int bits;
        bool topDown;
        const QImage* image;
    };
    const Case cases[] = {
        { 24, false, &quad }, { 24, true, &quad }, { 32, false, &quad }, { 16, true, &quad },
        { 8, false, &quad }, { 4, true, &quad }, { 1, false, &mono },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << (c.topDown ? " top-down" : " bottom-up"));
        EmfWriter w(QRect(0, 0, 110, 40));
        const auto dib = makeDib(*c.image, c.bits, c.topDown);
        w.stretchDib(QRect(0, 0, 40, 40), QRect(0, 0, 2, 2), dib);
        // One source pixel: rows of a bottom-up bitmap count from its bottom.
        w.stretchDib(QRect(50, 0, 10, 10), QRect(1, c.topDown ? 1 : 0, 1, 1), dib);
        // A negative width mirrors.
        w.stretchDib(QRect(110, 20, -40, 20), QRect(0, 0, 2, 2), dib);
        // The same through a stretching blit, whose source rows count from the top.
        w.stretchBlt(QRect(50, 20, 10, 10), QRect(1, 0, 1, 1), dib, kSrcCopy);
        const QImage image = render(w.finish(), QSize(110, 40));
        EXPECT_EQ(at(image, 10, 10), c.image->pixel(0, 0) & 0xFFFFFF);
        EXPECT_EQ(at(image, 30, 10), c.image->pixel(1, 0) & 0xFFFFFF);
        EXPECT_EQ(at(image, 10, 30), c.image->pixel(0, 1) & 0xFFFFFF);
        EXPECT_EQ(at(image, 30, 30), c.image->pixel(1, 1) & 0xFFFFFF);
        EXPECT_EQ(at(image, 39, 39), c.image->pixel(1, 1) & 0xFFFFFF);
        EXPECT_EQ(at(image, 55, 5), c.image->pixel(1, 1) & 0xFFFFFF);
        EXPECT_EQ(at(image, 75, 25), c.image->pixel(1, 0) & 0xFFFFFF) << "mirrored";
        EXPECT_EQ(at(image, 105, 25), c.image->pixel(0, 0) & 0xFFFFFF) << "mirrored";
        EXPECT_EQ(at(image, 55, 25), c.image->pixel(1, 0) & 0xFFFFFF);
    }
}

TEST(EmfPicture, BlitsCombineWithTheScreen)
{
    const QRgb screen = qRgb(0x30, 0x6C, 0x95);
    const QRgb source = qRgb(0xF0, 0x0F, 0x5A);
    QImage bitmap(4, 4, QImage::Format_RGB32);
    bitmap.fill(source);
    const auto dib = makeDib(bitmap, 24);
    struct Case {
        uint32_t rop;
        bool withBitmap;
        std::function<int(int s, int d, int p)> op;
    };
    const Case cases[] = {
        { kSrcCopy, true, [](int s, int, int) { return s; } },
        { 0x00EE0086, true, [](int s, int d, int) { return s | d; } },
        { 0x008800C6, true, [](int s, int d, int) { return s & d; } },
        { 0x00660046, true, [](int s, int d, int) { return s ^ d; } },
        { 0x00330008, true, [](int s, int, int) { return ~s & 0xFF; } },
        { 0x00550009, false, [](int, int d, int) { return ~d & 0xFF; } },
        { 0x00F00021, false, [](int, int, int p) { return p; } },
        { 0x005A0049, false, [](int, int d, int p) { return p ^ d; } },
        { 0x00000042, false, [](int, int, int) { return 0; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.rop);
        EmfWriter w(QRect(0, 0, 20, 20));
        w.createBrush(1, BS_SOLID, rgb(0x11, 0x22, 0x44));
        w.select(1);
        w.bitBlt(QRect(10, 10, 4, 4), QPoint(0, 0), c.withBitmap ? &dib : nullptr, c.rop);
        const QImage image = render(w.finish(), QSize(20, 20), QRect(), QColor(screen));
        const QRgb expected = qRgb(c.op(qRed(source), qRed(screen), 0x11), c.op(qGreen(source), qGreen(screen), 0x22),
            c.op(qBlue(source), qBlue(screen), 0x44));
        EXPECT_EQ(at(image, 11, 11), expected & 0xFFFFFF);
        EXPECT_EQ(at(image, 14, 11), screen & 0xFFFFFF);
    }
}

TEST(EmfPicture, ClipsByRectanglesStatesAndPaths)
{
    EmfWriter w;
    w.words(EMR_SAVEDC, {});
    w.clipRect(EMR_INTERSECTCLIPRECT, 20, 20, 60, 60);
    w.clipRect(EMR_EXCLUDECLIPRECT, 30, 30, 40, 40);
    fillWith(w, rgb(255, 0, 0));
    w.box(EMR_RECTANGLE, 0, 0, 100, 50);
    w.words(EMR_RESTOREDC, { uint32_t(-1) });
    // The clip went with the restored state.
    w.createBrush(2, BS_SOLID, rgb(0, 0, 255));
    w.select(2);
    w.box(EMR_RECTANGLE, 0, 70, 100, 80);
    // A clip path: a triangle, then a region reset by an empty region copy.
    w.words(EMR_BEGINPATH, {});
    w.poly(EMR_POLYGON16, { { 0, 85 }, { 20, 85 }, { 0, 100 } });
    w.words(EMR_ENDPATH, {});
    w.words(EMR_SELECTCLIPPATH, { RGN_COPY });
    w.box(EMR_RECTANGLE, 0, 85, 100, 101);
    w.words(EMR_EXTSELECTCLIPRGN, { 0, RGN_COPY });
    w.box(EMR_RECTANGLE, 50, 85, 60, 101);
    // A new clip after the reset.
    w.clipRect(EMR_INTERSECTCLIPRECT, 70, 85, 90, 100);
    w.clipRect(EMR_EXCLUDECLIPRECT, 75, 90, 80, 95);
    w.box(EMR_RECTANGLE, 65, 80, 100, 101);
    const QImage image = render(w.finish());

    EXPECT_EQ(at(image, 19, 25), 0xFFFFFFu);
    EXPECT_EQ(at(image, 20, 25), 0xFF0000u);
    EXPECT_EQ(at(image, 59, 25), 0xFF0000u);
    EXPECT_EQ(at(image, 60, 25), 0xFFFFFFu);
    EXPECT_EQ(at(image, 35, 35), 0xFFFFFFu) << "excluded";
    EXPECT_EQ(at(image, 35, 45), 0xFF0000u);
    EXPECT_EQ(at(image, 35, 15), 0xFFFFFFu);
    EXPECT_EQ(at(image, 5, 75), 0x0000FFu);
    EXPECT_EQ(at(image, 2, 87), 0x0000FFu) << "inside the clip path";
    EXPECT_EQ(at(image, 18, 98), 0xFFFFFFu) << "outside the clip path";
    EXPECT_EQ(at(image, 55, 95), 0x0000FFu) << "clip removed";
    EXPECT_EQ(at(image, 72, 87), 0x0000FFu);
    EXPECT_EQ(at(image, 67, 87), 0xFFFFFFu) << "clipped again";
    EXPECT_EQ(at(image, 77, 92), 0xFFFFFFu) << "excluded again";
}

TEST(EmfPicture, PathsFillStrokeAndFollowTheFillMode)
{
    auto squares = [](EmfWriter& w, int x) {
        // Two nested squares drawn the same way round, as one path.
        w.words(EMR_BEGINPATH, {});
        w.moveTo(x, 10);
        w.poly(EMR_POLYLINETO16, { { x + 30, 10 }, { x + 30, 40 }, { x, 40 } });
        w.words(EMR_CLOSEFIGURE, {});
        w.moveTo(x + 10, 20);
        w.poly(EMR_POLYLINETO16, { { x + 20, 20 }, { x + 20, 30 }, { x + 10, 30 } });
        w.words(EMR_CLOSEFIGURE, {});
        w.words(EMR_ENDPATH, {});
    };
    EmfWriter w;
    fillWith(w, rgb(255, 0, 0));
    squares(w, 0);
    w.words(EMR_FILLPATH, { 0, 0, 0, 0 });
    w.words(EMR_SETPOLYFILLMODE, { 2 });
    squares(w, 40);
    w.words(EMR_FILLPATH, { 0, 0, 0, 0 });
    // A stroked path: a Bezier from the current position, left open.
    w.select(kStock | BLACK_PEN);
    w.words(EMR_BEGINPATH, {});
    w.moveTo(10, 60);
    w.poly(EMR_POLYBEZIERTO16, { { 10, 90 }, { 40, 90 }, { 40, 60 } });
    w.words(EMR_ENDPATH, {});
    w.words(EMR_STROKEPATH, { 0, 0, 0, 0 });
    // Filled and stroked: the open figure is closed first.
    w.words(EMR_BEGINPATH, {});
    w.moveTo(60, 60);
    w.lineTo(90, 60);
    w.lineTo(90, 90);
    w.words(EMR_ENDPATH, {});
    w.words(EMR_STROKEANDFILLPATH, { 0, 0, 0, 0 });
    const QImage image = render(w.finish());

    EXPECT_EQ(at(image, 5, 15), 0xFF0000u);
    EXPECT_EQ(at(image, 15, 25), 0xFFFFFFu) << "alternate leaves the inner square open";
    EXPECT_EQ(at(image, 55, 25), 0xFF0000u) << "winding fills it";
    EXPECT_EQ(at(image, 25, 70), 0xFFFFFFu) << "a stroked path is not filled";
    EXPECT_EQ(inkBounds(image, QRect(24, 60, 3, 30)).height(), 1) << "the curve crosses x 25 once";
    EXPECT_EQ(at(image, 85, 70), 0xFF0000u);
    EXPECT_EQ(at(image, 75, 75), 0u) << "the closing diagonal is stroked";
}

TEST(EmfPicture, TextAlignsTurnsAndFillsItsBackground)
{
    EmfWriter w(QRect(0, 0, 200, 100));
    w.createFont(1, -20, "Arial");
    w.select(1);
    w.words(EMR_SETBKMODE, { BK_TRANSPARENT });
    w.words(EMR_SETTEXTALIGN, { 6 | 8 }); // centre, bottom
    w.textOut(50, 40, "HHH");
    w.createFont(2, -20, "Arial", 400, 900);
    w.select(2);
    w.words(EMR_SETTEXTALIGN, { 24 });
    w.textOut(190, 90, "HHHH");
    // Opaque: the cell behind the text takes the background colour.
    w.words(EMR_SETBKMODE, { BK_OPAQUE });
    w.words(EMR_SETBKCOLOR, { rgb(255, 255, 0) });
    w.select(1);
    w.words(EMR_SETTEXTALIGN, { 0 });
    w.textOut(10, 60, "H");
    // Opaque rectangle without text, and advances that space the characters.
    w.textOut(0, 0, "", ETO_OPAQUE, QRect(100, 80, 20, 10));
    w.words(EMR_SETBKMODE, { BK_TRANSPARENT });
    w.textOut(100, 50, "HH", 0, QRect(), { 40, 0 });
    const QImage image = render(w.finish(), QSize(200, 100));

    const QRect centred = inkBounds(image, QRect(0, 0, 100, 45));
    EXPECT_NEAR(centred.center().x(), 50, 2);
    EXPECT_LT(centred.bottom(), 40);
    EXPECT_GE(centred.bottom(), 33) << "descent below the baseline";

    const QRect turned = inkBounds(image, QRect(165, 0, 35, 100));
    EXPECT_GT(turned.height(), 2 * turned.width()) << "runs upwards";
    EXPECT_LE(turned.bottom(), 90);
    EXPECT_LE(turned.right(), 190);
    EXPECT_GE(turned.right(), 186);

    EXPECT_EQ(at(image, 10, 61), 0xFFFF00u) << "opaque cell";
    EXPECT_EQ(at(image, 110, 85), 0xFFFF00u) << "opaque rectangle";
    EXPECT_EQ(at(image, 120, 85), 0xFFFFFFu);
    const QRect spaced = inkBounds(image, QRect(95, 30, 60, 25));
    EXPECT_GE(spaced.width(), 50) << "the second H stands 40 pixels on";
    EXPECT_EQ(inkBounds(image, QRect(120, 30, 15, 25)), QRect());
}

TEST(EmfPicture, TextLargerThanTheDeviceShowsTheSameWhereItFalls)
{
    // Glyphs taller or wider than the device are filled from their outlines
    // (their cached image would be as big as the glyph); what shows must be
    // what a device large enough to hold them shows there. A 300-pixel "H"
    // at the top left, once plainly and once stretched about three times.
    struct Case {
        const char* name;
        int width;
    };
    for (const Case c : { Case { "plain", 0 }, Case { "stretched", 400 } }) {
        SCOPED_TRACE(c.name);
        EmfWriter w(QRect(0, 0, 400, 400));
        w.createFont(1, -300, "Arial", 400, 0, c.width);
        w.select(1);
        w.words(EMR_SETBKMODE, { BK_TRANSPARENT });
        w.textOut(-20, -40, "H");
        const std::vector<uint8_t> bytes = w.finish();
        const QImage whole = render(bytes, QSize(1600, 400), QRect(0, 0, 400, 400));
        const QImage part = render(bytes, QSize(100, 100), QRect(0, 0, 400, 400));
        if (const char* dir = std::getenv("ZOTA_RENDER_DIR")) {
            whole.save(QString::fromLocal8Bit(dir) + "/emf-text-" + c.name + "-whole.png");
            part.save(QString::fromLocal8Bit(dir) + "/emf-text-" + c.name + "-part.png");
        }
        const QRect ink = inkBounds(whole, QRect(0, 0, 100, 100));
        ASSERT_GT(ink.width(), 20) << "the stem shows in the corner";
        int differing = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                differing += at(whole, x, y) != at(part, x, y);
        EXPECT_LE(differing, 2 * (ink.width() + ink.height())) << "at most the edge pixels differ";
        const QRect partInk = inkBounds(part, part.rect());
        EXPECT_TRUE(partInk.adjusted(-1, -1, 1, 1).contains(ink) && ink.adjusted(-1, -1, 1, 1).contains(partInk))
            << describe(partInk) << " against " << describe(ink);
    }
}

TEST(EmfPicture, PlaysWithinThePaintersOwnTransformAndClip)
{
    EmfWriter w;
    fillWith(w, rgb(255, 0, 0));
    w.clipRect(EMR_INTERSECTCLIPRECT, 0, 0, 100, 50);
    w.words(EMR_EXTSELECTCLIPRGN, { 0, RGN_COPY });
    w.box(EMR_RECTANGLE, 0, 0, 101, 101);
    const EmfPicture picture(w.finish());

    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(10, 5);
    painter.setClipRect(QRect(0, 0, 30, 30));
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    picture.play(painter, QRect(0, 0, 50, 50));
    EXPECT_EQ(painter.worldTransform(), QTransform::fromTranslate(10, 5));
    EXPECT_EQ(painter.compositionMode(), QPainter::RasterOp_SourceXorDestination);
    EXPECT_TRUE(painter.hasClipping());
    painter.end();

    EXPECT_EQ(inkBounds(image, image.rect()), QRect(10, 5, 30, 30)) << "the picture's clip reset keeps the painter's";
    EXPECT_EQ(at(image, 20, 20), 0xFF0000u);
}

TEST(EmfPicture, MalformedFramingIsRefused)
{
    EmfWriter good;
    good.box(EMR_RECTANGLE, 0, 0, 10, 10);
    const std::vector<uint8_t> valid = good.finish();
    const size_t firstRecord = 108;
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const Case cases[] = {
        { "truncated header", [](auto& b) { b.resize(60); } },
        { "wrong signature", [](auto& b) { b[40] = 'X'; } },
        { "not a header first", [](auto& b) { putU32(b.data(), EMR_EOF); } },
        { "header size below its fields", [](auto& b) { putU32(b.data() + 4, 80); } },
        { "declared size beyond the data", [](auto& b) { putU32(b.data() + 48, uint32_t(b.size() + 4)); } },
        { "declared size below the header", [](auto& b) { putU32(b.data() + 48, 40); } },
        { "record size 0", [&](auto& b) { putU32(b.data() + firstRecord + 4, 0); } },
        { "record size not a multiple of 4", [&](auto& b) { putU32(b.data() + firstRecord + 4, 26); } },
        { "record size past the end", [&](auto& b) { putU32(b.data() + firstRecord + 4, 0xFFFFFFF0u); } },
        { "record cut short at the end", [](auto& b) {
             b.resize(b.size() - 16);
             putU32(b.data() + 48, uint32_t(b.size()));
         } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = valid;
        c.damage(bytes);
        try {
            EmfPicture picture(bytes);
            ADD_FAILURE() << "accepted";
        } catch (const EmfError& e) {
            EXPECT_NE(std::string(e.what()).find("Invalid EMF picture"), std::string::npos);
        }
    }
    EXPECT_EQ(EmfPicture::declaredSize(valid.data(), valid.size()), valid.size());
    std::vector<uint8_t> longer = valid;
    longer.resize(valid.size() + 40, 0xAB);
    EXPECT_EQ(EmfPicture(longer).bytes(), valid) << "bytes past the declared size are not the picture's";
}

TEST(EmfPicture, RecordsThatLieAboutTheirContentsAreSkipped)
{
    auto stretchHeader = [](uint32_t offInfo, uint32_t infoSize, uint32_t offBits, uint32_t bitsSize) {
        platform::ByteWriter b;
        b.zeros(16);
        for (int v : { 0, 0, 0, 0, 2, 2 })
            b.i32(v);
        for (uint32_t v : { offInfo, infoSize, offBits, bitsSize, 0u, kSrcCopy })
            b.u32(v);
        b.i32(50);
        b.i32(50);
        return b;
    };
    auto withDib = [&](int32_t width, int32_t height, uint16_t bitCount, uint32_t bitsSize, uint32_t colors = 0) {
        platform::ByteWriter b = stretchHeader(80, 40, 120, bitsSize);
        b.u32(40);
        b.i32(width);
        b.i32(height);
        b.u16(1);
        b.u16(bitCount);
        b.zeros(16);
        b.u32(colors);
        b.u32(0);
        b.zeros(16);
        return b;
    };
    auto polygon = [](uint32_t count, int actualPoints) {
        platform::ByteWriter b;
        b.zeros(16);
        b.u32(count);
        for (int i = 0; i < actualPoints; ++i) {
            b.i32(i * 10);
            b.i32(i * 7);
        }
        return b;
    };
    auto polyPolygon = [](uint32_t figures, uint32_t total, std::vector<uint32_t> counts) {
        platform::ByteWriter b;
        b.zeros(16);
        b.u32(figures);
        b.u32(total);
        for (uint32_t c : counts)
            b.u32(c);
        for (uint32_t i = 0; i < total && i < 8; ++i) {
            b.i32(90);
            b.i32(90);
        }
        return b;
    };
    auto text = [](uint32_t chars, uint32_t offString, uint32_t offDx) {
        platform::ByteWriter b;
        b.zeros(16);
        b.u32(1);
        b.f32(1);
        b.f32(1);
        b.i32(0);
        b.i32(0);
        b.u32(chars);
        b.u32(offString);
        b.u32(0);
        b.zeros(16);
        b.u32(offDx);
        b.u16('A');
        b.u16('B');
        return b;
    };
    auto transform = [](float a, float e) {
        platform::ByteWriter b;
        for (float v : { a, 0.f, 0.f, a, e, e })
            b.f32(v);
        return b;
    };
    struct Case {
        const char* name;
        uint32_t type;
        platform::ByteWriter body;
    };
    std::vector<Case> cases;
    cases.push_back({ "no body", EMR_POLYGON, {} });
    cases.push_back({ "unknown type", 0x00ABCDEF, polygon(3, 3) });
    cases.push_back({ "a second header", EMR_HEADER, polygon(3, 3) });
    cases.push_back({ "point count past the record", EMR_POLYGON, polygon(1000, 3) });
    cases.push_back({ "point count that wraps", EMR_POLYGON, polygon(0x20000001, 3) });
    cases.push_back({ "16-bit point count past the record", EMR_POLYLINE16, polygon(0xFFFFFFFF, 1) });
    cases.push_back({ "Bezier without whole segments", EMR_POLYBEZIER, polygon(3, 3) });
    cases.push_back({ "figure count past the record", EMR_POLYPOLYGON, polyPolygon(0x40000000, 4, { 4 }) });
    cases.push_back({ "figure counts beyond the total", EMR_POLYPOLYGON, polyPolygon(2, 4, { 4, 0xFFFFFFFF }) });
    cases.push_back({ "total past the record", EMR_POLYPOLYGON16, polyPolygon(1, 0x7FFFFFFF, { 0x7FFFFFFF }) });
    cases.push_back({ "bitmap info past the record", EMR_STRETCHDIBITS, stretchHeader(80, 0xFFFFFFF0, 80, 4) });
    cases.push_back({ "bitmap bits offset that wraps", EMR_STRETCHDIBITS, stretchHeader(80, 40, 0xFFFFFFFC, 8) });
    cases.push_back({ "bitmap larger than its bits", EMR_STRETCHDIBITS, withDib(1 << 15, 1 << 15, 24, 0) });
    cases.push_back({ "bitmap of absurd size", EMR_STRETCHDIBITS, withDib(INT_MAX, INT_MIN, 32, 0) });
    cases.push_back({ "bitmap of unknown depth", EMR_STRETCHDIBITS, withDib(2, 2, 7, 0) });
    cases.push_back({ "palette past the info", EMR_STRETCHDIBITS, withDib(2, 2, 8, 0, 200) });
    cases.push_back({ "blit info past the record", EMR_BITBLT, [] {
                         platform::ByteWriter b;
                         b.zeros(16);
                         b.i32(0), b.i32(0), b.i32(5), b.i32(5), b.u32(kSrcCopy), b.i32(0), b.i32(0);
                         b.zeros(24 + 8);
                         b.u32(100), b.u32(0x7FFFFFFF), b.u32(100), b.u32(4);
                         return b;
                     }() });
    cases.push_back({ "text past the record", EMR_EXTTEXTOUTW, text(0x7FFFFFFF, 76, 0) });
    cases.push_back({ "text offset that wraps", EMR_EXTTEXTOUTW, text(2, 0xFFFFFFFE, 0) });
    cases.push_back({ "advances past the record", EMR_EXTTEXTOUTW, text(2, 76, 0xFFFFFFF8) });
    cases.push_back({ "pen handle beyond the table", EMR_CREATEPEN, [] {
                         platform::ByteWriter b;
                         b.u32(60000), b.u32(0), b.i32(50), b.i32(0), b.u32(0);
                         return b;
                     }() });
    cases.push_back({ "unknown object selected", EMR_SELECTOBJECT, [] {
                         platform::ByteWriter b;
                         b.u32(12345);
                         return b;
                     }() });
    cases.push_back({ "restore beyond the saved states", EMR_RESTOREDC, [] {
                         platform::ByteWriter b;
                         b.i32(INT_MIN);
                         return b;
                     }() });
    cases.push_back({ "transform not a number", EMR_SETWORLDTRANSFORM, transform(std::nanf(""), 0) });
    cases.push_back({ "transform out of range", EMR_SETWORLDTRANSFORM, transform(1e30f, 1e30f) });
    cases.push_back({ "region count past its data", EMR_EXTSELECTCLIPRGN, [] {
                         platform::ByteWriter b;
                         b.u32(48), b.u32(RGN_COPY), b.u32(32), b.u32(1), b.u32(0x10000000), b.u32(0);
                         b.zeros(16 + 16);
                         return b;
                     }() });
    cases.push_back({ "region data past the record", EMR_EXTSELECTCLIPRGN, [] {
                         platform::ByteWriter b;
                         b.u32(0xFFFFFF00), b.u32(RGN_AND);
                         return b;
                     }() });
    cases.push_back({ "dash entries past the record", EMR_EXTCREATEPEN, [] {
                         platform::ByteWriter b;
                         b.u32(1), b.zeros(16), b.u32(DASH_USERSTYLE), b.u32(1), b.u32(0), b.u32(0), b.u32(0);
                         b.u32(12);
                         return b;
                     }() });

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmfWriter w(QRect(0, 0, 40, 40));
        fillWith(w, rgb(255, 0, 0));
        w.record(c.type, c.body);
        // The next record still plays as if the bad one were not there.
        w.words(EMR_SELECTOBJECT, { 1 });
        w.box(EMR_RECTANGLE, 10, 10, 20, 20);
        const QImage image = render(w.finish(), QSize(40, 40));
        EXPECT_EQ(at(image, 15, 15), 0xFF0000u);
        EXPECT_EQ(at(image, 25, 25), 0xFFFFFFu);
    }
}

namespace {

// One picture that uses every kind of record the player draws.
std::vector<uint8_t> showcase()
{
    EmfWriter w(QRect(0, 0, 320, 240));
    w.createBrush(1, BS_SOLID, rgb(0xE8, 0xEC, 0xF4));
    w.select(1);
    w.bitBlt(QRect(0, 0, 320, 240), QPoint(), nullptr, 0x00F00021);
    w.words(EMR_DELETEOBJECT, { 1 });

    // A five-pointed star, filled by winding, with a two-pixel pen.
    w.words(EMR_SETPOLYFILLMODE, { 2 });
    w.createBrush(1, BS_SOLID, rgb(0xF2, 0xC0, 0x1E));
    w.createPen(2, 0, 2, rgb(0x60, 0x40, 0x00));
    w.select(1);
    w.select(2);
    w.poly(EMR_POLYGON16, { { 60, 15 }, { 86, 100 }, { 15, 46 }, { 105, 46 }, { 34, 100 } });

    // A cross-hatched ellipse on an opaque background and a dashed rounded box.
    w.createBrush(3, BS_HATCHED, rgb(0, 0x80, 0), HS_DIAGCROSS);
    w.createPen(4, 0, 3, rgb(0x20, 0x40, 0xC0));
    w.select(3);
    w.select(4);
    w.words(EMR_SETBKMODE, { BK_OPAQUE });
    w.words(EMR_SETBKCOLOR, { rgb(255, 255, 255) });
    w.box(EMR_ELLIPSE, 120, 20, 220, 100);
    w.createBrush(5, BS_SOLID, rgb(0xD0, 0x30, 0x30));
    w.createPen(6, DASH_DASH, 0, rgb(0, 0, 0));
    w.select(5);
    w.select(6);
    w.words(EMR_SETBKMODE, { BK_TRANSPARENT });
    w.roundRect(230, 20, 310, 100, 30, 30);

    // A thick flat-capped Bezier, a dotted polyline with user dashes, and a
    // line continued from the current position.
    platform::ByteWriter pen;
    pen.u32(7);
    pen.zeros(16);
    pen.u32(PS_GEOMETRIC | PS_ENDCAP_FLAT | DASH_SOLID);
    pen.u32(5);
    pen.u32(BS_SOLID);
    pen.u32(rgb(0x80, 0x20, 0x90));
    pen.u32(0);
    pen.u32(0);
    w.record(EMR_EXTCREATEPEN, pen);
    w.select(7);
    w.poly(EMR_POLYBEZIER, { { 20, 130 }, { 40, 100 }, { 80, 180 }, { 110, 120 } });
    platform::ByteWriter dashed;
    dashed.u32(8);
    dashed.zeros(16);
    dashed.u32(DASH_USERSTYLE);
    dashed.u32(1);
    dashed.u32(BS_SOLID);
    dashed.u32(rgb(0, 0, 0));
    dashed.u32(0);
    dashed.u32(2);
    dashed.u32(6);
    dashed.u32(3);
    w.record(EMR_EXTCREATEPEN, dashed);
    w.select(8);
    w.poly(EMR_POLYLINE16, { { 20, 190 }, { 60, 150 }, { 100, 190 } });
    w.moveTo(20, 200);
    w.poly(EMR_POLYLINETO, { { 110, 200 } });
    w.lineTo(110, 140);
    w.poly(EMR_POLYBEZIERTO16, { { 115, 150 }, { 125, 130 }, { 120, 195 } });
    w.polyPoly(EMR_POLYPOLYLINE16, { { { 10, 210 }, { 30, 205 } }, { { 10, 215 }, { 30, 220 } } });

    // A bitmap stretched into place, then a rectangle XORed over half of it.
    QImage checker(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            checker.setPixel(x, y, (x + y) % 2 ? qRgb(0x10, 0x30, 0x80) : qRgb(0xF0, 0xF0, 0xA0));
    w.stretchDib(QRect(240, 120, 70, 70), QRect(0, 0, 4, 4), makeDib(checker, 8));
    w.select(kStock | NULL_PEN);
    w.select(kStock | WHITE_BRUSH);
    w.words(EMR_SETROP2, { 7 });
    w.box(EMR_RECTANGLE, 275, 110, 318, 200);
    w.words(EMR_SETROP2, { 13 });
    const auto small = makeDib(checker.scaled(8, 8), 24, true);
    w.bitBlt(QRect(210, 200, 8, 8), QPoint(0, 0), &small, kSrcCopy);

    // Nested squares in an anisotropic page: the inner one stays open.
    w.words(EMR_SAVEDC, {});
    w.words(EMR_SETMAPMODE, { MM_ANISOTROPIC });
    w.pair(EMR_SETWINDOWEXTEX, 1000, 1000);
    w.pair(EMR_SETVIEWPORTEXTEX, 60, 50);
    w.pair(EMR_SETVIEWPORTORGEX, 130, 115);
    w.words(EMR_SETPOLYFILLMODE, { 1 });
    w.select(kStock | DKGRAY_BRUSH);
    w.select(kStock | BLACK_PEN);
    w.polyPoly(EMR_POLYPOLYGON, { { { 0, 0 }, { 1000, 0 }, { 1000, 1000 }, { 0, 1000 } },
                                   { { 250, 250 }, { 750, 250 }, { 750, 750 }, { 250, 750 } } });
    w.words(EMR_RESTOREDC, { uint32_t(-1) });

    // A box turned by the world transform.
    w.words(EMR_SAVEDC, {});
    const double a = 20 * std::numbers::pi / 180;
    w.setWorld(QTransform(std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0)
        * QTransform::fromTranslate(215, 150));
    w.select(kStock | LTGRAY_BRUSH);
    w.box(EMR_RECTANGLE, -16, -10, 16, 10);
    w.words(EMR_RESTOREDC, { uint32_t(-1) });

    // An ellipse clipped to a band, then the clip removed.
    w.clipRect(EMR_INTERSECTCLIPRECT, 130, 205, 200, 240);
    w.clipRect(EMR_EXCLUDECLIPRECT, 160, 215, 170, 230);
    w.createBrush(9, BS_SOLID, rgb(0xFF, 0x90, 0x20));
    w.select(9);
    w.box(EMR_ELLIPSE, 120, 190, 210, 260);
    w.words(EMR_EXTSELECTCLIPRGN, { 0, RGN_COPY });

    // A closed path of a line and a curve, stroked and filled.
    w.createBrush(10, BS_SOLID, rgb(0x40, 0xB0, 0xB0));
    w.select(10);
    w.words(EMR_BEGINPATH, {});
    w.moveTo(230, 205);
    w.lineTo(260, 205);
    w.poly(EMR_POLYBEZIERTO16, { { 270, 215 }, { 250, 235 }, { 230, 225 } });
    w.words(EMR_CLOSEFIGURE, {});
    w.words(EMR_ENDPATH, {});
    w.words(EMR_STROKEANDFILLPATH, { 0, 0, 0, 0 });

    // Text: bold, spaced by advances, and turned by its escapement.
    w.createFont(11, -26, "Arial", 700);
    w.select(11);
    w.words(EMR_SETTEXTCOLOR, { rgb(0x10, 0x20, 0x60) });
    w.words(EMR_SETTEXTALIGN, { 24 });
    w.textOut(135, 196, "EMF", 0, QRect(), { 22, 24, 22 });
    w.createFont(12, -16, "Times New Roman", 400, 300);
    w.select(12);
    w.words(EMR_DELETEOBJECT, { 11 });
    w.words(EMR_SETTEXTCOLOR, { rgb(0x90, 0, 0) });
    w.textOut(262, 228, "turned");
    return w.finish();
}

}

TEST(EmfPicture, ShowcasePlaysEveryRecordKind)
{
    const std::vector<uint8_t> bytes = showcase();
    const EmfPicture picture(bytes);
    EXPECT_EQ(picture.frameSize(), QSize(320, 240));
    const QImage image = render(bytes, QSize(320, 240));
    if (const char* dir = std::getenv("ZOTA_RENDER_DIR"))
        image.save(QString::fromLocal8Bit(dir) + "/emf-showcase.png");

    EXPECT_EQ(at(image, 60, 55), 0xF2C01Eu) << "star centre, filled by winding";
    EXPECT_EQ(at(image, 2, 2), 0xE8ECF4u) << "pattern blit background";
    EXPECT_EQ(at(image, 135, 140), 0x404040u) << "outer square";
    EXPECT_EQ(at(image, 160, 140), 0xE8ECF4u) << "inner square left open";
    EXPECT_EQ(at(image, 215, 150), 0xC0C0C0u) << "turned box";
    EXPECT_EQ(at(image, 250, 130), 0xF0F0A0u) << "bitmap";
    EXPECT_EQ(at(image, 290, 130), 0xF0F0A0u ^ 0xFFFFFFu) << "XORed half";
    EXPECT_EQ(at(image, 150, 200), 0xE8ECF4u) << "ellipse clipped off";
    EXPECT_EQ(at(image, 150, 220), 0xFF9020u);
    EXPECT_EQ(at(image, 165, 220), 0xE8ECF4u) << "excluded from the clip";
}

TEST(EmfPicture, DamagedPicturesNeverCrash)
{
    const std::vector<uint8_t> bytes = showcase();
    QImage image(64, 48, QImage::Format_RGB32);
    auto attempt = [&](const std::vector<uint8_t>& b) {
        try {
            const EmfPicture picture(b);
            QPainter painter(&image);
            picture.play(painter, image.rect());
        } catch (const EmfError&) {
        }
    };
    // Cut at every word, with the header's size following the cut.
    for (size_t size = 0; size <= bytes.size(); size += 4) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + size);
        if (size >= 88)
            putU32(cut.data() + 48, uint32_t(size));
        attempt(cut);
    }
    // Every word replaced by values that tend to break readers.
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
        for (uint32_t v : { 0u, 1u, 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0x00010000u }) {
            std::vector<uint8_t> damaged = bytes;
            putU32(damaged.data() + at, v);
            attempt(damaged);
        }
}

#include "platform/canvas/Canvas.h"
#include "platform/canvas/FontMatch.h"

#include <gtest/gtest.h>

#include <QPainterPath>
#include <QRawFont>

#include <climits>
#include <cmath>
#include <numbers>
#include <vector>

using namespace platform;

namespace {

constexpr ColorRef kWhite = 0x00FFFFFF;
constexpr ColorRef kBlack = 0x00000000;
constexpr ColorRef kRed = 0x000000FF;
constexpr ColorRef kBlue = 0x00FF0000;

QImage blank(int width, int height, ColorRef color = kWhite, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(toQColor(color));
    return image;
}

ColorRef at(const QImage& image, int x, int y)
{
    return fromQColor(QColor::fromRgb(image.pixel(x, y)));
}

// Bounding box of the pixels that differ from the background colour.
QRect inkBounds(const QImage& image, ColorRef background)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (at(image, x, y) != background)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

int countInColumn(const QImage& image, int x, ColorRef color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        n += at(image, x, y) == color;
    return n;
}

// A picture with a different colour in every pixel.
QImage patterned(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, (x * y) % 256));
    return image;
}

// A five-pointed star drawn through every second corner: its middle is
// covered twice.
std::vector<QPoint> star(QPoint centre, int radius)
{
    std::vector<QPoint> points;
    for (int k = 0; k < 5; ++k) {
        const double a = (-90 + 144.0 * k) * std::numbers::pi / 180;
        points.emplace_back(centre.x() + qRound(std::cos(a) * radius), centre.y() + qRound(std::sin(a) * radius));
    }
    return points;
}

}

TEST(Canvas, RasterOperationsCombinePenAndBrushWithBackground)
{
    constexpr ColorRef kBackground = 0x33CC66;
    constexpr ColorRef kPen = 0xF00F5A;
    struct Case { int rop; ColorRef expected; };
    const Case cases[] = {
        { R2_BLACK, 0x000000 }, { R2_NOTMERGEPEN, 0x0C3081 }, { R2_MASKNOTPEN, 0x03C024 }, { R2_NOTCOPYPEN, 0x0FF0A5 },
        { R2_MASKPENNOT, 0xC00318 }, { R2_NOT, 0xCC3399 }, { R2_XORPEN, 0xC3C33C }, { R2_NOTMASKPEN, 0xCFF3BD },
        { R2_MASKPEN, 0x300C42 }, { R2_NOTXORPEN, 0x3C3CC3 }, { R2_NOP, 0x33CC66 }, { R2_MERGENOTPEN, 0x3FFCE7 },
        { R2_COPYPEN, 0xF00F5A }, { R2_MERGEPENNOT, 0xFC3FDB }, { R2_MERGEPEN, 0xF3CF7E }, { R2_WHITE, 0xFFFFFF },
    };
    for (QImage::Format format : { QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied }) {
        for (const Case& c : cases) {
            QImage image = blank(40, 40, kBackground, format);
            Canvas canvas(&image);
            canvas.setRop2(c.rop);
            canvas.setBrush({ false, kPen });
            canvas.setPen({ PS_NULL, 0, 0 });
            canvas.rectangle(2, 2, 12, 12);        // brush
            canvas.setPen({ PS_SOLID, 0, kPen });
            canvas.moveTo(0, 20);
            canvas.lineTo(40, 20);                 // one-pixel pen
            canvas.setPen({ PS_SOLID, 5, kPen });
            canvas.moveTo(0, 30);
            canvas.lineTo(40, 30);                 // wide pen
            for (QPoint p : { QPoint(5, 5), QPoint(20, 20), QPoint(20, 30) }) {
                EXPECT_EQ(at(image, p.x(), p.y()), c.expected) << "rop " << c.rop << " at " << p.x() << "," << p.y();
                EXPECT_EQ(qAlpha(image.pixel(p)), 255) << "rop " << c.rop << " format " << format;
            }
            EXPECT_EQ(at(image, 20, 25), kBackground) << "rop " << c.rop;
        }
    }
}

TEST(Canvas, RefusesUnknownModes)
{
    QImage image = blank(4, 4);
    Canvas canvas(&image);
    canvas.setRop2(R2_XORPEN);
    canvas.setRop2(0);
    canvas.setRop2(17);
    EXPECT_EQ(canvas.rop2(), R2_XORPEN);
    canvas.setPolyFillMode(WINDING);
    canvas.setPolyFillMode(3);
    EXPECT_EQ(canvas.polyFillMode(), WINDING);
}

TEST(Canvas, PenWidthsMeasureInPixels)
{
    struct Case { int width, pixels; };
    const Case cases[] = { { 0, 1 }, { 1, 1 }, { 2, 2 }, { 4, 4 }, { 7, 7 }, { 14, 14 }, { -4, 4 } };
    for (const Case& c : cases) {
        QImage image = blank(80, 60);
        Canvas canvas(&image);
        canvas.setPen({ PS_SOLID, c.width, kRed });
        canvas.moveTo(10, 30);
        canvas.lineTo(70, 30);
        EXPECT_EQ(countInColumn(image, 40, kRed), c.pixels) << "width " << c.width;
    }
}

TEST(Canvas, OnePixelLinesCoverTheirSpanOnce)
{
    QImage image = blank(20, 20);
    Canvas canvas(&image);
    canvas.setPen({ PS_SOLID, 0, kBlack });
    canvas.moveTo(2, 5);
    canvas.lineTo(10, 5);
    EXPECT_EQ(at(image, 2, 5), kBlack);
    EXPECT_EQ(at(image, 9, 5), kBlack);
    EXPECT_EQ(at(image, 10, 5), kWhite);
    EXPECT_EQ(canvas.currentPosition(), QPoint(10, 5));

    // Joined lines meet without drawing a corner twice.
    image.fill(Qt::white);
    canvas.setRop2(R2_XORPEN);
    canvas.setPen({ PS_SOLID, 0, kWhite });
    const QPoint corner[] = { { 2, 2 }, { 12, 2 }, { 12, 12 }, { 2, 12 } };
    canvas.polyline(corner, 4);
    EXPECT_EQ(at(image, 12, 2), kBlack);
    EXPECT_EQ(at(image, 12, 12), kBlack);
    EXPECT_EQ(at(image, 7, 12), kBlack);
}

TEST(Canvas, DashStylesOfOnePixelPens)
{
    struct Case { int style; std::vector<int> runs; };
    const Case cases[] = {
        { PS_DASH, { 18, 6 } },
        { PS_DOT, { 3, 3 } },
        { PS_DASHDOT, { 9, 6, 3, 6 } },
        { PS_DASHDOTDOT, { 9, 3, 3, 3, 3, 3 } },
    };
    constexpr ColorRef kGround = 0x808080;
    for (const Case& c : cases) {
        for (bool transparent : { true, false }) {
            QImage image = blank(60, 10, kGround);
            Canvas canvas(&image);
            canvas.setTransparentBackground(transparent);
            canvas.setBackgroundColor(kBlue);
            canvas.setPen({ c.style, 1, kRed });
            canvas.moveTo(0, 5);
            canvas.lineTo(59, 5);
            int x = 0;
            for (size_t i = 0; x < 48; ++i) {
                const bool on = i % 2 == 0;
                const ColorRef expected = on ? kRed : (transparent ? kGround : kBlue);
                for (int k = 0; k < c.runs[i % c.runs.size()]; ++k, ++x)
                    ASSERT_EQ(at(image, x, 5), expected) << "style " << c.style << " transparent " << transparent << " x " << x;
            }
        }
    }
    // Wider pens draw the dash styles solid.
    QImage image = blank(60, 10);
    Canvas canvas(&image);
    canvas.setPen({ PS_DOT, 3, kRed });
    canvas.moveTo(0, 5);
    canvas.lineTo(59, 5);
    for (int x = 2; x < 56; ++x)
        ASSERT_EQ(at(image, x, 5), kRed) << x;
}

TEST(Canvas, WindingFillsTheMiddleOfAStarAndAlternateDoesNot)
{
    const std::vector<QPoint> points = star({ 50, 50 }, 40);
    struct Case { int mode; bool middleFilled; };
    for (const Case& c : { Case { WINDING, true }, Case { ALTERNATE, false } }) {
        QImage image = blank(100, 100);
        Canvas canvas(&image);
        canvas.setPen({ PS_NULL, 0, 0 });
        canvas.setBrush({ false, kRed });
        canvas.setPolyFillMode(c.mode);
        canvas.polygon(points.data(), int(points.size()));
        EXPECT_EQ(at(image, 50, 52) == kRed, c.middleFilled) << "mode " << c.mode;
        EXPECT_EQ(at(image, 50, 16), kRed) << "top point, mode " << c.mode;
        EXPECT_EQ(at(image, 50, 95), kWhite);

        canvas.beginPath();
        canvas.polygon(points.data(), int(points.size()));
        canvas.endPath();
        const QRegion region = canvas.pathToRegion();
        EXPECT_EQ(region.contains(QPoint(50, 52)), c.middleFilled) << "region, mode " << c.mode;
        EXPECT_TRUE(region.contains(QPoint(50, 16)));
        EXPECT_FALSE(region.contains(QPoint(50, 95)));
    }
}

TEST(Canvas, XorDrawnTwiceRestoresThePicture)
{
    const QImage original = patterned(120, 100);
    QImage image = original;
    Canvas canvas(&image);
    const auto draw = [&] {
        const std::vector<QPoint> points = star({ 40, 40 }, 35);
        canvas.setRop2(R2_XORPEN);
        canvas.setPolyFillMode(WINDING);
        canvas.setBrush({ false, 0x00A0B0C0 });
        canvas.setPen({ PS_SOLID, 0, 0x00FF8040 });
        canvas.polygon(points.data(), int(points.size()));
        canvas.setPen({ PS_SOLID, 9, 0x0012EF77 });
        const QPoint zigzag[] = { { 5, 90 }, { 30, 60 }, { 55, 95 }, { 80, 55 } };
        canvas.polyline(zigzag, 4);
        canvas.setPen({ PS_DOT, 0, 0x00FFFFFF });
        canvas.setTransparentBackground(false);
        const QPoint curve[] = { { 60, 10 }, { 120, 0 }, { 60, 90 }, { 115, 80 } };
        canvas.polyBezier(curve, 4);
        canvas.setPen({ PS_SOLID, 3, 0x00333333 });
        canvas.ellipse(70, 20, 110, 60);
        canvas.rectangle(85, 65, 118, 98);
    };
    draw();
    EXPECT_NE(image, original);
    draw();
    EXPECT_EQ(image, original);
}

TEST(Canvas, RectangleAndEllipseLeaveOutRightAndBottomEdges)
{
    QImage image = blank(80, 40);
    Canvas canvas(&image);
    canvas.setPen({ PS_SOLID, 0, kBlack });
    canvas.setBrush({ false, kRed });
    canvas.rectangle(2, 2, 10, 8);
    EXPECT_EQ(inkBounds(image, kWhite), QRect(QPoint(2, 2), QPoint(9, 7)));
    EXPECT_EQ(at(image, 9, 7), kBlack);
    EXPECT_EQ(at(image, 5, 5), kRed);

    // Without a pen the figure is one pixel smaller.
    image.fill(Qt::white);
    canvas.setPen({ PS_NULL, 0, 0 });
    canvas.rectangle(2, 2, 10, 8);
    EXPECT_EQ(inkBounds(image, kWhite), QRect(QPoint(2, 2), QPoint(8, 6)));

    image.fill(Qt::white);
    canvas.setPen({ PS_SOLID, 0, kBlack });
    canvas.ellipse(20, 2, 31, 13);
    EXPECT_EQ(inkBounds(image, kWhite), QRect(QPoint(20, 2), QPoint(30, 12)));
    EXPECT_EQ(at(image, 25, 7), kRed);

    // A wide inside-frame pen stays within the box; a solid one does not.
    image.fill(Qt::white);
    canvas.setPen({ PS_INSIDEFRAME, 6, kBlack });
    canvas.rectangle(40, 10, 70, 30);
    EXPECT_EQ(inkBounds(image, kWhite), QRect(QPoint(40, 10), QPoint(69, 29)));
    image.fill(Qt::white);
    canvas.setPen({ PS_SOLID, 6, kBlack });
    canvas.rectangle(40, 10, 70, 30);
    EXPECT_LT(inkBounds(image, kWhite).left(), 40);
}

TEST(Canvas, RoundRectCutsItsCornersAndKeepsTheRectanglesEdges)
{
    QImage image = blank(60, 40);
    Canvas canvas(&image);
    canvas.setPen({ PS_SOLID, 0, kBlack });
    canvas.setBrush({ false, kRed });
    canvas.roundRect(2, 2, 42, 32, 16, 16);
    EXPECT_EQ(inkBounds(image, kWhite), QRect(QPoint(2, 2), QPoint(41, 31)));
    EXPECT_EQ(at(image, 2, 2), kWhite) << "the corner is cut";
    EXPECT_EQ(at(image, 41, 31), kWhite);
    EXPECT_EQ(at(image, 2, 17), kBlack) << "the edges stay straight";
    EXPECT_EQ(at(image, 22, 17), kRed);

    // Corners larger than the rectangle make an ellipse of it.
    image.fill(Qt::white);
    canvas.roundRect(2, 2, 42, 32, 1000, 1000);
    EXPECT_TRUE(QRect(QPoint(2, 2), QPoint(41, 31)).contains(inkBounds(image, kWhite)));
    EXPECT_EQ(at(image, 22, 17), kRed);
    EXPECT_EQ(at(image, 5, 5), kWhite);
}

TEST(Canvas, PathsCaptureDrawingAndBecomeRegions)
{
    QImage image = blank(100, 100);
    Canvas canvas(&image);
    canvas.setBrush({ false, kRed });
    const QPoint square[] = { { 10, 10 }, { 30, 10 }, { 30, 30 }, { 10, 30 } };

    canvas.beginPath();
    canvas.polygon(square, 4);
    EXPECT_EQ(canvas.pathToRegion(), QRegion()) << "path still open";
    canvas.endPath();
    EXPECT_EQ(inkBounds(image, kWhite), QRect()) << "a path draws nothing";
    const QRegion region = canvas.pathToRegion();
    EXPECT_EQ(region, QRegion(QRect(QPoint(10, 10), QPoint(29, 29))));
    EXPECT_EQ(canvas.pathToRegion(), QRegion()) << "the path is used up";

    // An open line widened by the pen covers half the width either side.
    canvas.setPen({ PS_SOLID, 12, kBlack });
    const QPoint line[] = { { 20, 60 }, { 80, 60 } };
    canvas.beginPath();
    canvas.polyline(line, 2);
    canvas.endPath();
    canvas.widenPath();
    const QRegion wide = canvas.pathToRegion();
    EXPECT_TRUE(wide.contains(QPoint(50, 55)));
    EXPECT_TRUE(wide.contains(QPoint(50, 64)));
    EXPECT_TRUE(wide.contains(QPoint(83, 60))) << "round end";
    EXPECT_FALSE(wide.contains(QPoint(50, 68)));
    EXPECT_FALSE(wide.contains(QPoint(50, 52)));
    EXPECT_FALSE(wide.contains(QPoint(88, 60)));

    // A one-pixel pen does not widen: a straight line encloses nothing.
    canvas.setPen({ PS_SOLID, 1, kBlack });
    canvas.beginPath();
    canvas.polyline(line, 2);
    canvas.endPath();
    canvas.widenPath();
    EXPECT_TRUE(canvas.pathToRegion().isEmpty());

    // moveTo and lineTo build one figure; filling closes it.
    canvas.setPen({ PS_NULL, 0, 0 });
    canvas.beginPath();
    canvas.moveTo(50, 10);
    canvas.lineTo(90, 10);
    canvas.lineTo(90, 40);
    canvas.endPath();
    canvas.fillPath();
    EXPECT_EQ(at(image, 85, 15), kRed);
    EXPECT_EQ(at(image, 55, 35), kWhite);

    // Stroking draws the pen along the path and nothing inside.
    canvas.setPen({ PS_SOLID, 0, kBlue });
    canvas.beginPath();
    canvas.rectangle(10, 70, 40, 95);
    canvas.endPath();
    canvas.strokePath();
    EXPECT_EQ(at(image, 10, 80), kBlue);
    EXPECT_EQ(at(image, 25, 80), kWhite);

    // A region never reaches beyond the image.
    const QPoint huge[] = { { -100000, -100000 }, { 100000, -100000 }, { 100000, 100000 }, { -100000, 100000 } };
    canvas.beginPath();
    canvas.polygon(huge, 4);
    canvas.endPath();
    EXPECT_EQ(canvas.pathToRegion(), QRegion(image.rect()));
}

TEST(Canvas, ClipAndSavedState)
{
    QImage image = blank(40, 40);
    Canvas canvas(&image);
    canvas.setPen({ PS_NULL, 0, 0 });
    canvas.setBrush({ false, kRed });
    canvas.moveTo(3, 4);
    const QRegion clip(QRect(10, 10, 5, 5));
    canvas.saveState();
    canvas.setClipRegion(&clip);
    canvas.setRop2(R2_NOT);
    canvas.setBrush({ false, kBlue });
    canvas.moveTo(30, 30);
    canvas.rectangle(0, 0, 40, 40);
    EXPECT_EQ(inkBounds(image, kWhite), QRect(10, 10, 5, 5));
    EXPECT_EQ(at(image, 12, 12), kBlack) << "white inverted";
    canvas.fillRect(QRect(0, 0, 40, 40), kBlue);
    EXPECT_EQ(inkBounds(image, kWhite), QRect(10, 10, 5, 5));
    EXPECT_EQ(at(image, 12, 12), kBlue) << "fillRect copies";

    canvas.restoreState();
    EXPECT_EQ(canvas.rop2(), R2_COPYPEN);
    EXPECT_EQ(canvas.currentPosition(), QPoint(3, 4));
    canvas.rectangle(20, 20, 30, 30);
    EXPECT_EQ(at(image, 25, 25), kRed) << "brush restored, clip removed";
    canvas.restoreState();  // nothing saved: no change
    EXPECT_EQ(canvas.brush().color, kRed);

    canvas.setClipRegion(&clip);
    canvas.setClipRegion(nullptr);
    canvas.rectangle(0, 0, 5, 5);
    EXPECT_EQ(at(image, 1, 1), kRed);
}

TEST(Canvas, FaceNamesFindTheirMetricTwins)
{
    struct Case { const char* face; const char* family; };
    const Case cases[] = {
        { "Arial", "Liberation Sans" },
        { "Arial CE", "Liberation Sans" },
        { "Times New Roman", "Liberation Serif" },
        { "Courier New", "Liberation Mono" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchFontFamily(c.face).toStdString(), c.family) << c.face;
    EXPECT_FALSE(matchFontFamily("").isEmpty());
    EXPECT_FALSE(matchFontFamily("No Such Face 123").isEmpty());

    // Advances and the published average width match the Windows face:
    // the lower case alphabet is 26067/2048 em in Arial, the average 904/2048.
    QImage image = blank(10, 10);
    Canvas canvas(&image);
    canvas.setFont({ -100, 0, 0, 400, false, false, false, "Arial" });
    EXPECT_NEAR(canvas.textExtent("abcdefghijklmnopqrstuvwxyz").width(), 1273, 2);
    canvas.setFont({ -100, 44, 0, 400, false, false, false, "Arial" });
    EXPECT_NEAR(canvas.textExtent("abcdefghijklmnopqrstuvwxyz").width(), 1273 * 44 / 44.14, 3);
    // A positive height is the cell: ascent plus descent.
    canvas.setFont({ 100, 0, 0, 400, false, false, false, "Arial" });
    EXPECT_NEAR(canvas.textExtent("x").height(), 100, 1);
}

namespace {

// A face measured the long way: its own engine at 1024 pixels, the cell from
// the OS/2 table, the average width from the weighted lower case advances.
struct Measured {
    double ascent;
    double descent;
    double averageWidth;
};

Measured measuredAtProbeSize(const std::string& face, int weight, bool italic)
{
    QFont font(matchFontFamily(face));
    font.setWeight(QFont::Weight(weight));
    font.setItalic(italic);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::ForceOutline));
    font.setPixelSize(1024);
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray os2 = raw.fontTable("OS/2");
    const auto be16 = [&os2](int at) { return (uint8_t(os2[at]) << 8) | uint8_t(os2[at + 1]); };
    const int weights[27] = { 64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56,
                              56, 17, 4, 49, 56, 71, 31, 10, 18, 3, 18, 2, 166 };
    const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("abcdefghijklmnopqrstuvwxyz "));
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
    double sum = 0;
    int total = 0;
    for (int i = 0; i < 27; ++i) {
        sum += advances[i].x() * weights[i];
        total += weights[i];
    }
    return { be16(74) / raw.unitsPerEm(), be16(76) / raw.unitsPerEm(), sum / total / raw.pixelSize() };
}

}

TEST(Canvas, FacesMeasureAsTheirOwnEngineAtTheProbeSize)
{
    // The faces both programs draw with, measured first at the size drawn,
    // at a cell height, and with an average width.
    struct Case { const char* face; int weight; bool italic; int height; int width; };
    const Case cases[] = {
        { "Courier New", 700, false, -11, 0 }, { "Arial", 700, false, -23, 0 },
        { "Arial", 400, false, 37, 0 },        { "Times New Roman", 400, true, -13, 5 },
        { "Courier New", 400, false, 20, 9 },  { "MS Sans Serif", 400, false, -12, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        const Measured m = measuredAtProbeSize(c.face, c.weight, c.italic);
        ASSERT_GT(m.averageWidth, 0);
        const MatchedFont matched = matchFont({ c.height, c.width, 0, c.weight, c.italic, false, false, c.face });
        const double em = c.height < 0 ? -c.height : std::round(c.height / (m.ascent + m.descent));
        EXPECT_EQ(matched.font.pixelSize(), em);
        EXPECT_EQ(matched.ascent, std::round(m.ascent * em));
        EXPECT_EQ(matched.descent, std::round(m.descent * em));
        EXPECT_EQ(matched.scaleX, c.width ? c.width / (m.averageWidth * em) : 1);
    }
}

TEST(Canvas, AverageWidthStretchesText)
{
    QImage image = blank(400, 100);
    Canvas canvas(&image);
    canvas.setTransparentBackground(true);
    canvas.setFont({ -40, 0, 0, 400, false, false, false, "Arial" });
    const int natural = canvas.textExtent("Zota").width();
    canvas.textOut(10, 60, "Zota");
    const QRect naturalInk = inkBounds(image, kWhite);

    image.fill(Qt::white);
    const int averageWidth = qRound(904 / 2048.0 * 40);
    canvas.setFont({ -40, 2 * averageWidth, 0, 400, false, false, false, "Arial" });
    EXPECT_NEAR(canvas.textExtent("Zota").width(), 2 * natural, natural / 20);
    canvas.textOut(10, 60, "Zota");
    const QRect stretchedInk = inkBounds(image, kWhite);
    EXPECT_NEAR(stretchedInk.width(), 2 * naturalInk.width(), 4);
    EXPECT_NEAR(stretchedInk.height(), naturalInk.height(), 1);
}

TEST(Canvas, ThinStrokesOfSmallTextKeepOnePixel)
{
    // The bar of "_" is thinner than a pixel in small text; wherever it falls
    // between pixel centres it still leaves a row of ink, as "H" does.
    for (const char* face : { "Courier New", "Arial" }) {
        for (int height = -8; height >= -16; --height) {
            for (int y = 20; y < 24; ++y) {
                SCOPED_TRACE(std::string(face) + " " + std::to_string(height) + " at " + std::to_string(y));
                QImage image = blank(60, 40);
                Canvas canvas(&image);
                canvas.setTransparentBackground(true);
                canvas.setFont({ height, 0, 0, 700, false, false, false, face });
                canvas.textOut(10, y, "_");
                const QRect ink = inkBounds(image, kWhite);
                EXPECT_FALSE(ink.isEmpty());
                EXPECT_LE(ink.height(), 2);
            }
        }
    }
}

TEST(Canvas, EscapementRotatesTextCounterClockwise)
{
    // Where the ink lies from the reference point, by escapement.
    struct Case { int escapement; int dx, dy; };
    const Case cases[] = { { 0, 1, 0 }, { 900, 0, -1 }, { 1800, -1, 0 }, { 2700, 0, 1 }, { -900, 0, 1 } };
    for (const Case& c : cases) {
        QImage image = blank(300, 300);
        Canvas canvas(&image);
        canvas.setTransparentBackground(true);
        canvas.setTextAlign(TA_LEFT | TA_BASELINE);
        canvas.setFont({ -30, 0, c.escapement, 400, false, false, false, "Arial" });
        canvas.textOut(150, 150, "HHHHHH");
        const QRect ink = inkBounds(image, kWhite);
        const QPoint centre = ink.center() - QPoint(150, 150);
        if (c.dx != 0) {
            EXPECT_GT(ink.width(), 2 * ink.height()) << c.escapement;
            EXPECT_GT(centre.x() * c.dx, 40) << c.escapement;
        } else {
            EXPECT_GT(ink.height(), 2 * ink.width()) << c.escapement;
            EXPECT_GT(centre.y() * c.dy, 40) << c.escapement;
        }
    }
}

TEST(Canvas, TextAlignmentBackgroundAndColour)
{
    QImage image = blank(300, 200);
    Canvas canvas(&image);
    canvas.setFont({ -40, 0, 0, 400, false, false, false, "Arial" });
    canvas.setTextColor(kBlue);
    canvas.setBackgroundColor(kRed);
    canvas.setRop2(R2_NOP);  // text ignores the raster operation

    canvas.setTransparentBackground(false);
    canvas.setTextAlign(TA_CENTER | TA_TOP);
    canvas.textOut(150, 50, "Hello");
    const QRect cell = inkBounds(image, kWhite);
    const QSize extent = canvas.textExtent("Hello");
    EXPECT_NEAR(cell.center().x(), 150, 2);
    EXPECT_NEAR(cell.top(), 50, 1);
    EXPECT_NEAR(cell.width(), extent.width(), 2);
    EXPECT_NEAR(cell.height(), extent.height(), 2);
    EXPECT_EQ(at(image, cell.left() + 1, cell.top() + 1), kRed) << "opaque cell";
    int blue = 0;
    for (int x = cell.left(); x <= cell.right(); ++x)
        blue += countInColumn(image, x, kBlue);
    EXPECT_GT(blue, 100) << "glyphs in the text colour";

    image.fill(Qt::white);
    canvas.setTransparentBackground(true);
    canvas.setTextAlign(TA_RIGHT | TA_BOTTOM);
    canvas.textOut(150, 150, "Hello");
    const QRect ink = inkBounds(image, kWhite);
    EXPECT_LE(ink.right(), 150);
    EXPECT_GT(ink.right(), 140);
    EXPECT_LE(ink.bottom(), 150);
    EXPECT_NE(at(image, ink.left() + 1, ink.top() + 1), kRed) << "no background when transparent";
}

TEST(Canvas, TextInAPathAddsItsOutline)
{
    QImage image = blank(300, 120);
    Canvas canvas(&image);
    canvas.setTransparentBackground(true);
    canvas.setFont({ -60, 0, 0, 700, false, false, false, "Arial" });
    canvas.setTextAlign(TA_CENTER | TA_BASELINE);
    canvas.textOut(150, 80, "Wave");
    const QRect ink = inkBounds(image, kWhite);

    image.fill(Qt::white);
    canvas.beginPath();
    canvas.textOut(150, 80, "Wave");
    canvas.endPath();
    EXPECT_EQ(inkBounds(image, kWhite), QRect());
    const QRegion region = canvas.pathToRegion();
    const QRect bounds = region.boundingRect();
    EXPECT_NEAR(bounds.left(), ink.left(), 2);
    EXPECT_NEAR(bounds.right(), ink.right(), 2);
    EXPECT_NEAR(bounds.top(), ink.top(), 2);
    EXPECT_NEAR(bounds.bottom(), ink.bottom(), 2);
    EXPECT_FALSE(region.contains(ink.center() + QPoint(0, 200)));

    // Stroking the outline draws with the pen.
    canvas.setPen({ PS_SOLID, 0, kRed });
    canvas.beginPath();
    canvas.textOut(150, 80, "Wave");
    canvas.endPath();
    canvas.strokePath();
    const QRect stroked = inkBounds(image, kWhite);
    EXPECT_NEAR(stroked.left(), ink.left(), 2);
    EXPECT_NEAR(stroked.right(), ink.right(), 2);
}

TEST(Canvas, StretchBltOperations)
{
    QImage source(2, 2, QImage::Format_RGB32);
    source.setPixel(0, 0, toQColor(0x0000F0).rgb());
    source.setPixel(1, 0, toQColor(0x00F000).rgb());
    source.setPixel(0, 1, toQColor(0xF00000).rgb());
    source.setPixel(1, 1, toQColor(0x0F0F0F).rgb());
    constexpr ColorRef kGround = 0x3C3C3C;

    // The pattern operations take the brush colour.
    constexpr ColorRef kBrush = 0x0F00C3;
    struct Case { uint32_t rop; ColorRef topLeft; };
    const Case cases[] = {
        { SRCCOPY, 0x0000F0 }, { SRCAND, 0x000030 }, { SRCPAINT, 0x3C3CFC }, { SRCINVERT, 0x3C3CCC },
        { MERGECOPY, 0x0000C0 }, { MERGEPAINT, 0xFFFF3F }, { NOTSRCCOPY, 0xFFFF0F }, { DSTINVERT, 0xC3C3C3 },
        { PATPAINT, 0xFFFFFF }, { PATCOPY, 0x0F00C3 }, { PATINVERT, 0x333CFF },
    };
    for (const Case& c : cases) {
        QImage image = blank(10, 10, kGround);
        Canvas canvas(&image);
        canvas.setBrush({ false, kBrush });
        canvas.stretchBlt(QRect(2, 2, 4, 4), source, QRect(0, 0, 2, 2), c.rop);
        for (QPoint p : { QPoint(2, 2), QPoint(3, 3) })
            EXPECT_EQ(at(image, p.x(), p.y()), c.topLeft) << std::hex << c.rop;
        EXPECT_EQ(at(image, 1, 1), kGround);
        EXPECT_EQ(at(image, 6, 6), kGround);
        EXPECT_EQ(qAlpha(image.pixel(2, 2)), 255);
    }

    QImage image = blank(10, 10, kGround);
    Canvas canvas(&image);
    canvas.stretchBlt(QRect(2, 2, 4, 4), source, QRect(0, 0, 2, 2), SRCCOPY);
    EXPECT_EQ(at(image, 5, 2), 0x00F000u);
    EXPECT_EQ(at(image, 2, 5), 0xF00000u);
    EXPECT_EQ(at(image, 5, 5), 0x0F0F0Fu);

    // Opposite widths mirror.
    image.fill(toQColor(kGround));
    canvas.stretchBlt(QRect(2, 2, 2, 2), source, QRect(2, 0, -2, 2), SRCCOPY);
    EXPECT_EQ(at(image, 2, 2), 0x00F000u);
    EXPECT_EQ(at(image, 3, 2), 0x0000F0u);

    // Source pixels outside the source leave the destination alone; a vast
    // destination is cut to the image.
    image.fill(toQColor(kGround));
    canvas.stretchBlt(QRect(0, 0, 4, 4), source, QRect(1, 1, 2, 2), SRCCOPY);
    EXPECT_EQ(at(image, 0, 0), 0x0F0F0Fu);
    EXPECT_EQ(at(image, 3, 3), kGround);
    canvas.stretchBlt(QRect(QPoint(INT_MIN / 2, INT_MIN / 2), QPoint(INT_MAX / 2, INT_MAX / 2)), source, QRect(0, 0, 2, 2), SRCCOPY);
    EXPECT_EQ(at(image, 0, 0), 0x0F0F0Fu) << "the image is the middle of the destination";
    canvas.stretchBlt(QRect(0, 0, 4, 4), source, QRect(0, 0, 2, 2), 0x12345678);  // unknown operation
    EXPECT_EQ(at(image, 0, 0), 0x0F0F0Fu);
}

TEST(Canvas, ConvertsImagesToThirtyTwoBits)
{
    QImage rgb(4, 4, QImage::Format_RGB888);
    rgb.fill(QColor(10, 20, 30));
    Canvas canvas(&rgb);
    EXPECT_EQ(rgb.format(), QImage::Format_RGB32);
    EXPECT_EQ(canvas.pixel(1, 1), 0x1E140Au);
    EXPECT_EQ(canvas.pixel(4, 0), 0xFFFFFFFFu);

    QImage argb(4, 4, QImage::Format_ARGB32);
    Canvas second(&argb);
    EXPECT_EQ(argb.format(), QImage::Format_ARGB32_Premultiplied);

    QImage none;
    Canvas empty(&none);
    empty.setPen({ PS_SOLID, 3, kRed });
    empty.lineTo(10, 10);
    empty.textOut(0, 0, "x");
    EXPECT_TRUE(none.isNull());
}

TEST(Canvas, ExtremeInputsFinishWithoutHarm)
{
    QImage image = blank(64, 64);
    Canvas canvas(&image);
    const QPoint far[] = { { INT_MIN, INT_MIN }, { INT_MAX, INT_MIN + 5 }, { INT_MAX, INT_MAX }, { INT_MIN + 7, INT_MAX } };
    const QPoint through[] = { { -2000000000, -1999999999 }, { 2000000000, 2000000001 } };
    const QPoint curve[] = { { INT_MIN, 0 }, { INT_MAX, INT_MAX }, { 0, INT_MIN }, { INT_MAX, 0 } };
    for (int width : { 0, 3, INT_MAX, INT_MIN }) {
        for (int style : { int(PS_SOLID), int(PS_DOT), int(PS_INSIDEFRAME), 99 }) {
            canvas.setPen({ style, width, kRed });
            canvas.setRop2(R2_XORPEN);
            canvas.setPolyFillMode(WINDING);
            canvas.polygon(far, 4);
            canvas.polyline(through, 2);
            canvas.polyBezier(curve, 4);
            canvas.rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
            canvas.ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
            canvas.moveTo(INT_MIN, 3);
            canvas.lineTo(INT_MAX, 3);
            canvas.beginPath();
            canvas.polyline(through, 2);
            canvas.endPath();
            canvas.widenPath();
            canvas.pathToRegion();
        }
    }
    canvas.setFont({ INT_MIN, INT_MAX, INT_MAX, INT_MAX, true, true, true, std::string(300, 'A') });
    canvas.textOut(0, 40, "Huge");
    canvas.textExtent("Huge");
    canvas.setFont({ INT_MAX, INT_MIN, INT_MIN, INT_MIN, false, false, false, "Arial" });
    canvas.textOut(0, 40, "Huge");
    canvas.beginPath();
    canvas.textOut(0, 40, "Huge");
    canvas.endPath();
    canvas.pathToRegion();
    EXPECT_EQ(image.size(), QSize(64, 64));
}

// The canvas keeps the pens and brushes it made; more colours than it keeps
// in one run, and colours seen again after it dropped them, still draw in
// their own colour.
TEST(Canvas, EveryColourDrawsItsOwnAcrossManyPensAndBrushes)
{
    QImage image = blank(8, 8);
    Canvas canvas(&image);
    const QPoint square[] = { { 1, 1 }, { 6, 1 }, { 6, 6 }, { 1, 6 } };
    for (int i = 0; i < 9000; ++i) {
        const auto pen = static_cast<ColorRef>(i % 6000 * 2711 & 0x00FFFFFF);
        const auto brush = pen ^ 0x00808080;
        canvas.setPen({ PS_SOLID, 1, pen });
        canvas.setBrush({ false, brush });
        canvas.polygon(square, 4);
        ASSERT_EQ(at(image, 1, 3), pen) << i;
        ASSERT_EQ(at(image, 3, 3), brush) << i;
    }
}

// The canvas keeps one painter on its picture between drawing calls: the
// picture reads what was drawn at once, takes another painter once the canvas
// is released (image() releases it), may then be replaced, and a copy taken
// meanwhile keeps what it saw.
TEST(Canvas, OnePainterStaysOpenUntilReleased)
{
    QImage image = blank(30, 20);
    Canvas canvas(&image);
    canvas.setPen({ PS_NULL, 0, 0 });
    canvas.setBrush({ false, kRed });
    canvas.rectangle(0, 0, 10, 10);
    EXPECT_EQ(at(image, 5, 5), kRed);
    EXPECT_TRUE(image.paintingActive());
    const QImage before = image;

    {
        QPainter other(canvas.image());
        ASSERT_TRUE(other.isActive());
        other.fillRect(QRect(10, 0, 10, 10), toQColor(kBlue));
    }
    canvas.setRop2(R2_XORPEN);
    canvas.setBrush({ false, kWhite });
    canvas.rectangle(5, 5, 15, 15);
    EXPECT_EQ(at(image, 7, 7), 0x00FFFF00u) << "red XOR white";
    EXPECT_EQ(at(image, 12, 7), 0x0000FFFFu) << "blue XOR white";
    EXPECT_EQ(at(image, 12, 12), kBlack) << "white XOR white";
    EXPECT_EQ(at(before, 12, 7), kWhite);

    canvas.release();
    EXPECT_FALSE(image.paintingActive());
    image = blank(50, 50, kBlack);
    canvas.setRop2(R2_COPYPEN);
    canvas.rectangle(40, 40, 50, 50);
    EXPECT_EQ(at(image, 45, 45), kWhite);
}

// What a canvas reports as touched holds every pixel it drew, and nothing
// of figures that lay wholly off the image: a composer restores and copies
// out only that much, so figures far off to one side must not stretch it
// across the other axis.
TEST(Canvas, TouchedAreaHoldsTheDrawnPixelsAndNoFigureOffTheImage)
{
    QImage image = blank(100, 80);
    Canvas canvas(&image);
    canvas.setPen({ PS_SOLID, 3, kBlack });
    canvas.setBrush({ false, kRed });
    const auto figure = [&](int left, int top, int right, int bottom, int kind) {
        const QPoint box[] = { { left, top }, { right, top }, { right, bottom }, { left, bottom }, { left, top } };
        const QPoint curve[] = { { left, top }, { right, top }, { right, bottom }, { left, bottom } };
        switch (kind) {
        case 0: canvas.polygon(box, 5); break;
        case 1: canvas.polyline(box, 5); break;
        case 2: canvas.polyBezier(curve, 4); break;
        case 3: canvas.fillPolyBezier(curve, 4); break;
        default: canvas.rectangle(left, top, right, bottom); break;
        }
    };
    for (int kind = 0; kind < 5; ++kind) {
        image.fill(toQColor(kWhite));
        canvas.takeTouched();
        figure(150, -500, 400, 500, kind);   // right, spanning every row
        figure(-300, -500, -20, 500, kind);  // left
        figure(-500, -400, 600, -10, kind);  // above, spanning every column
        figure(-500, 95, 600, 900, kind);    // below
        figure(40, 30, 60, 50, kind);
        figure(90, 60, 130, 70, kind);       // across the right edge
        const QRect touched = canvas.takeTouched();
        canvas.release();
        const QRect ink = inkBounds(image, kWhite);
        EXPECT_FALSE(ink.isEmpty()) << kind;
        EXPECT_TRUE(touched.contains(ink)) << kind;
        EXPECT_GE(touched.top(), 20) << kind;
        EXPECT_LE(touched.bottom(), 76) << kind;
        EXPECT_GE(touched.left(), 30) << kind;
    }
}

// Polygons, polylines and Bezier curves drawn straight from their points
// must leave the very pixels the same figures leave when built as a path and
// filled and stroked: figures with repeated points and with a closing point,
// every kind of pen, raster operations over a patterned picture, both fill
// modes, a clip.
TEST(Canvas, FiguresDrawnDirectlyMatchTheSamePaths)
{
    const std::vector<QPoint> starPoints = star({ 30, 30 }, 25);
    const std::vector<QPoint> repeated = { { 5, 5 }, { 5, 5 }, { 50, 8 }, { 50, 8 }, { 40, 50 }, { 8, 40 }, { 5, 5 } };
    const std::vector<QPoint> sliver = { { 10, 10 }, { 50, 50 }, { 10, 10 } };
    const std::vector<QPoint> curve = { { 5, 30 }, { 5, 0 }, { 55, 0 }, { 55, 30 }, { 55, 60 }, { 5, 60 }, { 5, 30 } };
    const std::vector<QPoint> twice = { { 10, 50 }, { 10, 50 }, { 30, 5 }, { 50, 50 } };
    const struct {
        const char* name;
        const std::vector<QPoint>* points;
        bool bezier;
    } figures[] = { { "star", &starPoints, false }, { "repeated points", &repeated, false }, { "there and back", &sliver, false },
                    { "closed curve", &curve, true }, { "curve with repeats", &twice, true } };
    const LogPen pens[] = { { PS_SOLID, 0, kBlue }, { PS_DASHDOT, 1, kBlue }, { PS_SOLID, 5, kBlue }, { PS_NULL, 0, 0 } };
    const int rops[] = { R2_COPYPEN, R2_XORPEN, R2_MERGEPEN };
    const QRegion clip(QRect(0, 0, 40, 45));

    for (const auto& figure : figures) {
        const QPoint* points = figure.points->data();
        const int count = static_cast<int>(figure.points->size());
        for (const LogPen& pen : pens)
            for (int rop : rops)
                for (int fillMode : { ALTERNATE, WINDING })
                    for (bool transparent : { false, true })
                        for (bool clipped : { false, true }) {
                            SCOPED_TRACE(testing::Message() << figure.name << " pen " << pen.style << "/" << pen.width << " rop " << rop
                                                            << " fill " << fillMode << " transparent " << transparent << " clipped " << clipped);
                            QImage direct = patterned(64, 64);
                            QImage viaPath = direct;
                            Canvas a(&direct);
                            Canvas b(&viaPath);
                            for (Canvas* c : { &a, &b }) {
                                c->setPen(pen);
                                c->setBrush({ false, kRed });
                                c->setRop2(rop);
                                c->setPolyFillMode(fillMode);
                                c->setTransparentBackground(transparent);
                                c->setBackgroundColor(0x0000FF00);
                                c->setClipRegion(clipped ? &clip : nullptr);
                            }
                            if (figure.bezier) {
                                // Fill, outline and the same curve again, as a
                                // shape draws it.
                                a.fillPolyBezier(points, count);
                                a.polyBezier(points, count);
                                a.polyBezier(points, count);
                                b.beginPath();
                                b.polyBezier(points, count);
                                b.endPath();
                                b.fillPath();
                                for (int i = 0; i < 2; ++i) {
                                    b.beginPath();
                                    b.polyBezier(points, count);
                                    b.endPath();
                                    b.strokePath();
                                }
                            } else {
                                a.polygon(points, count);
                                a.polyline(points, count);
                                b.beginPath();
                                b.polygon(points, count);
                                b.endPath();
                                b.strokeAndFillPath();
                                b.beginPath();
                                b.polyline(points, count);
                                b.endPath();
                                b.strokePath();
                            }
                            a.release();
                            b.release();
                            EXPECT_TRUE(direct == viaPath);
                        }
    }
}

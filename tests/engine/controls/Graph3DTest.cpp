#include "engine/controls/Graph3D.h"
#include "engine/controls/bmbump.h"
#include "platform/codepage/Cp1250.h"
#include "tests/support/EmfWriter.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

using namespace engine;
using platform::ColorRef;

namespace {

constexpr ColorRef kWhite = 0x00FFFFFF;
constexpr ColorRef kBlack = 0x00000000;
constexpr ColorRef kBand = 0x00C0C0C0;

ColorRef at(const QImage& image, int x, int y)
{
    return platform::fromQColor(QColor::fromRgb(image.pixel(x, y)));
}

// A scene whose drawing the test writes.
class Scene : public tgobject {
public:
    std::function<void(tp3d&)> draw;
    std::function<void(tp3d&)> background;
    int drawCalls = 0;
    int backgroundCalls = 0;

    void Draw(tp3d* display) override
    {
        ++drawCalls;
        if (draw)
            draw(*display);
    }
    void DrawBackground(tp3d* display) override
    {
        ++backgroundCalls;
        if (background)
            background(*display);
    }
};

// A hidden display that composes (as a thumbnail renderer does), white.
struct Rig {
    TDisplay display;

    Rig(int w, int h, int aalias = 0, TColor color = kWhite)
    {
        display.VirtualDisplay = true;
        display.SetColor(color);
        display.resize(w, h);
        display.Composer().SetActive(true);
        display.Composer().SetAAlias(aalias);
    }

    const QImage& compose()
    {
        display.Composer().ComposeFrame();
        EXPECT_NE(display.Composer().OutBitmap(), nullptr);
        static const QImage none;
        return display.Composer().OutBitmap() ? *display.Composer().OutBitmap() : none;
    }
};

QImage picture32(int w, int h, const std::vector<uint32_t>& pixels)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, 0xFF000000u | pixels[static_cast<size_t>(y * w + x)]);
    return image;
}

TEST(DisplayReduction, AveragesEachChannelOfABlockAndTruncates)
{
    struct Case {
        int factor;
        std::vector<uint32_t> block;
        uint32_t expected;
    };
    // Each channel of one block; the channel's neighbours hold other values,
    // so a sum that leaks between channels shows.
    const int shifts[] = { 0, 8, 16 };
    const Case cases[] = {
        { 2, { 1, 2, 3, 3 }, 2 },
        { 2, { 0, 0, 0, 3 }, 0 },
        { 2, { 255, 255, 255, 255 }, 255 },
        { 3, { 255, 255, 255, 255, 0, 255, 255, 255, 255 }, 226 },
        { 3, { 8, 0, 0, 0, 0, 0, 0, 0, 0 }, 0 },
        { 3, { 255, 255, 255, 255, 255, 255, 255, 255, 255 }, 255 },
    };
    for (const Case& c : cases) {
        for (int shift : shifts) {
            std::vector<uint32_t> pixels;
            for (uint32_t v : c.block)
                pixels.push_back(v << shift | (0xFFu << ((shift + 8) % 24)));
            const QImage source = picture32(c.factor, c.factor, pixels);
            QImage dest(1, 1, QImage::Format_RGB32);
            dest.fill(Qt::black);
            if (c.factor == 2)
                HalveBitmap2x2(source, dest);
            else
                ShrinkBitmap3x3(source, dest);
            EXPECT_EQ((dest.pixel(0, 0) >> shift) & 0xFF, c.expected) << "factor " << c.factor << " shift " << shift;
            EXPECT_EQ((dest.pixel(0, 0) >> ((shift + 8) % 24)) & 0xFF, 255u);
        }
    }
}

// Pictures of every width, so that both the blocks done several pixels at a
// time and the pixels left over at the end of a row are met.
TEST(DisplayReduction, MatchesTheBlockMeansOfAnyPicture)
{
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int factor : { 2, 3 }) {
        for (int width : { 1, 2, 3, 4, 5, 7, 8, 9, 13, 31 }) {
            QImage source(width * factor + 1, 2 * factor, QImage::Format_RGB32);
            for (int y = 0; y < source.height(); ++y)
                for (int x = 0; x < source.width(); ++x)
                    source.setPixel(x, y, 0xFF000000u | next());
            QImage dest(width, 2, QImage::Format_RGB32);
            if (factor == 2)
                HalveBitmap2x2(source, dest);
            else
                ShrinkBitmap3x3(source, dest);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < width; ++x)
                    for (int shift : { 0, 8, 16 }) {
                        uint32_t sum = 0;
                        for (int i = 0; i < factor; ++i)
                            for (int j = 0; j < factor; ++j)
                                sum += (source.pixel(factor * x + j, factor * y + i) >> shift) & 0xFF;
                        ASSERT_EQ((dest.pixel(x, y) >> shift) & 0xFF, sum / (factor * factor))
                            << "factor " << factor << " width " << width << " at " << x << "," << y;
                    }
        }
    }
}

TEST(DisplayReduction, WritesOnlyWhatTheSourceCovers)
{
    const QImage source = picture32(5, 5, std::vector<uint32_t>(25, 0x102030));
    QImage dest(4, 4, QImage::Format_RGB32);
    dest.fill(Qt::white);
    HalveBitmap2x2(source, dest);
    EXPECT_EQ(dest.pixel(1, 1) & 0xFFFFFF, 0x102030u);
    EXPECT_EQ(dest.pixel(2, 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(dest.pixel(1, 2) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(Display, AntiAliasingIsClampedAndSetsTheRenderSize)
{
    struct Case {
        int asked;
        int stored;
        int outWidth;
        int outHeight;
    };
    const Case cases[] = { { 0, 0, 42, 32 }, { 1, 1, 40, 30 }, { 2, 2, 40, 30 }, { 5, 2, 40, 30 }, { -1, 0, 42, 32 } };
    for (const Case& c : cases) {
        Rig rig(40, 30, c.asked);
        EXPECT_EQ(rig.display.Composer().AAlias(), c.stored);
        EXPECT_EQ(rig.display.Composer().ViewWidth, 40 * (c.stored + 1));
        EXPECT_EQ(rig.display.Composer().ViewHeight, 30 * (c.stored + 1));
        EXPECT_EQ(rig.display.Composer().CentreX, 20 * (c.stored + 1));
        EXPECT_EQ(rig.display.Composer().Scale, 30000 / (20 * (c.stored + 1)));
        const QImage& out = rig.compose();
        EXPECT_EQ(out.width(), c.outWidth) << c.asked;
        EXPECT_EQ(out.height(), c.outHeight) << c.asked;
    }
}

// The scene paints render columns [0, edge) black over the white background;
// the finished picture averages the blocks that straddle the edge.
TEST(Display, ReductionAveragesTheRenderedFrame)
{
    struct Case {
        int aalias;
        int edge;
        std::vector<int> columns; // blue channel of output columns 0..n-1
    };
    const Case cases[] = {
        { 0, 3, { 0, 0, 0, 255 } },
        { 1, 5, { 0, 0, 127, 255 } },
        { 2, 4, { 0, 170, 255 } },
    };
    for (const Case& c : cases) {
        Rig rig(20, 12, c.aalias);
        Scene scene;
        scene.draw = [&](tp3d& d) { d.Canvas->fillRect(QRect(0, 0, c.edge, d.ViewHeight), kBlack); };
        rig.display.Composer().ActorList = &scene;
        const QImage& out = rig.compose();
        for (size_t x = 0; x < c.columns.size(); ++x)
            for (int y : { 0, 5, 11 })
                EXPECT_EQ(static_cast<int>(at(out, static_cast<int>(x), y) >> 16), c.columns[x])
                    << "aalias " << c.aalias << " column " << x << " row " << y;
    }
}

TEST(Display, CheckerboardOfRenderPixelsReducesToGrey)
{
    Rig rig(16, 10, 1);
    Scene scene;
    scene.draw = [](tp3d& d) {
        for (int y = 0; y < d.ViewHeight; ++y)
            for (int x = (y % 2); x < d.ViewWidth; x += 2)
                d.Canvas->setPixel(x, y, kBlack);
    };
    rig.display.Composer().ActorList = &scene;
    const QImage& out = rig.compose();
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            ASSERT_EQ(at(out, x, y), 0x007F7F7Fu) << x << "," << y;
}

TEST(Display, BackgroundIsDrawnOnlyWhenDirty)
{
    Rig rig(40, 30);
    Scene scene;
    rig.display.Composer().ActorList = &scene;
    for (int i = 0; i < 3; ++i)
        rig.compose();
    EXPECT_EQ(scene.backgroundCalls, 1);
    EXPECT_EQ(scene.drawCalls, 3);

    struct Step {
        const char* what;
        std::function<void(TDisplay&)> change;
        int backgrounds;
    };
    TCameraPart moved = DefaultCamera;
    moved.CX = 300;
    TAtmospherePart fog = DefaultAtmosphere;
    fog.AtmAmount = 40;
    const Step steps[] = {
        { "same camera", [](TDisplay& d) { d.Composer().SetCamera(d.Composer().Camera); }, 1 },
        { "camera moved", [&](TDisplay& d) { d.Composer().SetCamera(moved); }, 2 },
        { "atmosphere changed", [&](TDisplay& d) { d.Composer().SetAtmosphere(fog); }, 3 },
        { "same atmosphere", [&](TDisplay& d) { d.Composer().SetAtmosphere(fog); }, 3 },
        { "resized", [](TDisplay& d) { d.resize(50, 30); }, 4 },
        { "set by a client", [](TDisplay& d) { d.Composer().Dirty = true; }, 5 },
    };
    for (const Step& step : steps) {
        step.change(rig.display);
        rig.compose();
        rig.compose();
        EXPECT_EQ(scene.backgroundCalls, step.backgrounds) << step.what;
        EXPECT_FALSE(rig.display.Composer().Dirty) << step.what;
    }
}

// Actors drawn with XOR show the same on every frame only if each frame
// starts from a fresh copy of the background.
TEST(Display, EveryFrameStartsFromTheCachedBackground)
{
    Rig rig(40, 30, 0);
    Scene scene;
    scene.background = [](tp3d& d) { d.Canvas->fillRect(QRect(0, 0, 10, 10), 0x000000FF); };
    scene.draw = [](tp3d& d) {
        d.Canvas->setRop2(platform::R2_XORPEN);
        d.Canvas->setPen({ platform::PS_NULL, 0, 0 });
        d.Canvas->setBrush({ false, kWhite });
        d.Canvas->rectangle(5, 5, 20, 20);
    };
    rig.display.Composer().ActorList = &scene;
    for (int frame = 0; frame < 3; ++frame) {
        const QImage& out = rig.compose();
        EXPECT_EQ(at(out, 7, 7), 0x00FFFF00u) << frame;  // red background XOR white
        EXPECT_EQ(at(out, 15, 15), kBlack) << frame;     // white fill XOR white
        EXPECT_EQ(at(out, 2, 2), 0x000000FFu) << frame;
        EXPECT_EQ(at(out, 30, 25), kWhite) << frame;
    }
}

// A display refills, restores, reduces and copies out only what the last
// frame and this one drew on; frame after frame, with a still camera or one
// that moves the background, it must show, and render into the same window
// picture, what a fresh display shows for the same scene, also when the last
// frame, the window or the background picture was painted over from
// outside, the colour changed or the frame carried a title.
TEST(Display, EachFrameMatchesAFreshDisplay)
{
    const struct {
        const char* name;
        std::function<void(TDisplay&, QImage&)> disturb;
    } between[] = {
        { "nothing", [](TDisplay&, QImage&) {} },
        { "painter on the frame", [](TDisplay& d, QImage&) { QPainter(d.Composer().OutBitmap()).fillRect(3, 3, 30, 20, Qt::green); } },
        { "pixel of the frame", [](TDisplay& d, QImage&) { d.Composer().OutBitmap()->setPixel(20, 12, 0xFF00FF00u); } },
        { "line on the work picture", [](TDisplay& d, QImage&) {
             d.Composer().MoveTo(-1000, 0);
             d.Composer().LineTo(1000, 300, 0x0000FF00);
         } },
        { "painter on the window", [](TDisplay&, QImage& window) { QPainter(&window).fillRect(50, 20, 20, 15, Qt::green); } },
        { "frame composed but not rendered", [](TDisplay& d, QImage&) { d.Composer().ComposeFrame(); } },
        { "background redrawn", [](TDisplay& d, QImage&) { d.Composer().UpdateBkg(); } },
        { "colour changed and filled", [](TDisplay& d, QImage&) {
             d.SetColor(d.Composer().Color() == kWhite ? 0x00E0FFE0 : kWhite);
             d.SetDrawMode(DrawSetOf(DmBkgFill));
             d.Composer().Dirty = true;
         } },
    };
    for (bool moving : { false, true })
        for (int aalias : { 0, 1 })
            for (const auto& disturbance : between) {
                SCOPED_TRACE(testing::Message() << (moving ? "moving" : "still") << " camera, anti-aliasing " << aalias
                                                << ", between frames " << disturbance.name);
                int position = 0;
                Scene scene;
                scene.background = [](tp3d& d) { d.Canvas->fillRect(QRect(d.Camera.CX, 0, 30, 25), 0x000000FF); };
                scene.draw = [&](tp3d& d) {
                    d.Canvas->setRop2(platform::R2_COPYPEN);
                    d.Canvas->setPen({ platform::PS_SOLID, 3, 0x00FF0000 });
                    d.Canvas->setBrush({ false, 0x0000C0C0 });
                    const QPoint points[] = { { position, 5 }, { position + 24, 40 }, { position, 50 } };
                    d.Canvas->polygon(points, 3);
                    d.Canvas->fillRect(QRect(120 - position, 4, 8, 8), 0x00008000);
                };
                Rig rig(80, 40, aalias);
                rig.display.Composer().ActorList = &scene;
                QImage window(80, 40, QImage::Format_RGB32);
                window.fill(Qt::black);
                const TRect whole { 0, 0, 80, 40 };
                TCameraPart camera = DefaultCamera;
                for (int frame = 0; frame < 6; ++frame) {
                    position = frame * 13;
                    camera.CX = static_cast<int16_t>(moving ? frame * 17 % 60 : 0);
                    const std::string title = frame == 2 ? "xA title" : "";
                    rig.display.Composer().SetCamera(camera);
                    rig.display.SetTitl(title);
                    rig.display.RenderTo(whole, &window);
                    Rig fresh(80, 40, aalias, rig.display.Composer().Color());
                    fresh.display.Composer().ActorList = &scene;
                    fresh.display.SetDrawMode(rig.display.Composer().DrawMode);
                    fresh.display.Composer().SetCamera(camera);
                    fresh.display.SetTitl(title);
                    QImage freshWindow(80, 40, QImage::Format_RGB32);
                    fresh.display.RenderTo(whole, &freshWindow);
                    EXPECT_TRUE(window == freshWindow) << "frame " << frame;
                    ASSERT_NE(rig.display.Composer().OutBitmap(), nullptr);
                    // Without anti-aliasing the frame carries the margin, which
                    // the DmBkgFill fill leaves in the colour it had.
                    EXPECT_TRUE(rig.display.Composer().OutBitmap()->copy(0, 0, 80, 40) == fresh.display.Composer().OutBitmap()->copy(0, 0, 80, 40))
                        << "frame " << frame;
                    position = frame * 13 + 5;
                    disturbance.disturb(rig.display, window);
                }
            }
}

// Without DmBkgFill the background actors draw over what the background
// picture holds; with it the picture is refilled with the colour first.
TEST(Display, BackgroundFillFollowsTheDrawMode)
{
    for (bool fill : { false, true }) {
        Rig rig(40, 30, 0);
        Scene scene;
        scene.background = [](tp3d& d) {
            d.Canvas->setRop2(platform::R2_XORPEN);
            d.Canvas->setPen({ platform::PS_NULL, 0, 0 });
            d.Canvas->setBrush({ false, kWhite });
            d.Canvas->rectangle(0, 0, 11, 11);
        };
        rig.display.Composer().ActorList = &scene;
        rig.display.SetDrawMode(fill ? DrawSetOf(DmBkgFill) : 0);
        rig.compose();
        rig.display.Composer().Dirty = true;
        const QImage& out = rig.compose();
        // Two XORs cancel unless the picture was refilled in between.
        EXPECT_EQ(at(out, 5, 5), fill ? kBlack : kWhite) << fill;
    }
}

// A background drawn under one camera is no background for another: when
// the camera moves, the picture is refilled before the background actors
// draw again, with or without DmBkgFill and in a new colour too, so that no
// copy of them stays where the old camera saw them, in the picture's margin
// neither.
TEST(Display, AMovedCameraLeavesNoOldBackgroundBehind)
{
    for (bool fill : { false, true })
        for (TColor colour : { kWhite, TColor(0x00E0FFE0) }) {
            SCOPED_TRACE(testing::Message() << "fill " << fill << ", colour " << colour);
            Rig rig(60, 30, 0);
            Scene scene;
            scene.background = [](tp3d& d) {
                d.Canvas->setPen({ platform::PS_NULL, 0, 0 });
                d.Canvas->setBrush({ false, kBlack });
                d.Canvas->rectangle(5 + d.Camera.CX, 5, 11 + d.Camera.CX, 11);
                d.Canvas->rectangle(55 + d.Camera.CX, 5, 65 + d.Camera.CX, 11);
            };
            rig.display.Composer().ActorList = &scene;
            rig.display.SetDrawMode(fill ? DrawSetOf(DmBkgFill) : 0);
            TCameraPart camera = DefaultCamera;
            camera.CX = 0;
            rig.display.Composer().SetCamera(camera);
            EXPECT_EQ(at(rig.compose(), 7, 7), kBlack);
            EXPECT_EQ(at(rig.compose(), 61, 7), kBlack);
            rig.display.SetColor(colour);
            camera.CX = 30;
            rig.display.Composer().SetCamera(camera);
            const QImage& out = rig.compose();
            EXPECT_EQ(at(out, 7, 7), colour);
            EXPECT_EQ(at(out, 37, 7), kBlack);
            EXPECT_EQ(at(out, 61, 7), colour);
        }
}

TEST(Display, WithoutActorListShowsTheBackgroundPictureOrTheFill)
{
    Rig rig(40, 30, 1);
    EXPECT_EQ(at(rig.compose(), 20, 15), kWhite);

    // A 10 x 10 picture whose left half is blue, drawn over the whole render
    // size: the left half of the frame turns blue.
    testsupport::EmfWriter emf(QRect(0, 0, 10, 10));
    emf.createBrush(1, 0, 0x00FF0000);
    emf.select(1);
    emf.createPen(2, platform::PS_NULL, 0, 0);
    emf.select(2);
    emf.box(platform::emf::EMR_RECTANGLE, 0, 0, 6, 11);
    TMetafile picture;
    picture.Picture = std::make_shared<platform::EmfPicture>(emf.finish());
    rig.display.Composer().SetMetaBkg(picture);
    rig.display.resize(50, 30);  // a rebuild gives the picture the render size
    const QImage& out = rig.compose();
    EXPECT_EQ(rig.display.Composer().MetaBkg().Width, 100);
    EXPECT_EQ(rig.display.Composer().MetaBkg().Height, 60);
    EXPECT_EQ(at(out, 5, 15), 0x00FF0000u);
    EXPECT_EQ(at(out, 20, 2), 0x00FF0000u);
    EXPECT_EQ(at(out, 45, 15), kWhite);
}

// A window's display whose paint region children cut into shows its frame
// in every part the children leave, and the children over it.
TEST(Display, ShowsItsFrameAroundOpaqueChildren)
{
    QWidget window;
    window.resize(90, 70);
    TDisplay display(&window);
    display.setGeometry(5, 5, 80, 60);
    display.Composer().SetActive(true);
    Scene scene;
    scene.draw = [](tp3d& view) {
        // Stripes of four colours, so that a piece copied to the wrong place shows.
        for (int x = 0; x < view.ViewWidth; x += 4) {
            const auto colour = static_cast<ColorRef>(0x00102030u * static_cast<uint32_t>(x % 16 + 1));
            view.Canvas->fillRect(QRect(x, 0, 4, view.ViewHeight), colour);
        }
    };
    display.Composer().ActorList = &scene;
    QWidget child(&display);
    child.setGeometry(30, 20, 20, 15);
    child.setAutoFillBackground(true);
    QPalette red = child.palette();
    red.setColor(QPalette::Window, Qt::red);
    child.setPalette(red);
    window.show();
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    testsupport::processEventsFor(50);

    const QImage shown = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage* frame = display.Composer().OutBitmap();
    ASSERT_NE(frame, nullptr);
    for (int y = 0; y < display.height(); ++y)
        for (int x = 0; x < display.width(); ++x) {
            const QRgb expected = child.geometry().contains(x, y) ? qRgb(255, 0, 0) : frame->pixel(x, y);
            ASSERT_EQ(shown.pixel(x + 5, y + 5), expected) << x << ", " << y;
        }
}

TEST(Display, SizesOutsideTheLimitsKeepThePreviousPictures)
{
    Rig rig(392, 276);
    struct Case {
        int w;
        int h;
        int expectedWidth;
        int expectedHeight;
    };
    const Case cases[] = {
        { 1201, 100, 392, 276 },
        { 100, 901, 392, 276 },
        { 9, 100, 392, 276 },
        { 1200, 900, 1200, 900 },
        { 10, 10, 10, 10 },
    };
    for (const Case& c : cases) {
        rig.display.resize(c.w, c.h);
        const QImage& out = rig.compose();
        EXPECT_EQ(rig.display.Composer().ViewWidth, c.expectedWidth) << c.w << "x" << c.h;
        EXPECT_EQ(rig.display.Composer().ViewHeight, c.expectedHeight) << c.w << "x" << c.h;
        ASSERT_NE(rig.display.Composer().WorkBitmap(), nullptr);
        EXPECT_EQ(rig.display.Composer().WorkBitmap()->width(), c.expectedWidth + 2);
        EXPECT_EQ(out.width(), c.expectedWidth + 2);
    }
}

// Area of the window shape: a rounded corner of cw by ch takes away
// (4 - pi) / 4 of its box.
TEST(Display, WindowShapeMasksTheControl)
{
    struct Case {
        int shape;
        double cornerW;
        double cornerH;  // 0: plain rectangle; -1: ellipse
    };
    const Case cases[] = {
        { 0, 0, 0 },   { 10, 0, 0 },  { 20, 0, 0 },  { 30, 0, 0 },    { -3, 0, 0 },
        { 9, 30, 30 }, { 1, 276, 276 }, { 12, 196, 138 }, { 19, 43, 30 }, { 21, -1, -1 }, { 29, -1, -1 },
    };
    const double w = 392, h = 276;
    TDisplay display;
    display.resize(392, 276);
    for (const Case& c : cases) {
        display.SetShape(c.shape);
        EXPECT_EQ(display.Shape(), c.shape);
        const QRegion mask = display.mask();
        double area = 0;
        for (const QRect& r : mask)
            area += double(r.width()) * r.height();
        double expected = w * h;
        if (c.cornerW < 0)
            expected = std::numbers::pi / 4 * w * h;
        else if (c.cornerW > 0)
            expected -= (4 - std::numbers::pi) / 4 * c.cornerW * c.cornerH;
        const double corners = c.cornerW < 0 ? w * h * (1 - std::numbers::pi / 4) : (4 - std::numbers::pi) / 4 * c.cornerW * c.cornerH;
        EXPECT_NEAR(area, expected, std::max(1.0, corners * 0.05)) << "shape " << c.shape;
        EXPECT_EQ(mask.boundingRect(), QRect(0, 0, 392, 276)) << "shape " << c.shape;
        if (c.cornerW > 0) {
            EXPECT_FALSE(mask.contains(QPoint(0, 0))) << c.shape;
            EXPECT_FALSE(mask.contains(QPoint(391, 275))) << c.shape;
            EXPECT_TRUE(mask.contains(QPoint(196, 0))) << c.shape;
        }
    }
}

TEST(Display, RebuildKeepsTheWindowShapeForTheNewSize)
{
    Rig rig(392, 276);
    rig.display.SetShape(21);
    rig.display.resize(200, 100);
    rig.compose();
    EXPECT_EQ(rig.display.mask().boundingRect(), QRect(0, 0, 200, 100));
    EXPECT_FALSE(rig.display.mask().contains(QPoint(2, 2)));
}

std::string titleOf(int length, int blankAt)
{
    std::string text;
    for (int i = 1; i <= length; ++i)
        text += i == blankAt ? ' ' : static_cast<char>('a' + i % 26);
    return text;
}

TEST(DisplayTitle, SetterTakesTheTextAfterTheCommandLetter)
{
    struct Case {
        std::string value;
        std::string line1;
        std::string line2;
        int ticks;
    };
    const std::string forty = titleOf(40, 20);
    const std::string thirtyOne = titleOf(31, 0);
    const std::string early = titleOf(40, 5);
    const Case cases[] = {
        { "#Hello", "Hello", "", 4 },
        { "Hello", "ello", "", 4 },
        { "", "", "", -1 },
        { "*", "", "", -1 },
        { "#" + forty, forty.substr(0, 20), forty.substr(20), 16 },
        { "#" + thirtyOne, thirtyOne, "", 13 },
        // A blank before the middle does not count: no blank from the
        // middle on keeps one line.
        { "#" + early, early, "", 16 },
        { "#" + titleOf(30, 0), titleOf(30, 0), "", 13 },
    };
    TDisplay display;
    for (const Case& c : cases) {
        display.SetTitl(c.value);
        EXPECT_EQ(display.Composer().Titl(), c.line1) << c.value;
        EXPECT_EQ(display.Composer().TitleLine2(), c.line2) << c.value;
        EXPECT_EQ(display.Composer().TitleTicks(), c.ticks) << c.value;
    }
}

bool bandShown(const QImage& out)
{
    return at(out, 2, out.height() - 3) == kBand;
}

TEST(DisplayTitle, IsDrawnInItsBandForItsTicks)
{
    Rig rig(160, 120, 1);
    EXPECT_FALSE(bandShown(rig.compose()));
    rig.display.SetTitl("#Hello");
    for (int tick = 0; tick < 4; ++tick) {
        const QImage& out = rig.compose();
        EXPECT_TRUE(bandShown(out)) << tick;
        // The band is base + 5 rows high, base = width / 16.
        EXPECT_EQ(at(out, 2, out.height() - 10 - 5), kBand);
        EXPECT_EQ(at(out, 2, out.height() - 10 - 6), kWhite);
        rig.display.TitleTick();
    }
    EXPECT_EQ(rig.display.Composer().TitleTicks(), 0);
    EXPECT_FALSE(bandShown(rig.compose()));
}

TEST(DisplayTitle, BandMasksThePictureAndHoldsTheText)
{
    Rig rig(320, 240, 0);
    Scene scene;
    scene.background = [](tp3d& d) { d.Canvas->fillRect(QRect(0, 0, d.ViewWidth, d.ViewHeight), 0x00336699); };
    rig.display.Composer().ActorList = &scene;
    rig.display.SetTitl("#" + titleOf(40, 20));
    const QImage& out = rig.compose();
    const int base = 2 * (out.width() / 16);
    const int top = out.height() - base - 5;
    EXPECT_EQ(at(out, 1, top), 0x00336699u & kBand);
    EXPECT_EQ(at(out, 1, top - 1), 0x00336699u);
    // Text in both halves of the doubled band.
    auto inked = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < out.width(); ++x)
                n += at(out, x, y) == kBlack;
        return n;
    };
    EXPECT_GT(inked(top, top + base / 2), 20);
    EXPECT_GT(inked(top + base / 2, out.height()), 20);
}

TEST(DisplayTitle, RebuildKeepsTheCurrentTitle)
{
    Rig rig(160, 120, 1);
    rig.display.SetTitl("#Hello world");
    rig.display.TitleTick();
    rig.display.resize(200, 150);
    EXPECT_TRUE(bandShown(rig.compose()));
    EXPECT_EQ(rig.display.Composer().ViewWidth, 400);
    EXPECT_EQ(rig.display.Composer().Titl(), "Hello world");
    EXPECT_EQ(rig.display.Composer().TitleTicks(), 5);
    rig.display.Composer().SetAAlias(2);
    EXPECT_EQ(rig.display.Composer().Titl(), "Hello world");
    EXPECT_TRUE(bandShown(rig.compose()));
}

// The title must not leave its mask pen for the actors of the next frame
// (without anti-aliasing they draw on the picture that carries the title).
TEST(DisplayTitle, LeavesThePenAsItFoundIt)
{
    Rig rig(160, 120, 0);
    Scene scene;
    std::vector<std::pair<platform::LogPen, int>> seen;
    scene.draw = [&](tp3d& d) {
        seen.emplace_back(d.Canvas->pen(), d.Canvas->rop2());
        d.Canvas->setPen({ platform::PS_DOT, 3, 0x00123456 });
        d.Canvas->setRop2(platform::R2_XORPEN);
    };
    rig.display.Composer().ActorList = &scene;
    rig.display.SetTitl("#Hello");
    rig.compose();
    rig.compose();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].first.style, platform::PS_DOT);
    EXPECT_EQ(seen[1].first.width, 3);
    EXPECT_EQ(seen[1].first.color, 0x00123456u);
    EXPECT_EQ(seen[1].second, platform::R2_XORPEN);
    EXPECT_EQ(rig.display.Composer().Canvas->brush().color, kWhite);
}

TEST(DisplayTitle, TitleBarShowsTheTitleInsteadOfThePicture)
{
    QWidget form;
    form.resize(400, 300);
    auto* display = new TDisplay(&form);
    auto* bar = new QLabel(&form);
    bar->hide();
    display->Titlbar = bar;
    display->SetColor(kWhite);
    display->setGeometry(0, 0, 400, 250);
    display->Composer().SetActive(true);
    form.show();

    display->SetTitl("#" + titleOf(40, 20));
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(display->Composer().Titl(), titleOf(40, 20));
    EXPECT_EQ(bar->text(), platform::fromCp1250(titleOf(40, 20)));
    EXPECT_EQ(bar->geometry(), QRect(0, 275, 400, 25));
    display->Composer().ComposeFrame();
    ASSERT_NE(display->Composer().OutBitmap(), nullptr);
    EXPECT_FALSE(bandShown(*display->Composer().OutBitmap()));

    form.resize(400, 320);
    display->resize(400, 300);  // rebuild: bar re-laid out, title kept
    EXPECT_EQ(bar->geometry(), QRect(0, 290, 400, 30));
    EXPECT_EQ(bar->font().pointSize(), 15);
    EXPECT_FALSE(bar->isHidden());

    for (int i = 0; i < 16; ++i)
        display->TitleTick();
    EXPECT_TRUE(bar->isHidden());
    display->SetTitl("#Again");
    EXPECT_FALSE(bar->isHidden());
    display->SetTitl("*");
    EXPECT_TRUE(bar->isHidden());
}

TEST(DisplayTitle, LinkTitlesSetTheLinkLabel)
{
    struct Case {
        std::string value;
        std::string caption;
        std::string target;
        int image;
        bool visible;
    };
    const Case cases[] = {
        { "@Wfile.wav|Click here", "Click here", "Wfile.wav", 0, true },
        { "@M|abc", "M|abc", "M|abc", 1, true },
        { "@M|ab", "M|ab", "M|ab", 1, false },
        { "@Http://x|Web page", "Web page", "Http://x", 0, true },
        { "@xyz|Other one", "Other one", "xyz", -1, true },
        { "@", "", "", -1, false },
    };
    Rig rig(320, 240, 1);
    auto* label = new tEmptyFrame(&rig.display);
    rig.display.Link = label;
    rig.display.SetTitl("#Plain");
    for (const Case& c : cases) {
        rig.display.SetTitl(c.value);
        EXPECT_EQ(label->Caption(), c.caption) << c.value;
        EXPECT_EQ(label->Link(), c.target) << c.value;
        EXPECT_EQ(label->ImageIndex(), c.image) << c.value;
        EXPECT_EQ(!label->isHidden(), c.visible) << c.value;
        EXPECT_EQ(label->height(), 20) << c.value;   // 320 / 16
        EXPECT_EQ(label->font().pointSize(), 10) << c.value;
        EXPECT_EQ(rig.display.Composer().Titl(), "Plain") << "a link leaves the title alone";
    }
}

TEST(DisplayTitle, LinkTitleWithoutLabelIsDropped)
{
    TDisplay display;
    display.SetTitl("#Plain");
    display.SetTitl("@Wfile.wav|Click here");
    EXPECT_EQ(display.Composer().Titl(), "Plain");
    EXPECT_EQ(display.Composer().TitleTicks(), 4);
}

TEST(DisplayTitle, LinkLabelDarkensItsAreaOfThePicture)
{
    Rig rig(320, 240, 1);
    auto* label = new tEmptyFrame(&rig.display);
    rig.display.Link = label;
    label->setGeometry(100, 40, 120, 30);
    rig.display.SetTitl("@Wfile.wav|Click here");
    label->setGeometry(100, 40, 120, 30);
    const QImage& out = rig.compose();
    EXPECT_EQ(at(out, 102, 42), 0x00AAAAAAu);
    EXPECT_EQ(at(out, 98, 42), kWhite);
    int ink = 0;
    for (int y = 42; y < 68; ++y)
        for (int x = 102; x < 218; ++x)
            ink += at(out, x, y) == label->TextColor();
    EXPECT_GT(ink, 20);

    rig.display.SetTitl("@M|ab");
    EXPECT_EQ(at(rig.compose(), 102, 42), kWhite);
}

TEST(Display, RenderToDrawsIntoAPictureOfAnotherSize)
{
    struct Case {
        int aalias;
        int drawnWidth;
        int drawnHeight;
        int renderWidth;
    };
    const Case cases[] = { { 1, 78, 56, 156 }, { 0, 80, 58, 78 }, { 2, 78, 56, 234 } };
    for (const Case& c : cases) {
        TDisplay display;
        display.SetColor(kWhite);
        display.setGeometry(5, 6, 392, 276);
        display.Composer().SetActive(true);
        display.Composer().SetAAlias(c.aalias);
        EXPECT_FALSE(display.VirtualDisplay);
        Scene scene;
        int seenWidth = 0;
        scene.draw = [&](tp3d& d) {
            seenWidth = d.ViewWidth;
            d.Canvas->fillRect(QRect(0, 0, d.ViewWidth + 2, d.ViewHeight + 2), 0x00FF0000);
        };
        display.Composer().ActorList = &scene;

        QImage target(200, 100, QImage::Format_RGB32);
        target.fill(Qt::black);
        display.RenderTo({ 10, 20, 88, 76 }, &target);
        EXPECT_TRUE(display.VirtualDisplay);
        EXPECT_EQ(seenWidth, c.renderWidth) << c.aalias;
        for (int y = 0; y < target.height(); ++y)
            for (int x = 0; x < target.width(); ++x) {
                const bool inside = x >= 10 && x < 10 + c.drawnWidth && y >= 20 && y < 20 + c.drawnHeight;
                ASSERT_EQ(at(target, x, y), inside ? 0x00FF0000u : kBlack) << "aalias " << c.aalias << " at " << x << "," << y;
            }
        // The display is back at its own size and position.
        EXPECT_EQ(display.geometry(), QRect(5, 6, 392, 276));
        EXPECT_EQ(display.Composer().ViewWidth, 392 * (c.aalias + 1));
        ASSERT_NE(display.Composer().WorkBitmap(), nullptr);
        EXPECT_EQ(display.Composer().WorkBitmap()->width(), 392 * (c.aalias + 1) + 2);
    }
}

TEST(Display, PaintShowsTheComposedFrameEveryTime)
{
    TDisplay display;
    display.SetColor(kWhite);
    display.resize(64, 48);
    display.Composer().SetActive(true);
    display.Composer().SetAAlias(1);
    Scene scene;
    scene.draw = [](tp3d& d) { d.Canvas->fillRect(QRect(0, 0, d.ViewWidth / 2, d.ViewHeight), 0x000000FF); };
    display.Composer().ActorList = &scene;
    display.show();
    for (int i = 0; i < 3; ++i) {
        const QImage shown = display.grab().toImage();
        ASSERT_EQ(shown.size(), QSize(64, 48));
        EXPECT_EQ(at(shown, 10, 10), 0x000000FFu) << "paint " << i;
        EXPECT_EQ(at(shown, 50, 10), kWhite) << "paint " << i;
    }
    EXPECT_EQ(scene.drawCalls, 3);

    display.Composer().SetActive(false);
    const QImage cleared = display.grab().toImage();
    EXPECT_EQ(at(cleared, 10, 10), kWhite);
}

TEST(Display, OnpaintReceivesEveryComposedFrame)
{
    Rig rig(40, 30, 1);
    rig.display.move(7, 9);
    int calls = 0;
    rig.display.Onpaint = [&](TDisplay* sender, TRect& r, QImage* bm) {
        ++calls;
        EXPECT_EQ(sender, &rig.display);
        EXPECT_EQ(r, (TRect { 7, 9, 47, 39 }));
        EXPECT_EQ(bm, rig.display.Composer().OutBitmap());
    };
    rig.compose();
    rig.compose();
    EXPECT_EQ(calls, 2);
}

TEST(Display, LineToDrawsAtTheTruncatedProjection)
{
    Rig rig(100, 80, 0);
    rig.compose();
    rig.display.Composer().MoveTo(-1000, 500);
    rig.display.Composer().LineTo(1000, 500, 0x000000FF);
    const int x0 = rig.display.Composer().ScreenX2(-1000);
    const int x1 = rig.display.Composer().ScreenX2(1000);
    const int y = rig.display.Composer().ScreenY2(500);
    const QImage& work = *rig.display.Composer().WorkBitmap();
    EXPECT_EQ(at(work, (x0 + x1) / 2, y), 0x000000FFu);
    EXPECT_EQ(at(work, x0, y), 0x000000FFu);
    EXPECT_EQ(at(work, (x0 + x1) / 2, y + 1), kWhite);
    EXPECT_EQ(rig.display.Composer().WorkBitmap()->pixel(x0, y), rig.display.Composer().OutBitmap()->pixel(x0, y));
}

TEST(Display, InactiveDisplayOwnsNoPicturesAndComposesNothing)
{
    Rig rig(40, 30, 1);
    Scene scene;
    rig.display.Composer().ActorList = &scene;
    rig.compose();
    rig.display.Composer().SetActive(false);
    EXPECT_EQ(rig.display.Composer().WorkBitmap(), nullptr);
    EXPECT_EQ(rig.display.Composer().BkgBitmap(), nullptr);
    rig.display.Composer().ComposeFrame();
    EXPECT_EQ(rig.display.Composer().OutBitmap(), nullptr);
    rig.display.Composer().MoveTo(0, 0);
    rig.display.Composer().LineTo(10, 10, 0);  // on the control's canvas; no crash
    rig.display.Composer().SetActive(true);
    rig.compose();
    EXPECT_EQ(scene.drawCalls, 2);
}

TEST(Display, DisabledDisplayComposesNothing)
{
    Rig rig(40, 30);
    Scene scene;
    rig.display.Composer().ActorList = &scene;
    rig.display.setEnabled(false);
    rig.display.Composer().ComposeFrame();
    EXPECT_EQ(rig.display.Composer().OutBitmap(), nullptr);
    EXPECT_EQ(scene.drawCalls, 0);
    EXPECT_EQ(scene.backgroundCalls, 1) << "the background is still brought up to date";
}

}

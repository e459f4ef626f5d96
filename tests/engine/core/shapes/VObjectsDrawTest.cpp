// Shapes on a canvas: colours and shading, the mix modes, hit regions,
// rubber bands, pictures from outside encoders, and a gallery of every kind.

#include "engine/core/geometry/MathfuncDraw.h"
#include "engine/core/shapes/VObjects.h"
#include "platform/emf/EmfRecords.h"
#include "tests/engine/core/HandleView.h"
#include "tests/support/EmfWriter.h"
#include "tests/support/ShapeFixture.h"

#include <gtest/gtest.h>

#include <QImageReader>
#include <QBuffer>

#include <string>

using namespace engine;
using testsupport::PlainView;
using testsupport::ShapeWriter;
using testsupport::Vtx;

namespace {

constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFFFF0000;
constexpr uint32_t kYellow = 0xFF00FFFF;

std::vector<uint8_t> fixture(const char* name)
{
    return platform::readWholeFile(std::string(ZOTA_TEST_DATA) + "/shapes/" + name);
}

std::unique_ptr<tvobject> read(const std::vector<uint8_t>& bytes)
{
    platform::MemoryStream in(bytes);
    return LoadShape(&in, nullptr);
}

// A surface of a known colour with a plain view on it.
struct Surface {
    Surface(int w, int h, uint32_t background = 0x00808080)
        : image(w, h, QImage::Format_RGB32)
        , canvas(&image)
        , view({ .ViewWidth = w, .ViewHeight = h })
    {
        canvas.fillRect(image.rect(), background & 0xFFFFFF);
        view.Canvas = &canvas;
    }
    uint32_t at(int x, int y) const { return canvas.pixel(x, y); }

    QImage image;
    platform::Canvas canvas;
    PlainView view;
};

std::vector<uint8_t> box(int16_t tag, Vtx c, Vtx a, Vtx b, uint32_t line, uint32_t fill, uint8_t width = 0, uint16_t mixFlags = 0)
{
    return ShapeWriter().base(tag, mixFlags, 0, line, fill, width).box(c, a, b).data();
}

std::vector<uint8_t> bitmap(const std::vector<uint8_t>& picture, uint8_t flags2, Vtx c, int32_t halfWidth, int32_t halfHeight,
                            uint16_t mixFlags = 0)
{
    return ShapeWriter().base(kTagBitmap, mixFlags, flags2).box(c, { c.x + halfWidth, c.y }, { c.x, c.y + halfHeight }).bytes(picture).data();
}

std::vector<uint8_t> pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The binary raster operations of the path mix modes on 24-bit colours.
uint32_t rop2(int32_t code, uint32_t pen, uint32_t dst)
{
    const uint32_t p = pen & 0xFFFFFF, d = dst & 0xFFFFFF, m = 0xFFFFFF;
    switch (code) {
    case 2: return ~(p | d) & m;
    case 3: return ~p & d & m;
    case 5: return p & ~d & m;
    case 7: return p ^ d;
    case 8: return ~(p & d) & m;
    case 9: return p & d;
    case 10: return ~(p ^ d) & m;
    case 12: return (~p | d) & m;
    case 13: return p;
    case 14: return (p | ~d) & m;
    case 15: return p | d;
    }
    return 0xDEADBEEF;
}

}

TEST(ShapeColour, ShadeColorMixesTowardsTheAtmosphere)
{
    struct Case { uint32_t colour, atmColour; uint8_t mode, amount; int32_t depth; uint32_t expected; };
    const Case cases[] = {
        { 0x12345678, 0, 0, 0, 500, 0x12345678 },                  // no atmosphere
        { 0xFF345678, 0x00FF00FF, 0, 0, 500, 0xFF345678 },         // mode and amount 0
        { 0x01FFFFFF, 0x00204080, 128, 0, 500, 0x011F3F7F },       // the atmosphere at the colour's brightness
        { 0x00FFFFFF, 0x00204080, 128, 200, 0, 0x001F3F7F },       // no fog at depth 0
        { 0x7F0000FF, 0x00204080, 0, 250, 500, 0x7F204080 },       // full fog: the atmosphere colour
        { 0x11204060, 0x00FF8000, 64, 100, 300, 0x11F27B03 },
        { 0x050000FF, 0x00000000, 255, 0, 100, 0x05000000 },       // a mode above 128 subtracts; kept at 0
        { 0x0000FFFF, 0x00FFFFFF, 255, 0, 0, 0x00FFC3C3 },         // and is kept at 255
    };
    for (const auto& c : cases) {
        TAtmospherePart atm;
        atm.AtmColor = c.atmColour;
        atm.AtmMode = c.mode;
        atm.AtmAmount = c.amount;
        EXPECT_EQ(ShadeColor(c.colour, atm, c.depth), c.expected) << std::hex << c.colour << " " << c.atmColour;
    }
}

TEST(ShapeProps, SetPropCodes)
{
    TVBox shape(nullptr);
    struct Case { int32_t code, value; bool known; int16_t flagsBefore, flagsAfter; };
    const Case cases[] = {
        { 6, 1, true, 0, sfSingleStroke }, { 6, 0, true, sfSingleStroke | sfOpen, sfOpen },
        { 7, 0, true, sfNoOutline, sfNoFill }, { 7, 1, true, sfNoFill, sfNoOutline },
        { 7, 2, true, sfNoFill | sfNoOutline | sfBezier, sfBezier }, { 7, 9, true, sfNoFill, 0 },
        { 9, 5, true, 0, sfOpen }, { 9, 0, true, sfOpen | sfNoFill, sfNoFill },
        { 4, 0x35, true, 0, 0x35 },
        { 10, 1, false, sfNoFill, sfNoFill }, { 0, 1, false, 0, 0 }, { -3, 1, false, 0, 0 },
    };
    for (const auto& c : cases) {
        shape.ShapeFlags = c.flagsBefore;
        EXPECT_EQ(shape.SetProp(c.code, c.value), c.known) << c.code;
        EXPECT_EQ(shape.ShapeFlags, c.flagsAfter) << c.code << " " << c.value;
    }
    EXPECT_TRUE(shape.SetProp(1, 0x01020304));
    EXPECT_TRUE(shape.SetProp(2, 0x05060708));
    EXPECT_TRUE(shape.SetProp(3, 9));
    EXPECT_TRUE(shape.SetProp(5, 0x88));
    EXPECT_EQ(shape.LineColor, 0x01020304u);
    EXPECT_EQ(shape.FillColor, 0x05060708u);
    EXPECT_EQ(shape.Width, 9);
    EXPECT_EQ(shape.Flags2, 0x88);

    // Mix modes stay within the tables' rows.
    for (auto [value, stored] : { std::pair { 4, 4 }, { 11, 11 }, { 12, 11 }, { 1000, 11 }, { -1, 0 } }) {
        EXPECT_TRUE(shape.SetProp(8, value));
        EXPECT_EQ(shape.MixMode, stored) << value;
    }
}

TEST(ShapeDraw, FillAndOutlineTakeTheShadedColours)
{
    Surface s(60, 60);
    auto shape = read(box(kTagBox, { 30, 30 }, { 50, 30 }, { 30, 10 }, kBlue, kRed, 2));
    shape->Draw(&s.view);
    EXPECT_EQ(s.at(30, 30), kRed & 0xFFFFFF);
    EXPECT_EQ(s.at(9, 30), kBlue & 0xFFFFFF) << "the outer pen";
    EXPECT_EQ(s.at(10, 30), kRed & 0xFFFFFF) << "the inner pen on the outline";
    EXPECT_EQ(s.at(5, 30), 0x808080u) << "outside";

    TAtmospherePart fog;
    fog.AtmColor = 0x00C0C0C0;
    fog.AtmMode = 40;
    fog.AtmAmount = 120;
    s.view.SetAtmosphere(fog);
    shape->Draw(&s.view);
    EXPECT_EQ(s.at(30, 30), ShadeColor(kRed, fog, s.view.DepthDistance()) & 0xFFFFFF);
    EXPECT_NE(s.at(30, 30), kRed & 0xFFFFFF);
}

TEST(ShapeDraw, EachMixModeCombinesWithWhatIsBelow)
{
    const uint32_t below = 0x0033CC66;
    for (int16_t mode = 0; mode <= kMaxMixMode; ++mode) {
        Surface s(40, 40, below);
        auto shape = read(box(kTagBox, { 20, 20 }, { 30, 20 }, { 20, 10 }, kYellow, 0xFF5A0FF0, 0, static_cast<uint16_t>(sfSingleStroke << 8 | mode)));
        shape->Draw(&s.view);
        EXPECT_EQ(s.at(20, 20), rop2(MixRopTable[mode % 11], 0x5A0FF0, below)) << "mix mode " << mode;
    }
}

TEST(ShapeDraw, HitTestFindsTheOutlinesInsideOnly)
{
    struct Case { const char* name; std::vector<uint8_t> bytes; TPoint inside, outside; };
    const Case cases[] = {
        { "box", box(kTagBox, { 100, 100 }, { 130, 100 }, { 100, 80 }, kBlue, kRed), { 110, 90 }, { 135, 100 } },
        { "ellipse", box(kTagEllipse, { 100, 100 }, { 130, 100 }, { 100, 80 }, kBlue, kRed), { 100, 100 }, { 128, 82 } },
        { "half ellipse", box(kTagHalfEllipse, { 100, 100 }, { 130, 100 }, { 100, 80 }, kBlue, kRed), { 100, 90 }, { 100, 110 } },
        { "triangle", box(kTagTriangle, { 100, 100 }, { 130, 100 }, { 100, 80 }, kBlue, kRed), { 100, 95 }, { 100, 105 } },
        { "star", ShapeWriter().base(kTagCustomStar, 0, 0, kBlue, kRed).box({ 100, 100 }, { 100, 140 }, { 140, 100 }).u8(40).u8(60).u8(5).u8(0).data(), { 100, 100 }, { 130, 130 } },
        { "open line", ShapeWriter().base(kTagLine, (sfNoFill | sfOpen) << 8, 0, kBlue, kRed, 4).u16(2).vertex({ 0, 50 }).vertex({ 100, 50 }).data(), { 50, 54 }, { 50, 56 } },
    };
    for (const auto& c : cases) {
        Surface s(200, 200);
        const QImage before = s.image.copy();
        auto shape = read(c.bytes);
        EXPECT_EQ(shape->HitTest(&s.view, c.inside.X, c.inside.Y, 0), shape.get()) << c.name;
        EXPECT_EQ(shape->HitTest(&s.view, c.outside.X, c.outside.Y, 0), nullptr) << c.name;
        EXPECT_FALSE(s.view.State().RegionMode);
        EXPECT_TRUE(s.view.State().ShapeRegion.isEmpty()) << "no region is left behind";
        EXPECT_EQ(s.image, before) << c.name << ": an outline shape is not painted while hit-tested";
    }
}

TEST(ShapeDraw, GroupDrawsItsLastChildOnTopAndHitsItsFirst)
{
    Surface s(100, 100);
    const auto group = ShapeWriter().u16(kTagGroup).vertex({ 0, 0 }).u16(2)
                           .bytes(box(kTagBox, { 40, 50 }, { 60, 50 }, { 40, 30 }, kRed, kRed))
                           .bytes(box(kTagBox, { 60, 50 }, { 80, 50 }, { 60, 30 }, kGreen, kGreen))
                           .data();
    auto shape = read(group);
    shape->Draw(&s.view);
    EXPECT_EQ(s.at(50, 50), kGreen & 0xFFFFFF);
    EXPECT_EQ(s.at(30, 50), kRed & 0xFFFFFF);
    EXPECT_EQ(shape->HitTest(&s.view, 50, 50, 0), shape->GetChild(0));
    EXPECT_EQ(shape->HitTest(&s.view, 75, 50, 0), shape->GetChild(1));
    EXPECT_EQ(shape->HitTest(&s.view, 95, 95, 0), nullptr);

    TRect bounds;
    shape->GetBounds(&s.view, bounds);
    EXPECT_EQ(bounds, (TRect { 20, 30, 80, 70 }));
}

TEST(ShapeDraw, RubberBandDrawnTwiceLeavesNoTrace)
{
    Surface s(120, 120);
    auto shape = read(box(kTagEllipse, { 60, 60 }, { 90, 60 }, { 60, 40 }, kBlue, kRed, 3));
    shape->Draw(&s.view);
    const QImage drawn = s.image.copy();
    shape->DrawOutline(&s.view);
    EXPECT_NE(s.image, drawn);
    shape->DragTo(&s.view, 7, -5);
    shape->DragTo(&s.view, 12, 3);
    shape->DragTo(&s.view, 0, 0);
    shape->DrawOutline(&s.view);
    EXPECT_EQ(s.image, drawn);
    EXPECT_EQ(s.view.State().RopMode, 13);
    EXPECT_FALSE(s.view.State().OutlineXor);
    EXPECT_EQ(shape->LineColor, kBlue) << "colours are put back";
}

TEST(ShapeDraw, OpaquePictureIsClippedToTheRenderRectangle)
{
    // Pixel (x, y) of the picture has red x and green y.
    QImage picture(100, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            picture.setPixel(x, y, qRgb(x, y, 200));
    Surface s(122, 202);
    s.view.ViewWidth = 120;
    s.view.ViewHeight = 200;
    auto shape = read(bitmap(pngOf(picture), 0, { 60, 60 }, 100, -50));
    shape->SetActive(true);
    shape->Draw(&s.view);
    EXPECT_EQ(shape->Bounds, (TRect { 0, 10, 120, 110 }));
    EXPECT_EQ(s.at(0, 10), 0xC80014u) << "source column 20";
    EXPECT_EQ(s.at(119, 109), 0xC8634Fu) << "source column 79, row 99";
    EXPECT_EQ(s.at(60, 60), 0xC83232u);
    EXPECT_EQ(s.at(120, 50), 0x808080u) << "nothing past the render rectangle";
    EXPECT_EQ(s.at(60, 9), 0x808080u);
    EXPECT_EQ(shape->OutlineCount, 5);
    EXPECT_EQ(shape->Outline[0], (TPoint { 0, 110 }));
    EXPECT_EQ(shape->Outline[2], (TPoint { 120, 10 }));
}

TEST(ShapeDraw, TransparentPictureShowsTheBackgroundWhereItsCornerColourIs)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 255));
    for (int i = 0; i < 8; ++i)
        picture.setPixel(i, i, qRgb(255, 0, 255));
    picture.setPixel(7, 0, qRgb(255, 0, 255));
    const auto png = pngOf(picture);

    // Any mix mode: a transparent picture always goes through its mask.
    for (uint16_t mix : { 0, 4, 9 }) {
        Surface s(40, 40, 0x0000FF00);
        auto shape = read(bitmap(png, kPictureTransparent, { 20, 20 }, 8, 8, mix));
        shape->SetActive(true);
        auto* bmp = static_cast<TVBitmap*>(shape.get());
        EXPECT_EQ(bmp->TransparentColor, 0x00FF00FFu);
        ASSERT_FALSE(bmp->Mask.isNull());
        shape->Draw(&s.view);
        // Drawn at twice the size: picture pixel (x, y) covers (12 + 2x, 12 + 2y).
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(s.at(12 + 2 * i, 12 + 2 * i), 0x00FF00u) << "diagonal " << i << " mix " << mix;
            if (i < 7) {
                EXPECT_EQ(s.at(12 + 2 * i + 2, 12 + 2 * i), 0xFF0000u) << "beside it";
            }
        }
        EXPECT_EQ(s.at(27, 12), 0x00FF00u);
        EXPECT_EQ(s.at(11, 20), 0x00FF00u) << "outside";
    }

    // Made transparent after an opaque activation it builds its mask then.
    Surface s(40, 40, 0x0000FF00);
    auto shape = read(bitmap(png, 0, { 20, 20 }, 8, 8));
    shape->SetActive(true);
    shape->SetTransparent(true);
    EXPECT_EQ(shape->Flags2 & kPictureTransparent, kPictureTransparent);
    shape->Draw(&s.view);
    EXPECT_EQ(s.at(12, 12), 0x00FF00u);
    EXPECT_EQ(s.at(14, 12), 0xFF0000u);
}

TEST(ShapeDraw, PicturesFromOtherEncodersDecodeAndWriteBackWhole)
{
    struct Case { const char* name; std::vector<uint8_t> picture; uint8_t flags2; int w, h; const char* format; };
    const Case cases[] = {
        { "hand-made interlaced PNG", fixture("interlaced.png"), 0, 12, 10, "PNG" },
        { "cjpeg progressive JPEG", testsupport::jpegWithHeader(fixture("progressive.jpg"), 60, 586), kPictureJpeg, 16, 12, "JPEG" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = bitmap(c.picture, c.flags2, { 40, 40 }, c.w, c.h);
        auto shape = read(bytes);
        auto* bmp = static_cast<TVBitmap*>(shape.get());
        EXPECT_TRUE(bmp->Picture.isNull()) << "decoded only when active";
        shape->SetActive(true);
        ASSERT_EQ(bmp->Picture.size(), QSize(c.w, c.h));
        Surface s(80, 80);
        shape->Draw(&s.view);
        // Red, green, blue and white quarters, drawn at twice the size.
        const auto near = [](uint32_t got, uint32_t want) {
            for (int k = 0; k < 24; k += 8)
                if (std::abs(int((got >> k) & 0xFF) - int((want >> k) & 0xFF)) > 40)
                    return false;
            return true;
        };
        EXPECT_TRUE(near(s.at(40 - c.w + 2, 40 - c.h + 2), 0x0000FF)) << std::hex << s.at(40 - c.w + 2, 40 - c.h + 2);
        EXPECT_TRUE(near(s.at(40 + c.w - 3, 40 - c.h + 2), 0x00FF00));
        EXPECT_TRUE(near(s.at(40 - c.w + 2, 40 + c.h - 3), 0xFF0000));
        EXPECT_TRUE(near(s.at(40 + c.w - 3, 40 + c.h - 3), 0xFFFFFF));

        platform::MemoryStream out;
        shape->SaveToStream(&out);
        EXPECT_EQ(out.bytes(), bytes);
        // What is written is still a picture another reader takes.
        const size_t skip = bytes.size() - c.picture.size() + (c.flags2 & kPictureJpeg ? 64 : 0);
        QByteArray written(reinterpret_cast<const char*>(out.bytes().data() + skip), static_cast<qsizetype>(out.bytes().size() - skip));
        QBuffer buffer(&written);
        QImageReader reader(&buffer, c.format);
        EXPECT_EQ(reader.read().size(), QSize(c.w, c.h));
    }
}

TEST(ShapeDraw, PictureThatDoesNotDecodeIsDrawnAsItsFrame)
{
    struct Case { const char* name; std::vector<uint8_t> picture; uint8_t flags2; };
    const Case cases[] = {
        { "PNG", fixture("broken.png"), 0 },
        { "JPEG", testsupport::jpegWithHeader({ 0xFF, 0xD8, 1, 2, 3 }, 90, 5), kPictureJpeg },
        { "JPEG of no bytes", testsupport::jpegWithHeader({}, 90, 0), kPictureJpeg },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = bitmap(c.picture, c.flags2 | kPictureTransparent, { 20, 20 }, 10, 10);
        auto shape = read(bytes);
        shape->SetActive(true);
        EXPECT_TRUE(static_cast<TVBitmap*>(shape.get())->Picture.isNull());
        Surface s(40, 40);
        s.canvas.setBrush({ false, 0x000000FF });
        shape->Draw(&s.view);
        EXPECT_EQ(s.at(10, 10), 0x0000FFu);
        EXPECT_EQ(s.at(29, 29), 0x0000FFu);
        EXPECT_EQ(s.at(20, 20), 0x808080u);
        platform::MemoryStream out;
        shape->SaveToStream(&out);
        EXPECT_EQ(out.bytes(), bytes);
    }
}

TEST(ShapeDraw, MetafilePlaysIntoItsRectangle)
{
    testsupport::EmfWriter emf(QRect(0, 0, 40, 20));
    emf.createBrush(1, 0, 0x000000FF);
    emf.select(1);
    emf.createPen(2, 5, 0, 0);
    emf.select(2);
    emf.box(platform::emf::EMR_RECTANGLE, 0, 0, 20, 20);
    auto shape = read(ShapeWriter().base(kTagMetaPict).box({ 50, 50 }, { 90, 50 }, { 50, 30 }).bytes(emf.finish()).data());
    Surface s(100, 100);
    shape->Draw(&s.view);
    EXPECT_EQ(shape->Bounds, (TRect { 10, 30, 90, 70 }));
    EXPECT_EQ(s.at(20, 40), 0x0000FFu) << "the left half is the red rectangle";
    EXPECT_EQ(s.at(70, 40), 0x808080u);
    EXPECT_EQ(s.at(5, 40), 0x808080u);
    EXPECT_EQ(shape->HitTest(&s.view, 80, 60, 0), shape.get()) << "a picture is hit anywhere in its rectangle";
}

TEST(ShapeDraw, GroupControlDraggedFromTheCentreChangesNothing)
{
    enginetest::HandleView view;
    auto shape = read(ShapeWriter().u16(kTagGroup).vertex({ 0, 0 }, 8, 0, { { 0, 0 }, { 0, 0 } }).u16(1)
                          .bytes(box(kTagBox, { 10, 10 }, { 20, 10 }, { 10, 20 }, kRed, kRed)).data());
    auto* group = static_cast<TvGroup*>(shape.get());
    group->CreateHandles(&view, 0);
    tmpoint* centre = group->Vertex->Handle;
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre->X, 10);
    EXPECT_EQ(centre->Y, 10);

    // The centre point carries the children along.
    centre->MoveTo(false, 15, 12, centre->Z);
    const auto childCentre = [group] {
        TPoint p;
        group->GetChild(0)->Vertex->GetPos(p);
        return p;
    };
    EXPECT_EQ(childCentre(), (TPoint { 15, 12 }));

    // A control point that stands on the centre gives no turn and no scale.
    tmpoint* control = group->Vertex->Controls[0]->Handle;
    control->SetPosition(centre->X, centre->Y, control->Z);
    control->MoveTo(false, centre->X + 30, centre->Y, control->Z);
    EXPECT_EQ(childCentre(), (TPoint { 15, 12 }));
    TPoint corner;
    group->GetChild(0)->Vertex->Controls[0]->GetPos(corner);
    EXPECT_EQ(corner, (TPoint { 25, 12 }));
    group->RemoveHandles();
}

TEST(ShapeDraw, PictureMixModesCopyWithTheirRasterOperation)
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(qRgb(0x30, 0xC0, 0x5A));  // colour word 0x5AC030
    const auto png = pngOf(picture);
    const uint32_t s = 0x5AC030, d = 0x33CC66, p = 0x0F00C3, m = 0xFFFFFF;
    const uint32_t expected[11] = { s, s | d, p & s, (~s | d) & m, ~s & m, s & d, ~d & m, (p | ~s | d) & m, p, s ^ d, p ^ d };
    for (int16_t mode = 0; mode <= kMaxMixMode; ++mode) {
        Surface surface(40, 40, d);
        surface.canvas.setBrush({ false, p });
        auto shape = read(bitmap(png, 0, { 20, 20 }, 8, 8, static_cast<uint16_t>(mode)));
        shape->SetActive(true);
        shape->Draw(&surface.view);
        EXPECT_EQ(surface.at(20, 20), expected[mode % 11]) << "mix mode " << mode;
        EXPECT_EQ(surface.at(5, 5), d);
    }
}

// Every kind of shape, the mix modes of paths and pictures over stripes, and
// shading by the atmosphere, on one sheet. With ZOTA_RENDER_DIR set the
// sheet is saved there as shapes-gallery.png.
TEST(ShapeDraw, GalleryOfEveryKind)
{
    Surface s(960, 500, 0x00E8E4E0);
    for (int x = 0; x < 960; x += 16)
        s.canvas.fillRect(QRect(x, 250, 8, 250), 0x00604020);
    const auto cell = [](int col, int row) { return Vtx { 48 + col * 96, 56 + row * 110 }; };
    const auto at = [](Vtx c, int dx, int dy) { return Vtx { c.x + dx, c.y + dy }; };
    std::vector<std::unique_ptr<tvobject>> shapes;
    const auto add = [&shapes](const std::vector<uint8_t>& bytes) { shapes.push_back(read(bytes)); };

    Vtx c = cell(0, 0);
    add(ShapeWriter().base(kTagLine, (sfNoFill | sfOpen | sfSingleStroke) << 8, 0, 0xFF202020, kRed, 3).u16(4)
            .vertex(at(c, -35, 30)).vertex(at(c, -12, -30)).vertex(at(c, 12, 30)).vertex(at(c, 35, -30)).data());
    c = cell(1, 0);
    add(ShapeWriter().base(kTagLine, 0, 0, 0xFF202020, 0xFF30A0F0, 2).u16(5)
            .vertex(at(c, 0, -35)).vertex(at(c, 35, -5)).vertex(at(c, 20, 35)).vertex(at(c, -20, 35)).vertex(at(c, -35, -5)).data());
    c = cell(2, 0);
    add(ShapeWriter().base(kTagLine, (sfNoFill | sfOpen) << 8, 0, 0xFF800000, 0xFFFFFFFF, 3).u16(3)
            .vertex(at(c, -35, 20), 8, 0, { at(c, -45, 40), at(c, -25, -40) })
            .vertex(at(c, 0, 0), 8, 0, { at(c, -20, 30), at(c, 20, -30) })
            .vertex(at(c, 35, -20), 8, 0, { at(c, 25, 40), at(c, 45, -40) }).data());
    c = cell(3, 0);
    add(box(kTagBox, c, at(c, 30, 12), at(c, -10, -30), 0xFF000080, 0xFF80C0FF, 2));
    c = cell(4, 0);
    add(box(kTagEllipse, c, at(c, 38, 0), at(c, 0, -28), 0xFF004000, 0xFF40E040, 2));
    c = cell(5, 0);
    add(ShapeWriter().base(kTagEllipse, 0, 60, 0xFF004000, 0xFF40E040, 2).box(c, at(c, 38, 0), at(c, 0, -28)).data());
    c = cell(6, 0);
    add(box(kTagHalfEllipse, at(c, 0, 15), at(c, 38, 15), at(c, 0, -25), 0xFF400040, 0xFFE060E0, 2));
    c = cell(7, 0);
    add(box(kTagTriangle, at(c, 0, 20), at(c, 38, 20), at(c, 0, -35), 0xFF000000, kYellow, 2));
    c = cell(8, 0);
    add(ShapeWriter().base(kTagCustomStar, 0, 0, 0xFF000060, 0xFF2060FF, 1).box(c, at(c, 0, 38), at(c, 38, 0)).u8(40).u8(60).u8(5).u8(0).data());
    c = cell(9, 0);
    add(ShapeWriter().base(kTagCustomStar, 0, 0, 0xFF000060, 0xFF2060FF, 1).box(c, at(c, 0, 38), at(c, 38, 0)).u8(30).u8(60).u8(6).u8(12).data());

    c = cell(0, 1);
    add(ShapeWriter().base(kTagCustomStar, 0, 0, 0xFF006060, 0xFF60FFFF, 1).box(c, at(c, 0, 38), at(c, 38, 0)).u8(20).u8(40).u8(7).u8(0).data());
    c = cell(1, 1);
    add(ShapeWriter().base(kTagRoundStar, 0, 0, 0xFF603000, 0xFF40A0FF, 1).box(c, at(c, 0, 38), at(c, 30, 0)).u8(50).u8(60).u8(6).u8(50).data());
    c = cell(2, 1);
    add(ShapeWriter().base(kTagScrew, 0, 0, 0xFF303030, 0xFFC0C0C0, 1).box(c, at(c, 0, 38), at(c, 38, 0)).u8(30).u8(60).u8(9).u8(70).data());
    c = cell(3, 1);
    add(ShapeWriter().base(kTagText, sfSingleStroke << 8, 1, 0xFF000000, 0xFF0000C0, 1).box(at(c, 0, 12), at(c, 40, 12), at(c, 0, -18)).text("Zota").text("Arial").data());
    c = cell(4, 1);
    add(ShapeWriter().base(kTagText, sfNoOutline << 8, 2, 0xFF000000, 0xFF008000, 0).box(at(c, 0, 12), at(c, 30, -8), at(c, -8, -24)).text("tilt").text("Times New Roman").data());
    c = cell(5, 1);
    {
        testsupport::EmfWriter emf(QRect(0, 0, 80, 60));
        emf.createBrush(1, 0, 0x0000C0F0);
        emf.select(1);
        emf.box(platform::emf::EMR_ELLIPSE, 5, 5, 75, 55);
        emf.createBrush(2, 0, 0x00800000);
        emf.select(2);
        emf.box(platform::emf::EMR_RECTANGLE, 30, 20, 50, 40);
        add(ShapeWriter().base(kTagMetaPict).box(c, at(c, 40, 0), at(c, 0, 30)).bytes(emf.finish()).data());
    }
    QImage picture(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            picture.setPixel(x, y, (x / 4 + y / 4) % 2 ? qRgb(x * 16, 80, 255 - y * 16) : qRgb(255, 0, 255));
    c = cell(6, 1);
    add(bitmap(fixture("interlaced.png"), 0, c, 36, 30));
    c = cell(7, 1);
    add(bitmap(testsupport::jpegWithHeader(fixture("progressive.jpg"), 60, 586), kPictureJpeg, c, 36, 27));
    c = cell(8, 1);
    add(bitmap(pngOf(picture), kPictureTransparent, c, 36, 36));
    c = cell(9, 1);
    add(ShapeWriter().u16(kTagGroup).vertex(c).u16(2)
            .bytes(box(kTagEllipse, at(c, -10, 0), at(c, 20, 0), at(c, -10, -20), 0xFF000000, kRed, 1))
            .bytes(box(kTagBox, at(c, 10, 10), at(c, 30, 10), at(c, 10, -10), 0xFF000000, kGreen, 1)).data());

    // Path mix modes over the stripes, then picture mix modes.
    for (int mode = 0; mode <= kMaxMixMode; ++mode) {
        c = { 40 + mode * 80, 290 };
        add(ShapeWriter().base(kTagBox, static_cast<uint16_t>(mode), 0, 0xFF000000, 0xFF3080F0, 1).box(c, at(c, 30, 0), at(c, 0, -30)).data());
        c = { 40 + mode * 80, 370 };
        add(bitmap(pngOf(picture), 0, c, 30, 30, static_cast<uint16_t>(mode)));
    }
    for (auto& shape : shapes) {
        shape->SetActive(true);
        shape->Draw(&s.view);
    }

    // The same ellipse without and with fog, and dotted.
    TAtmospherePart fog;
    fog.AtmColor = 0x00FFE0C0;
    fog.AtmMode = 64;
    fog.AtmAmount = 30;
    for (int i = 0; i < 3; ++i) {
        c = { 80 + i * 100, 455 };
        const uint16_t flags = i == 2 ? (sfSingleStroke | sfNoFill) << 8 : 0;
        auto e = read(box(kTagEllipse, c, at(c, 40, 0), at(c, 0, -30), 0xFF000080, 0xFF0000FF, i == 2 ? 1 : 3, flags));
        if (i == 1)
            s.view.SetAtmosphere(fog);
        if (i == 2)
            e->SetDotted(true);
        e->Draw(&s.view);
        s.view.SetAtmosphere(TAtmospherePart {});
    }
    s.canvas.setBrush({ false, 0x00000000 });
    auto frame = read(bitmap(fixture("broken.png"), 0, { 400, 455 }, 30, 30));
    frame->Draw(&s.view);

    if (const char* dir = std::getenv("ZOTA_RENDER_DIR"))
        s.image.save(QString::fromLocal8Bit(dir) + "/shapes-gallery.png");

    EXPECT_EQ(s.at(cell(4, 0).x, cell(4, 0).y), 0x40E040u) << "ellipse";
    EXPECT_EQ(s.at(cell(8, 1).x - 35, cell(8, 1).y - 35), 0xE8E4E0u) << "transparent corner";
    EXPECT_EQ(s.at(80, 455), 0x0000FFu);
    EXPECT_EQ(s.at(180, 455), ShadeColor(0xFF0000FF, fog, s.view.DepthDistance()) & 0xFFFFFF);
}

TEST(ShapeDraw, MirroringMovesTheVerticesThroughTheirEditPoints)
{
    enginetest::HandleView view;
    struct Case { int16_t tag; bool horizontal; TPoint c, a, b; };
    const Case cases[] = {
        { kTagBox, true, { 10, 0 }, { 0, 0 }, { 10, 10 } },
        { kTagBox, false, { 0, 10 }, { 10, 10 }, { 0, 0 } },
        { kTagEllipse, true, { 10, 0 }, { 0, 0 }, { 10, 10 } },
    };
    for (const auto& c : cases) {
        auto shape = read(box(c.tag, { 0, 0 }, { 10, 0 }, { 0, 10 }, kRed, kRed));
        shape->MirrorX(5);  // without edit points nothing changes
        TPoint p;
        shape->Vertex->GetPos(p);
        EXPECT_EQ(p, (TPoint { 0, 0 }));
        shape->CreateHandles(&view, 0);
        EXPECT_EQ(shape->HandlesShown, 1);
        EXPECT_EQ(view.list.ShapeHandleA, shape->Vertex->Handle);
        EXPECT_EQ(view.list.ShapeHandleB, shape->Vertex->Controls[0]->Handle);
        if (c.horizontal)
            shape->MirrorX(5);
        else
            shape->MirrorY(5);
        const auto pos = [](tvPoint* v) {
            TPoint q;
            v->GetPos(q);
            return q;
        };
        EXPECT_EQ(pos(shape->Vertex.get()), c.c) << c.tag;
        EXPECT_EQ(pos(shape->Vertex->Controls[0].get()), c.a) << c.tag;
        EXPECT_EQ(pos(shape->Vertex->Controls[1].get()), c.b) << c.tag;
        shape->RemoveHandles();
        EXPECT_EQ(shape->HandlesShown, 0);
        EXPECT_EQ(view.list.Count(), 0);
    }
}

TEST(ShapeDraw, PictureEditPointsKeepThePictureUpright)
{
    enginetest::HandleView view;
    auto shape = read(bitmap(fixture("interlaced.png"), 0, { 0, 0 }, 12, 10));
    shape->CreateHandles(&view, 0);
    tmpoint* centre = shape->Vertex->Handle;
    centre->MoveTo(false, 30, 20, centre->Z);
    tmpoint* a = shape->Vertex->Controls[0]->Handle;
    tmpoint* b = shape->Vertex->Controls[1]->Handle;
    EXPECT_EQ(a->MinY, 20);
    EXPECT_EQ(a->MaxY, 20);
    EXPECT_EQ(b->MinX, 30);
    EXPECT_EQ(b->MaxX, 30);
    // A stays on the horizontal through the centre however it is dragged.
    a->MoveTo(false, 70, 55, a->Z);
    EXPECT_EQ(a->Y, 20);
    shape->RemoveHandles();
}

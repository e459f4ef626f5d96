#include "editor/QjControl.h"

#include "engine/controls/pothorizPn.h"
#include "engine/core/files/ReadFailure.h"
#include "engine/core/geometry/VectCnst.h"
#include "platform/stream/Endian.h"
#include "platform/stream/Stream.h"

#include <QPaintEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A picture whose every pixel differs, odd widths so that rows are padded.
QImage picture(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((seed + 40 * x) & 0xFF, (seed * 3 + 50 * y) & 0xFF, (seed + x * y * 7) & 0xFF));
    return image;
}

TQjFilter filterOf(int32_t base, bool enabled)
{
    TQjFilter f;
    for (int i = 0; i <= 8; ++i)
        f.SetIntParam(i, base + i);
    f.SetColorParam(1, 0x00102030u + static_cast<uint32_t>(base));
    f.SetEnabledParam(0, enabled);
    return f;
}

// Every value of a designer set, each one different.
void fill(TQjButtonDesigner& d, int32_t base)
{
    for (int i = 1; i <= 4; ++i) {
        d.SetIntValue(i, base + i);
        d.SetTextColor(i, 0x00A00000u + static_cast<uint32_t>(base * 16 + i));
    }
    d.SetAlignment(TAlignment::taCenter);
    d.SetByteOption(1, static_cast<uint8_t>(base + 7));
    d.SetFilterApply(QjFilterBit(FltShape) | QjFilterBit(FltImage));
    for (int i = 0; i < 4; ++i)
        d.SetFilter(i, filterOf(base * 100 + i * 10, false));
    d.SetBitmap(1, picture(3, 2, base));
    d.SetBitmap(2, picture(5, 4, base + 1));
}

std::vector<uint8_t> recordOf(const TQjDesigner& d)
{
    platform::MemoryStream out;
    d.SaveToStream(&out);
    return out.bytes();
}

int32_t i32At(const std::vector<uint8_t>& bytes, size_t offset) { return platform::getI32(bytes.data() + offset); }

// A control that notes what its designer said had changed when it painted.
class Watcher : public QWidget {
public:
    Watcher(QWidget* parent, const TQjDesigner*& designer)
        : QWidget(parent)
        , m_designer(designer)
    {
    }
    std::vector<int32_t> seen;

protected:
    void paintEvent(QPaintEvent*) override { seen.push_back(m_designer ? m_designer->ChangeKind() : -1); }

private:
    const TQjDesigner*& m_designer;
};

}

TEST(QjFilter, IndexedSettersStoreTheirFieldBeforeTheyNotify)
{
    TQjFilter f;
    std::vector<std::string> seen;
    f.OnChange = [&](TQjFilter* sender) {
        const TQjFilterParams& p = sender->Params();
        seen.push_back(std::to_string(p.Alpha) + " " + std::to_string(p.Blur) + " " + std::to_string(p.Relief) + " "
            + std::to_string(p.Colorize) + " " + std::to_string(p.Contrast) + " " + std::to_string(p.Light) + " "
            + std::to_string(p.OffsetX) + " " + std::to_string(p.OffsetY) + " " + std::to_string(p.ReliefDir) + " "
            + std::to_string(p.Color) + " " + std::to_string(p.Enabled));
    };
    for (int i = 0; i <= 8; ++i)
        f.SetIntParam(i, i + 1);
    f.SetIntParam(9, 99);  // no such parameter
    f.SetColorParam(1, 77);
    f.SetColorParam(0, 66);
    f.SetEnabledParam(0, true);
    const std::vector<std::string> expected = {
        "1 0 0 0 0 0 0 0 0 0 0",
        "1 2 0 0 0 0 0 0 0 0 0",
        "1 2 3 0 0 0 0 0 0 0 0",
        "1 2 3 4 0 0 0 0 0 0 0",
        "1 2 3 4 5 0 0 0 0 0 0",
        "1 2 3 4 5 6 0 0 0 0 0",
        "1 2 3 4 5 6 7 0 0 0 0",
        "1 2 3 4 5 6 7 8 0 0 0",
        "1 2 3 4 5 6 7 8 9 0 0",
        "1 2 3 4 5 6 7 8 9 77 0",
        "1 2 3 4 5 6 7 8 9 77 1",
    };
    EXPECT_EQ(seen, expected);
}

TEST(QjFilter, AssignFilterKeepsEnabled)
{
    const TQjFilter source = filterOf(40, false);
    for (const bool enabled : { true, false }) {
        TQjFilter target = filterOf(0, enabled);
        int changes = 0;
        target.OnChange = [&](TQjFilter*) { ++changes; };
        target.AssignFilter(source);
        TQjFilterParams expected = source.Params();
        expected.Enabled = enabled;
        EXPECT_EQ(target.Params(), expected);
        EXPECT_EQ(changes, 1);
    }

    // Through the designer's filter setter as well.
    TQjButtonDesigner designer(nullptr);
    TQjFilter on;
    on.SetEnabledParam(0, true);
    designer.SetFilter(2, on);  // FilterDown := on's numbers; its Enabled stays
    designer.SetFilter(2, filterOf(7, true));
    EXPECT_FALSE(designer.FilterDown().Enabled());
    EXPECT_EQ(designer.FilterDown().ReliefDir(), 15);
    EXPECT_EQ(designer.Filter().Alpha(), 0);
}

TEST(QjDesigner, ChangesRefreshTheOwnersControlsWithWhatChanged)
{
    const TQjDesigner* current = nullptr;
    QWidget form;
    form.resize(200, 100);
    auto* a = new Watcher(&form, current);
    auto* inner = new QWidget(&form);
    auto* nested = new Watcher(inner, current);
    a->setGeometry(0, 0, 50, 50);
    inner->setGeometry(60, 0, 50, 50);
    nested->setGeometry(0, 0, 20, 20);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    TQjButtonDesigner designer(&form);
    current = &designer;
    a->seen.clear();

    engine::TImageList images;
    designer.SetByteOption(1, 3);
    designer.SetTextColor(3, 0xFF);
    designer.SetImages(1, &images);
    designer.SetBitmap(2, picture(2, 2, 1));
    designer.SetIntValue(2, 5);
    designer.SetFilter(1, filterOf(1, true));
    designer.SetAlignment(TAlignment::taRightJustify);
    const std::vector<int32_t> expected = { 1, 2, 90, 100, 0, 0, 0 };
    EXPECT_EQ(a->seen, expected);
    EXPECT_EQ(designer.ChangeKind(), 0);
    EXPECT_EQ(designer.Images(), &images);

    // An owner that is not a form refreshes nothing.
    TQjButtonDesigner inside(inner);
    current = &inside;
    nested->seen.clear();
    inside.SetTextColor(1, 1);
    EXPECT_TRUE(nested->seen.empty());
    EXPECT_EQ(inside.ChangeKind(), 0);
}

TEST(QjDesignerRecord, FieldsSitWhereTheRecordPutsThem)
{
    TQjButtonDesigner d(nullptr);
    fill(d, 2);
    d.SetAlignment(TAlignment::taRightJustify);
    TQjFilter disabled = filterOf(900, false);
    d.SetFilter(3, disabled);
    const std::vector<uint8_t> bytes = recordOf(d);

    EXPECT_EQ(i32At(bytes, 0), 3);  // GlyphX
    EXPECT_EQ(i32At(bytes, 12), 6); // TextY
    EXPECT_EQ(bytes[16], 1);        // right
    EXPECT_EQ(bytes[17] | bytes[18] | bytes[19], 0);
    EXPECT_EQ(static_cast<uint32_t>(i32At(bytes, 24)), d.TextColorUp());
    EXPECT_EQ(static_cast<uint32_t>(i32At(bytes, 32)), d.TextColorDisabled());
    EXPECT_EQ(bytes[36], 9);        // ByteOption
    EXPECT_EQ(bytes[37], 0x0A);     // FilterApply: shape and image
    EXPECT_EQ(bytes[40], 0x0A);
    // Filter, then FilterDown, FilterUp and FilterDis; ReliefDir is the
    // fourth value, Color the eighth.
    EXPECT_EQ(i32At(bytes, 44), 200);
    EXPECT_EQ(i32At(bytes, 44 + 12), 208);
    EXPECT_EQ(static_cast<uint32_t>(i32At(bytes, 44 + 28)), 0x00102030u + 200);
    EXPECT_EQ(i32At(bytes, 44 + 36), 207); // OffsetY
    EXPECT_EQ(i32At(bytes, 88), 220);      // FilterDown
    EXPECT_EQ(i32At(bytes, 132), 210);     // FilterUp
    EXPECT_EQ(i32At(bytes, 176), 900);     // FilterDis
    EXPECT_EQ(bytes[176 + 40], 0);         // its Enabled stayed off
    // The two pictures: 3 x 2 (rows of 12 bytes) and 5 x 4 (rows of 16).
    ASSERT_EQ(bytes.size(), 220u + (54 + 24) + (54 + 64));
    EXPECT_EQ(bytes[220], 'B');
    EXPECT_EQ(bytes[221], 'M');
    EXPECT_EQ(i32At(bytes, 222), 78);
    EXPECT_EQ(bytes[298], 'B');
    EXPECT_EQ(i32At(bytes, 298 + 2), 118);
}

TEST(QjDesignerRecord, WrittenAndReadBackByteForByte)
{
    TQjButtonDesigner original(nullptr);
    fill(original, 3);
    const std::vector<uint8_t> bytes = recordOf(original);

    TQjButtonDesigner copy(nullptr);
    platform::MemoryStream in(bytes);
    copy.LoadFromStream(&in);
    EXPECT_EQ(in.Position(), static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(recordOf(copy), bytes);
    EXPECT_EQ(copy.GlyphY(), original.GlyphY());
    EXPECT_EQ(copy.Alignment(), TAlignment::taCenter);
    EXPECT_EQ(copy.FilterUp().Params(), original.FilterUp().Params());
    EXPECT_EQ(copy.AlphaMask(), original.AlphaMask());
    EXPECT_EQ(copy.Image(), original.Image());
    EXPECT_EQ(copy.Image().size(), QSize(5, 4));
}

TEST(QjDesignerRecord, EmptyPicturesKeepTheirPlaces)
{
    struct Case {
        const char* name;
        QImage alphaMask, image;
    };
    const Case cases[] = {
        { "both empty", QImage(), QImage() },
        { "no mask", QImage(), picture(3, 3, 9) },
        { "no image", picture(1, 1, 4), QImage() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQjButtonDesigner d(nullptr);
        d.SetBitmap(1, c.alphaMask);
        d.SetBitmap(2, c.image);
        const std::vector<uint8_t> bytes = recordOf(d);
        TQjButtonDesigner copy(nullptr);
        fill(copy, 1);
        platform::MemoryStream in(bytes);
        copy.LoadFromStream(&in);
        EXPECT_EQ(copy.AlphaMask().isNull(), c.alphaMask.isNull());
        EXPECT_EQ(copy.Image(), c.image.isNull() ? QImage() : c.image);
        EXPECT_EQ(recordOf(copy), bytes);
    }
}

TEST(QjDesignerRecord, RecordsFollowOneAnotherInAStream)
{
    TQjButtonDesigner first(nullptr);
    TQjButtonDesigner second(nullptr);
    fill(first, 1);
    fill(second, 5);
    platform::MemoryStream stream;
    first.SaveToStream(&stream);
    second.SaveToStream(&stream);
    stream.SetPosition(0);

    TQjButtonDesigner a(nullptr);
    TQjButtonDesigner b(nullptr);
    a.LoadFromStream(&stream);
    b.LoadFromStream(&stream);
    EXPECT_EQ(recordOf(a), recordOf(first));
    EXPECT_EQ(recordOf(b), recordOf(second));
}

TEST(QjDesignerRecord, ReadsTheSecondFilterApplyAndIgnoresReservedBytes)
{
    TQjButtonDesigner d(nullptr);
    fill(d, 4);
    std::vector<uint8_t> bytes = recordOf(d);
    const std::vector<uint8_t> canonical = bytes;
    bytes[37] = 0x0F;  // the first copy does not count
    bytes[40] = 0x05;
    for (size_t at : { 17, 18, 19, 38, 39, 41, 42, 43, 44 + 41, 176 + 43 })
        bytes[at] = 0xEE;
    platform::MemoryStream in(bytes);
    TQjButtonDesigner copy(nullptr);
    copy.LoadFromStream(&in);
    EXPECT_EQ(copy.FilterApply(), QjFilterBit(FltBkg) | QjFilterBit(FltCaption));
    std::vector<uint8_t> expected = canonical;
    expected[37] = expected[40] = 0x05;
    EXPECT_EQ(recordOf(copy), expected);
}

TEST(QjDesignerRecord, EveryCutRecordFailsAndChangesNothing)
{
    TQjButtonDesigner source(nullptr);
    fill(source, 6);
    const std::vector<uint8_t> bytes = recordOf(source);

    TQjButtonDesigner target(nullptr);
    fill(target, 2);
    const std::vector<uint8_t> before = recordOf(target);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        platform::MemoryStream in(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_THROW(target.LoadFromStream(&in), engine::ReadFailure) << "cut at " << cut;
        ASSERT_EQ(recordOf(target), before) << "cut at " << cut;
    }
}

TEST(QjDesignerRecord, LyingPicturesFailAndChangeNothing)
{
    TQjButtonDesigner source(nullptr);
    fill(source, 6);
    const std::vector<uint8_t> good = recordOf(source);
    const size_t mask = 220;         // the 3 x 2 mask's file header
    const size_t info = mask + 14;   // its info header
    const size_t image = mask + 78;  // the image's file header

    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
        bool word;  // 16 bits, else 32
    };
    const Case cases[] = {
        { "not a bitmap", mask, 0x4D43, true },
        { "length beyond the record", mask + 2, 0x7FFFFFF0, false },
        { "length past the end by one", image + 2, 119, false },
        { "length shorter than its headers", mask + 2, 53, false },
        { "pixels before the headers end", mask + 10, 40, false },
        { "pixels after its end", mask + 10, 79, false },
        { "info header too small", info, 12, false },
        { "info header beyond the pixels' start", info, 41, false },
        { "more rows than it holds", info + 8, 3, false },
        { "wider than it holds", info + 4, 0x10000, false },
        { "no such pixel size", info + 14, 7, true },
        { "compressed", info + 16, 1, false },
        { "image rows missing", image + 14 + 8, 5, false },
    };
    TQjButtonDesigner target(nullptr);
    fill(target, 1);
    const std::vector<uint8_t> before = recordOf(target);
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        if (c.word)
            platform::putU16(bytes.data() + c.at, static_cast<uint16_t>(c.value));
        else
            platform::putU32(bytes.data() + c.at, c.value);
        platform::MemoryStream in(bytes);
        EXPECT_THROW(target.LoadFromStream(&in), engine::ReadFailure) << c.name;
        EXPECT_EQ(recordOf(target), before) << c.name;
    }
}

TEST(QjDesignerRecord, FilterRecordAlone)
{
    TQjFilter f = filterOf(31, true);
    platform::MemoryStream out;
    f.SaveToStream(&out);
    ASSERT_EQ(out.Size(), 44);
    EXPECT_EQ(out.bytes()[40], 1);

    TQjFilter g;
    int changes = 0;
    g.OnChange = [&](TQjFilter*) { ++changes; };
    out.SetPosition(0);
    g.LoadFromStream(&out);
    EXPECT_EQ(g.Params(), f.Params());
    EXPECT_EQ(changes, 0);

    platform::MemoryStream cut(std::vector<uint8_t>(out.bytes().begin(), out.bytes().begin() + 43));
    TQjFilter h;
    EXPECT_THROW(h.LoadFromStream(&cut), engine::ReadFailure);
    EXPECT_EQ(h.Params(), TQjFilterParams {});
}

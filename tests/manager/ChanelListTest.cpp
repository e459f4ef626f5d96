#include "manager/zotacontrols.h"

#include "platform/canvas/Canvas.h"
#include "platform/stream/Stream.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>

using manager::SplitEntry;
using manager::tChanelList;
using manager::tZoBt;
using manager::TRect;

TEST(SplitEntry, PathBeforeTheFirstBarCaptionAfterIt)
{
    struct Case {
        const char* line;
        const char* path;
        const char* caption;
    };
    const Case cases[] = {
        { "best.zpl|The best", "best.zpl", "The best" },
        { "c:\\a.zot", "c:\\a.zot", "c:\\a.zot" },
        { "a|b|c", "a", "b|c" },
        { "|caption", "", "caption" },
        { "", "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string path = "x";
        std::string caption = "x";
        SplitEntry(c.line, path, caption);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(caption, c.caption);
    }
}

namespace {

// A list drawn once on a 1.4 : 1 picture, so that its buttons and rows have
// their places; clicks go to the middle of a button or row.
class Overlay : public ::testing::Test {
protected:
    Overlay()
        : image(420, 300, QImage::Format_RGB32)
    {
        image.fill(Qt::gray);
        list.Visible = true;
        list.Lines = { "a.zot|Alpha", "b.zot", "c.zpl|Charlie", "d.zot|Delta" };
        list.OnCommand = [this](tChanelList* sender, int32_t cmd) {
            EXPECT_EQ(sender, &list);
            reports.push_back(cmd);
        };
        draw();
    }
    void draw()
    {
        platform::Canvas canvas(&image);
        list.Draw(canvas, { 0, 0, 420, 300 });
    }
    QPoint middle(const TRect& r) const { return { (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 }; }
    QPoint button(int32_t cmd) const { return middle(list.FindButton(cmd)->PixelRect()); }
    void click(QPoint at, int32_t down = -1)
    {
        std::string path;
        if (down != 0)
            list.Click(at.x(), at.y(), 1, path);
        if (down != 1)
            list.Click(at.x(), at.y(), 0, path);
        lastPath = path;
    }
    bool checked(int32_t cmd) const { return list.FindButton(cmd)->Checked; }

    QImage image;
    tChanelList list;
    std::vector<int32_t> reports;
    std::string lastPath;
};

}

TEST_F(Overlay, ButtonsGiveTheirCommands)
{
    // Each case starts from a fresh list state: scrolled to Top, "Off" and
    // "Quality" checked, nothing selected.
    struct Case {
        const char* name;
        int32_t top;
        std::vector<std::pair<int32_t, int32_t>> clicks;  // command, Down (-1 a whole click)
        int32_t topAfter;
        std::vector<int32_t> reports;
        std::vector<int32_t> checkedAfter;  // of 21, 22, 23, 11
    };
    const Case cases[] = {
        { "up at the top", 0, { { 1, -1 } }, 0, {}, { 1, 0, 1, 0 } },
        { "up", 2, { { 1, -1 } }, 1, {}, { 1, 0, 1, 0 } },
        { "down stops at Count - 2", 1, { { 2, -1 }, { 2, -1 }, { 2, -1 } }, 2, {}, { 1, 0, 1, 0 } },
        { "Fast", 0, { { 22, -1 } }, 0, { 22 }, { 0, 1, 0, 0 } },
        { "Fast pressed only", 0, { { 22, 1 } }, 0, {}, { 0, 1, 0, 0 } },
        { "SOUND", 0, { { 11, -1 } }, 0, { 11 }, { 1, 0, 1, 1 } },
        { "SOUND twice", 0, { { 11, -1 }, { 11, -1 } }, 0, { 11, 11 }, { 1, 0, 1, 0 } },
        { "SEARCH, DELETE, GO, back", 0, { { 30, -1 }, { 39, -1 }, { 31, -1 }, { 13, -1 } }, 0, { 30, 39, 31, 13 }, { 1, 0, 1, 0 } },
        { "OK", 0, { { 99, -1 } }, 0, { 99 }, { 1, 0, 1, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.TopIndex = c.top;
        list.FindButton(21)->Checked = true;
        list.FindButton(22)->Checked = false;
        list.FindButton(23)->Checked = true;
        list.FindButton(11)->Checked = false;
        list.SoundOn = false;
        list.Visible = true;
        reports.clear();
        for (const auto& [cmd, down] : c.clicks)
            click(button(cmd), down);
        EXPECT_EQ(list.TopIndex, c.topAfter);
        EXPECT_EQ(reports, c.reports);
        EXPECT_EQ((std::vector<int32_t> { checked(21), checked(22), checked(23), checked(11) }), c.checkedAfter);
        EXPECT_EQ(list.SoundOn, checked(11)) << "SoundOn follows its box";
        EXPECT_EQ(list.Visible, c.reports != std::vector<int32_t> { 99 }) << "OK hides the overlay";
    }
    EXPECT_EQ(list.AntiAliasChoice, 1) << "the last smoothing chosen was Fast";
    EXPECT_EQ(list.ItemIndex, -1) << "a button leaves the selection";
}

TEST_F(Overlay, APressedButtonIsRedAndTheReleaseTogglesIt)
{
    tZoBt& sound = *list.FindButton(11);
    const QPoint at = button(11);
    const TRect r = sound.PixelRect();
    const auto redPixels = [&] {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                n += image.pixel(x, y) == qRgb(255, 0, 0);
        return n;
    };
    draw();
    EXPECT_EQ(redPixels(), 0);
    click(at, 1);
    EXPECT_EQ(sound.Pressed, 1);
    EXPECT_FALSE(sound.Checked);
    image.fill(Qt::gray);
    draw();
    EXPECT_GT(redPixels(), 20) << "drawn red while pressed";
    click(at, 0);
    EXPECT_TRUE(sound.Checked);
    EXPECT_TRUE(list.SoundOn);
    EXPECT_EQ(reports, std::vector<int32_t> { 11 });

    // A move off the button with the mouse held lets it go.
    std::string path;
    list.Click(0, 0, 2, path);
    EXPECT_EQ(sound.Pressed, 0);
}

TEST_F(Overlay, RowsSelectAndAClickOutsideClearsTheSelection)
{
    const TRect first = list.RowRect(0);
    EXPECT_EQ(first.Left, list.ListRect.Left);
    EXPECT_EQ(first.Top, list.ListRect.Top);
    EXPECT_EQ(first.Bottom - first.Top, list.RowHeight);
    EXPECT_EQ(list.RowHeight, 2 * (300 / 20));

    click(middle(list.RowRect(1)));
    EXPECT_EQ(list.ItemIndex, 1);
    EXPECT_EQ(lastPath, "b.zot") << "a line without | is its own path";
    click(middle(list.RowRect(2)));
    EXPECT_EQ(lastPath, "c.zpl");
    std::string caption;
    list.GetCaption(2, caption);
    EXPECT_EQ(caption, "Charlie");

    // Inside the overlay but on neither a button nor a row.
    const TRect below = list.RowRect(3);
    click({ below.Left + 5, below.Bottom + 5 });
    EXPECT_EQ(list.ItemIndex, -1);
    EXPECT_EQ(lastPath, "");
    EXPECT_TRUE(reports.empty());

    // Scrolled, the first row shown is TopIndex's.
    list.TopIndex = 2;
    EXPECT_EQ(list.RowRect(1), TRect {});
    EXPECT_EQ(list.RowRect(2), first);
    EXPECT_EQ(list.RowRect(4), TRect {}) << "past the last line";
}

TEST_F(Overlay, TheAreaIsDarkenedWithTheHatchAndNothingIsDrawnWhenHidden)
{
    image.fill(Qt::white);
    draw();
    // The area fills the picture (420 : 300 is 1.4 : 1); its rounded corners
    // stay as they were.
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
    const QPoint inside(list.ListRect.Right + 4, list.ListRect.Top + 4);
    const bool evenBlack = image.pixel(inside) == qRgb(0, 0, 0);
    EXPECT_NE(evenBlack, image.pixel(inside + QPoint(1, 0)) == qRgb(0, 0, 0)) << "every second pixel turns black";
    EXPECT_EQ(evenBlack, (inside.x() + inside.y()) % 2 == 0);

    list.Visible = false;
    QImage before(420, 300, QImage::Format_RGB32);
    before.fill(Qt::white);
    image = before;
    draw();
    EXPECT_EQ(image, before);
    // A tall rectangle gets a 1.4 : 1 area in its middle.
    list.Visible = true;
    image = QImage(200, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::Canvas canvas(&image);
    list.Draw(canvas, { 0, 0, 200, 400 });
    EXPECT_EQ(list.ListRect.Top, 128 + 14) << "area 200 x 143 from y 128; the list 10 % down";
}

TEST(ChanelListFile, DeleteSavesALocalPlayListOnlyAndLoadReadsItBack)
{
    testsupport::TempDir dir;
    const std::filesystem::path file = dir.file("best.zpl");
    platform::writeFileAtomically(file, { 'a', '|', 'A', '\r', '\n', 'b', '\r', '\n', 'c', '|', 'C', '\r', '\n' });
    tChanelList list;
    list.FileName = file.string();
    list.LoadList();
    ASSERT_EQ(list.Lines, (std::vector<std::string> { "a|A", "b", "c|C" }));

    list.ItemIndex = 1;
    list.DeleteSelected();
    const std::vector<uint8_t> saved = platform::readWholeFile(file);
    EXPECT_EQ(std::string(saved.begin(), saved.end()), "a|A\r\nc|C\r\n");
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u) << "no temporary file is left";

    // Nothing selected: nothing deleted; a web list is never written.
    list.ItemIndex = -1;
    list.DeleteSelected();
    EXPECT_EQ(list.Count(), 2);
    list.FileName = "HTTP://host/best.zpl";
    list.ItemIndex = 0;
    list.DeleteSelected();
    EXPECT_EQ(list.Lines, std::vector<std::string> { "c|C" });
    EXPECT_EQ(platform::readWholeFile(file).size(), saved.size());

    // A missing file leaves the list as it is.
    list.FileName = dir.file("gone.zpl").string();
    list.LoadList();
    EXPECT_EQ(list.Lines, std::vector<std::string> { "c|C" });
}

#include "engine/controls/FramePointer.h"
#include "engine/controls/ColorPanel.h"
#include "engine/controls/TimeEdit.h"
#include "engine/core/files/ReadFailure.h"
#include "engine/core/geometry/VectCnst.h"
#include "platform/codepage/Cp1250.h"
#include "tests/support/EventFile.h"
#include "tests/support/Pictures.h"
#include "tests/support/TempDir.h"

#include <QListView>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using Lines = std::vector<std::string>;

namespace {

// A track whose slides are given frame by frame; remembers where it was set.
struct FakeTrack : TFrameTrack {
    std::vector<TFrameMarks> slides;
    std::vector<int32_t> setTo;

    int32_t GetSlideCount() const override { return static_cast<int32_t>(slides.size()); }
    bool GetFrameMarks(int32_t index, TFrameMarks& marks) const override
    {
        if (index < 0 || index >= GetSlideCount())
            return false;
        marks = slides[static_cast<size_t>(index)];
        return true;
    }
    void SetFrame(int32_t frame) override { setTo.push_back(frame); }
};

// A time line as a form sets it up, counting what it reports.
struct Line {
    TFramePtr fp;
    int changes = 0;
    std::vector<int32_t> moves;
    std::vector<std::pair<int32_t, int32_t>> clips;
    int selects = 0;
    int downs = 0;
    struct Play { int32_t bt, pos, start, stop; bool play; };
    std::vector<Play> plays;

    explicit Line(int32_t frames = 100)
    {
        fp.SetFrameCount(frames);
        fp.OnChange = [this](QObject*) { ++changes; };
        fp.OnChangePos = [this](TFramePtr*, int32_t pos) { moves.push_back(pos); };
        fp.OnClip = [this](TFramePtr*, int32_t a, int32_t b) { clips.emplace_back(a, b); };
        fp.OnSelect = [this](QObject* sender) {
            EXPECT_EQ(sender, fp.Frames);
            ++selects;
        };
        fp.FrmOndown = [this](QObject*) { ++downs; };
        fp.OnPlay = [this](TFramePtr*, int32_t bt, int32_t pos, int32_t start, int32_t stop, bool play) {
            plays.push_back({ bt, pos, start, stop, play });
        };
    }

    void show()
    {
        fp.resize(420, 70);
        fp.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fp));
    }

    Lines items() const
    {
        Lines out;
        for (int32_t i = 0; i < fp.FrameCount(); ++i)
            out.push_back(fp.GetFrameEvent(i));
        return out;
    }

    QPoint itemCentre(int32_t i) const { return fp.Frames->visualRect(fp.Frames->model()->index(i, 0)).center(); }
};

platform::MemoryStream blockOf(const std::vector<uint8_t>& text)
{
    platform::ByteWriter w;
    w.u32(static_cast<uint32_t>(text.size()));
    w.bytes(text.data(), text.size());
    return platform::MemoryStream(w.data());
}

std::vector<uint8_t> bytesOf(const std::string& s) { return { s.begin(), s.end() }; }

}

TEST(EventText, LineEndings)
{
    using namespace std::string_literals;
    struct Case { std::string text; Lines lines; };
    const Case cases[] = {
        { "", {} },
        { "#A", { "#A" } },
        { "#A\r\n*\r\n", { "#A", "*" } },
        { "#A\r\n*", { "#A", "*" } },
        { "#A\r*\r", { "#A", "*" } },
        { "#A\n*\n", { "#A", "*" } },
        { "#A\r\n\r\nWx.wav", { "#A", "", "Wx.wav" } },
        { "#A\r\r\n*", { "#A", "", "*" } },
        { "#A\n\r*", { "#A", "", "*" } },
        { "\r\n", { "" } },
        { "\n\n", { "", "" } },
        { "#a\0b\r\n*"s, { "#a\0b"s, "*" } },          // a zero byte is kept
        { "#\x8A\xE8\x9E\xFD\r\n", { "#\x8A\xE8\x9E\xFD" } },  // Central European letters stay bytes
        { "%  trailing  \r\n", { "%  trailing  " } },
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = bytesOf(c.text);
        EXPECT_EQ(EventLines(bytes.data(), bytes.size()), c.lines) << testing::PrintToString(c.text);

        Line file;
        testsupport::TempDir dir;
        platform::writeFileAtomically(dir.file("Aux_Track.ZOB"), bytes);
        file.fp.LoadEventsFromFile(dir.file("Aux_Track.ZOB"));
        EXPECT_EQ(file.items(), c.lines) << "file " << testing::PrintToString(c.text);

        Line tape;
        platform::MemoryStream block = blockOf(bytes);
        tape.fp.LoadEventsFromStream(block);
        EXPECT_EQ(tape.items(), c.lines) << "tape " << testing::PrintToString(c.text);
        EXPECT_EQ(block.Position(), block.Size());
    }
}

TEST(EventText, RoundTripThroughFileAndTape)
{
    const Lines events = { "*", "#Ahoj světe", "", "W\\Zvuky\\bum.wav", "M\\hudba.mid", "*", "@http://x|odkaz", "w" };
    Lines raw;
    for (const std::string& e : events)
        raw.push_back(platform::toCp1250(QString::fromStdString(e)));

    testsupport::TempDir dir;
    testsupport::writeEventFile(dir.file("Aux_Track.ZOB"), raw);
    Line file;
    file.fp.LoadEventsFromFile(dir.file("Aux_Track.ZOB"));
    EXPECT_EQ(file.fp.FrameCount(), 8);
    EXPECT_EQ(file.items(), raw);
    EXPECT_EQ(platform::fromCp1250(file.fp.GetFrameEvent(1)), QStringLiteral("#Ahoj světe"));

    platform::ByteWriter tape;
    tape.u32(0xDEADBEEF);  // whatever comes before the block in a tape
    testsupport::writeEventBlock(tape, raw);
    tape.u32(7);            // and after it
    platform::MemoryStream stream(tape.data());
    stream.SetPosition(4);
    Line fromTape;
    fromTape.fp.LoadEventsFromStream(stream);
    EXPECT_EQ(fromTape.items(), raw);
    EXPECT_EQ(stream.Position(), stream.Size() - 4);
}

TEST(EventText, EmptyBlockGivesNoItems)
{
    Line line;
    platform::MemoryStream block = blockOf({});
    line.fp.LoadEventsFromStream(block);
    EXPECT_EQ(line.fp.FrameCount(), 0);
    EXPECT_EQ(line.fp.Position(), -1);
    EXPECT_EQ(line.fp.GetCurrentEvent(), "");
}

// A block that claims more than the stream holds fails before anything is
// allocated and leaves the items as they were.
TEST(EventText, ShortOrOversizedBlockIsAReadError)
{
    struct Case { std::vector<uint8_t> bytes; const char* what; };
    const Case cases[] = {
        { { 0x05, 0x00 }, "length cut off" },
        { { 0x05, 0x00, 0x00, 0x00, '#', 'a' }, "text cut off" },
        { { 0xFF, 0xFF, 0xFF, 0xFF, '#' }, "length of 4 GiB" },
        { { 0x00, 0x00, 0x00, 0x80 }, "length of 2 GiB" },
    };
    for (const Case& c : cases) {
        Line line(3);
        platform::MemoryStream stream(c.bytes);
        try {
            line.fp.LoadEventsFromStream(stream);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const ReadFailure& e) {
            EXPECT_NE(std::string(e.what()).find("Chyba při načítání souboru."), std::string::npos) << c.what;
            EXPECT_NE(std::string(e.what()).find("[P:" + std::to_string(c.bytes.size()) + " S:" + std::to_string(c.bytes.size()) + "]"), std::string::npos) << e.what();
            EXPECT_EQ(e.ReadError(), -2) << c.what;
        }
        EXPECT_EQ(line.fp.FrameCount(), 3) << c.what;
    }
}

TEST(EventText, FileNameIsRememberedAndAMissingFileKeepsTheItems)
{
    testsupport::TempDir dir;
    Line line(4);
    line.fp.LoadEventsFromFile(dir.file("Aux_Track.ZOB"));
    EXPECT_EQ(line.fp.FrameCount(), 4);
    EXPECT_EQ(line.fp.EventFileName, dir.file("Aux_Track.ZOB"));

    testsupport::writeEventFile(dir.file("Aux_Track.ZOB"), { "#1", "#2", "#3" });
    line.fp.LoadEventsFromFile({});
    EXPECT_EQ(line.items(), (Lines { "#1", "#2", "#3" }));

    line.fp.SetFrameCount(0);  // how a caller empties the events
    line.fp.LoadEventsFromFile(dir.file("missing.ZOB"));
    EXPECT_EQ(line.fp.FrameCount(), 0);
}

TEST(FramePtr, StartsWithOneStarItem)
{
    TFramePtr fp;
    EXPECT_EQ(fp.FrameCount(), 1);
    EXPECT_EQ(fp.GetFrameEvent(0), "*");
    EXPECT_EQ(fp.ItemWidth(), 3);
    EXPECT_FALSE(fp.Silent);
    EXPECT_FALSE(fp.tbsel->isVisibleTo(&fp));
}

TEST(FramePtr, FrameCountKeepsTheTextsThatRemain)
{
    Line line(0);
    testsupport::TempDir dir;
    testsupport::writeEventFile(dir.file("e.zob"), { "#a", "*", "#c" });
    line.fp.LoadEventsFromFile(dir.file("e.zob"));
    line.fp.SetPosition(2);
    line.changes = 0;
    line.moves.clear();
    line.fp.SetFrameCount(5);
    EXPECT_EQ(line.items(), (Lines { "#a", "*", "#c", "", "" }));
    EXPECT_EQ(line.fp.Position(), 0);
    line.fp.SetFrameCount(2);
    EXPECT_EQ(line.items(), (Lines { "#a", "*" }));
    line.fp.SetFrameCount(-4);
    EXPECT_EQ(line.fp.FrameCount(), 0);
    EXPECT_EQ(line.fp.Position(), -1);
    EXPECT_EQ(line.changes, 0);
    EXPECT_TRUE(line.moves.empty());
}

TEST(FramePtr, PositionClampsShowsItselfAndReportsOnce)
{
    struct Case { int32_t frames, set, got; };
    for (const Case c : { Case { 100, 500, 99 }, Case { 100, -3, 0 }, Case { 100, 42, 42 }, Case { 0, 5, -1 } }) {
        Line line(c.frames);
        FakeTrack track;
        line.fp.SetTrack(&track);
        line.fp.SetPosition(c.set);
        EXPECT_EQ(line.fp.Position(), c.got) << c.set;
        EXPECT_EQ(line.fp.Framedisp->text(), QString::number(c.got));
        EXPECT_EQ(line.fp.TimeEdit1->TimeValue(), c.got);
        EXPECT_EQ(line.changes, 1);
        EXPECT_EQ(line.moves, std::vector<int32_t> { c.got });
        EXPECT_EQ(track.setTo, std::vector<int32_t> { c.got });
    }
}

TEST(FramePtr, SilentMovesTellNeitherTrackNorListener)
{
    Line line;
    FakeTrack track;
    line.fp.SetTrack(&track);
    line.fp.SetPositionSilent(37);
    EXPECT_EQ(line.fp.Position(), 37);
    EXPECT_EQ(line.fp.TimeEdit1->text(), QStringLiteral("0:07.4"));
    EXPECT_EQ(line.changes, 1);
    EXPECT_TRUE(line.moves.empty());
    EXPECT_TRUE(track.setTo.empty());
    EXPECT_FALSE(line.fp.Silent);

    line.fp.Silent = true;
    line.fp.Update();  // every update clears it
    EXPECT_FALSE(line.fp.Silent);
}

TEST(FramePtr, ClipMarks)
{
    Line line;
    line.fp.Setclipping(true);
    EXPECT_TRUE(line.fp.tbsel->isVisibleTo(&line.fp));
    line.fp.SetClipStop(20);
    line.clips.clear();
    line.fp.SetClipStart(30);  // moves the stop mark first
    EXPECT_EQ(line.fp.ClipStart(), 30);
    EXPECT_EQ(line.fp.ClipStop(), 30);
    EXPECT_EQ(line.clips, (std::vector<std::pair<int32_t, int32_t>> { { 0, 30 }, { 30, 30 } }));

    line.clips.clear();
    line.fp.SetClipRange(10, 40);
    EXPECT_EQ(line.fp.ClipStart(), 10);
    EXPECT_EQ(line.fp.ClipStop(), 40);
    EXPECT_TRUE(line.clips.empty());
    EXPECT_TRUE(static_cast<bool>(line.fp.OnClip));

    line.fp.SetClipStop(60);
    line.fp.SetClipStart(15);
    EXPECT_EQ(line.clips.size(), 2u);

    line.fp.SetClipStart(500);
    EXPECT_EQ(line.fp.ClipStart(), 99);
    EXPECT_EQ(line.fp.ClipStop(), 99);
    line.fp.SetClipStop(5);  // moves the start mark down with it
    EXPECT_EQ(line.fp.ClipStart(), 5);
    EXPECT_EQ(line.fp.ClipStop(), 5);

    line.clips.clear();
    line.fp.Silent = true;
    line.fp.SetClipStart(8);
    EXPECT_TRUE(line.clips.empty());
    line.fp.Silent = false;

    QTest::mouseClick(line.fp.SelNone, Qt::LeftButton);
    EXPECT_EQ(line.fp.ClipStart(), 0);
    EXPECT_EQ(line.fp.ClipStop(), 0);

    line.fp.SetPosition(12);
    QTest::mouseClick(line.fp.BtsStop, Qt::LeftButton);
    line.fp.SetPosition(7);
    QTest::mouseClick(line.fp.BtsStart, Qt::LeftButton);
    EXPECT_EQ(line.fp.ClipStart(), 7);
    EXPECT_EQ(line.fp.ClipStop(), 12);
    EXPECT_EQ(line.fp.BtsStart->toolTip(), QStringLiteral("7"));

    line.fp.SetClipRange(30, 50);
    line.clips.clear();
    line.fp.Setclipping(false);
    EXPECT_FALSE(line.fp.tbsel->isVisibleTo(&line.fp));
    EXPECT_EQ(line.fp.ClipStart(), 0);
    EXPECT_EQ(line.fp.ClipStop(), 0);
    EXPECT_TRUE(line.clips.empty());  // only while clipping

    Line empty(0);
    empty.fp.SelNoneClick();
    EXPECT_EQ(empty.fp.ClipStart(), -1);
    EXPECT_EQ(empty.fp.ClipStop(), -1);
}

TEST(FramePtr, SelectionRunAroundThePosition)
{
    Line line(20);
    QItemSelectionModel* sel = line.fp.Frames->selectionModel();
    const QAbstractItemModel* model = line.fp.Frames->model();
    sel->select(QItemSelection(model->index(3, 0), model->index(6, 0)), QItemSelectionModel::Select);
    sel->select(model->index(9, 0), QItemSelectionModel::Select);
    struct Case { int32_t position, start, stop; };
    for (const Case c : { Case { 5, 3, 6 }, Case { 3, 3, 6 }, Case { 6, 3, 6 }, Case { 9, 9, 9 }, Case { 8, 9, 7 } }) {
        line.fp.SetPosition(c.position);
        EXPECT_EQ(line.fp.SelStart(), c.start) << c.position;
        EXPECT_EQ(line.fp.SelStop(), c.stop) << c.position;
    }
    EXPECT_TRUE(sel->isSelected(model->index(4, 0)));  // moving the position keeps the selection
}

TEST(FramePtr, SelectionValuesClampAndKeepTheirOrder)
{
    Line line(50);
    line.fp.SetSelStart(1);
    line.fp.SetSelStop(-1);  // the forms' stored values
    EXPECT_EQ(line.fp.SelStartValue, 0);
    EXPECT_EQ(line.fp.SelStopValue, 0);
    line.fp.SetSelStart(80);
    EXPECT_EQ(line.fp.SelStartValue, 49);
    EXPECT_EQ(line.fp.SelStopValue, 49);
    line.fp.SetSelStop(10);
    EXPECT_EQ(line.fp.SelStartValue, 10);
    EXPECT_EQ(line.fp.SelStopValue, 10);
}

TEST(FramePtr, ItemWidthLimits)
{
    Line line;
    struct Case { int32_t set, got; };
    for (const Case c : { Case { 2, 3 }, Case { 30, 24 }, Case { 4, 4 } }) {
        line.fp.SetItemWidth(c.set);
        EXPECT_EQ(line.fp.ItemWidth(), c.got);
        EXPECT_EQ(line.fp.Frames->gridSize(), QSize(c.got, 24));
    }
    QTest::mouseClick(line.fp.btiwUp, Qt::LeftButton);
    EXPECT_EQ(line.fp.ItemWidth(), 5);
    QTest::mouseClick(line.fp.btiwDown, Qt::LeftButton);
    QTest::mouseClick(line.fp.btiwDown, Qt::LeftButton);
    EXPECT_EQ(line.fp.ItemWidth(), 3);
    QTest::mouseClick(line.fp.btiwDown, Qt::LeftButton);
    EXPECT_EQ(line.fp.ItemWidth(), 3);
}

TEST(FramePtr, EventTextsAndCleaning)
{
    Line line(0);
    platform::MemoryStream block = blockOf(bytesOf("*  \r\nx\r\n#Title \r\n\r\n*\r\n  \r\nWa.wav"));
    line.fp.LoadEventsFromStream(block);
    EXPECT_EQ(line.fp.GetFrameEvent(-1), "");
    EXPECT_EQ(line.fp.GetFrameEvent(7), "");
    line.fp.SetPosition(2);
    EXPECT_EQ(line.fp.GetCurrentEvent(), "#Title ");
    line.fp.CleanEvents();
    EXPECT_EQ(line.items(), (Lines { "*", "", "#Title", "", "*", "", "Wa.wav" }));
}

TEST(FramePtr, ClickOnAnItemMovesThePositionOnce)
{
    Line line;
    line.show();
    FakeTrack track;
    line.fp.SetTrack(&track);
    line.fp.SetItemWidth(8);
    QTest::mouseClick(line.fp.Frames->viewport(), Qt::LeftButton, {}, line.itemCentre(7));
    EXPECT_EQ(line.fp.Position(), 7);
    EXPECT_EQ(line.moves, std::vector<int32_t> { 7 });
    EXPECT_EQ(track.setTo, std::vector<int32_t> { 7 });
    EXPECT_EQ(line.downs, 1);
    EXPECT_EQ(line.selects, 2);  // the click and the release

    QTest::keyClick(line.fp.Frames, Qt::Key_Down);
    EXPECT_EQ(line.fp.Position(), 8);
    EXPECT_EQ(line.moves, (std::vector<int32_t> { 7, 8 }));

    line.fp.SetPosition(20);  // the frame's own moves are not clicks
    EXPECT_EQ(line.selects, 3);

    line.fp.Silent = true;
    QTest::mouseClick(line.fp.Frames->viewport(), Qt::LeftButton, {}, line.itemCentre(3));
    EXPECT_EQ(line.selects, 4);  // the click, but no release report while silent
}

TEST(FramePtr, ShiftClickSelectsARun)
{
    Line line;
    line.show();
    line.fp.SetItemWidth(8);
    QTest::mouseClick(line.fp.Frames->viewport(), Qt::LeftButton, {}, line.itemCentre(4));
    QTest::mouseClick(line.fp.Frames->viewport(), Qt::LeftButton, Qt::ShiftModifier, line.itemCentre(9));
    EXPECT_EQ(line.fp.Position(), 9);
    EXPECT_EQ(line.fp.SelStart(), 4);
    EXPECT_EQ(line.fp.SelStop(), 9);
}

TEST(FramePtr, PositionButtons)
{
    Line line;
    FakeTrack track;
    track.slides.resize(60);
    line.fp.SetClipRange(25, 35);
    line.fp.SetPosition(50);
    struct Case { QToolButton* TFramePtr::*button; bool withTrack; int32_t got; };
    const Case cases[] = {
        { &TFramePtr::ToolButton9, false, 25 },
        { &TFramePtr::ToolButton10, false, 35 },
        { &TFramePtr::ToolButton5, false, 99 },
        { &TFramePtr::ToolButton5, true, 59 },
        { &TFramePtr::ToolButton7, false, 0 },
    };
    for (const Case& c : cases) {
        line.fp.SetTrack(c.withTrack ? &track : nullptr);
        QTest::mouseClick(line.fp.*c.button, Qt::LeftButton);
        EXPECT_EQ(line.fp.Position(), c.got);
    }
}

// Held back-step: once at the press, from the 7th tick of 100 ms every tick,
// from the 21st repeat every 20 ms; the click on release does nothing.
TEST(FramePtr, HeldStepBackRepeats)
{
    Line line;
    line.fp.SetPosition(90);
    line.fp.ToolButton6->setVisible(true);
    QTest::mousePress(line.fp.ToolButton6, Qt::LeftButton);
    EXPECT_EQ(line.fp.Position(), 89);
    EXPECT_EQ(line.fp.RepeatButton, line.fp.ToolButton6);
    EXPECT_TRUE(line.fp.Timer->isActive());
    EXPECT_EQ(line.fp.Timer->interval(), 100);
    for (int tick = 1; tick <= 6; ++tick)
        line.fp.TimerTimer();
    EXPECT_EQ(line.fp.Position(), 89);
    line.fp.TimerTimer();
    EXPECT_EQ(line.fp.Position(), 88);
    for (int tick = 8; tick <= 25; ++tick)
        line.fp.TimerTimer();
    EXPECT_EQ(line.fp.Timer->interval(), 100);
    line.fp.TimerTimer();  // the 20th repeat
    EXPECT_EQ(line.fp.Position(), 69);
    EXPECT_EQ(line.fp.Timer->interval(), 20);
    QTest::mouseRelease(line.fp.ToolButton6, Qt::LeftButton);
    EXPECT_FALSE(line.fp.Timer->isActive());
    EXPECT_EQ(line.fp.RepeatButton, nullptr);
    EXPECT_EQ(line.fp.Position(), 69);
}

TEST(FramePtr, PlayButtonReportsAtPressAndOnRelease)
{
    Line line;
    line.fp.SetClipRange(10, 20);
    line.fp.SetPosition(15);
    QTest::mousePress(line.fp.BtPlay, Qt::LeftButton);
    ASSERT_EQ(line.plays.size(), 1u);
    EXPECT_EQ(line.plays[0].bt, 1);
    EXPECT_EQ(line.plays[0].pos, 15);
    EXPECT_EQ(line.plays[0].start, 10);
    EXPECT_EQ(line.plays[0].stop, 20);
    EXPECT_FALSE(line.plays[0].play);
    QTest::mouseRelease(line.fp.BtPlay, Qt::LeftButton);
    ASSERT_EQ(line.plays.size(), 2u);
    EXPECT_TRUE(line.plays[1].play);
    EXPECT_TRUE(line.fp.BtPlay->isChecked());
    QTest::mouseClick(line.fp.BtPlay, Qt::LeftButton);
    EXPECT_FALSE(line.plays.back().play);

    line.fp.ToolButton8->setVisible(true);
    line.fp.ToolButton1->setVisible(true);
    QTest::mouseClick(line.fp.ToolButton8, Qt::LeftButton);
    EXPECT_EQ(line.plays.back().bt, 2);
    QTest::mouseClick(line.fp.ToolButton1, Qt::LeftButton);
    EXPECT_EQ(line.plays.back().bt, 3);
    EXPECT_EQ(line.plays.size(), 8u);  // each button at its press and its release

    line.fp.setEnabled(false);
    QTest::mouseClick(line.fp.BtPlay, Qt::LeftButton);
    EXPECT_EQ(line.plays.size(), 8u);
    EXPECT_FALSE(line.fp.Timer->isActive());
}

TEST(FramePtr, HoldRepeatRunsOnItsTimer)
{
    Line line;
    line.show();
    line.fp.SetPosition(50);
    line.fp.ToolButton6->setVisible(true);
    QTest::mousePress(line.fp.ToolButton6, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return line.fp.Position() <= 48; }, 5000));
    QTest::mouseRelease(line.fp.ToolButton6, Qt::LeftButton);
    const int32_t held = line.fp.Position();
    QTest::qWait(250);
    EXPECT_EQ(line.fp.Position(), held);
}

namespace {

QImage drawItem(TFramePtr& fp, int32_t index, bool selected, int width = 8)
{
    fp.SetItemWidth(width);
    QImage image(width + 2, 24, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    fp.FramesDrawItem(p, index, QRect(1, 0, width, 24), selected);
    return image;
}

QRgb rgb(TColor c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}

TEST(FramePtr, ItemColours)
{
    Line line;
    line.fp.SetClipRange(10, 20);
    struct Case { int32_t index; bool selected; TColor colour; };
    const Case cases[] = {
        { 3, false, 0x400000 },
        { 3, true, 0x400000 | 0x818111 },
        { 12, false, 0x400000 ^ 0x334400 },
        { 12, true, (0x400000 | 0x818111) ^ 0x334400 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(drawItem(line.fp, c.index, c.selected).pixel(6, 22), rgb(c.colour)) << c.index << " " << c.selected;

    line.fp.setEnabled(false);
    EXPECT_EQ(drawItem(line.fp, 3, false).pixel(6, 22), qRgb(0, 0, 0));  // a disabled time line draws nothing
}

// The mark sits at x = left + ItemWidth / 4 - 1; its line is the mark's
// second column. Rows 0..4 belong to a second, 5..6 add ten seconds, and a
// minute adds a red bar beside the top.
TEST(FramePtr, TickMarks)
{
    Line line(400);
    line.fp.SetClipRange(200, 210);
    struct Case { int32_t index; bool row4, row6, minute; };
    const Case cases[] = {
        { 7, false, false, false },
        { 5, true, false, false },
        { 50, true, true, false },
        { 300, true, true, true },
    };
    for (const Case& c : cases) {
        const QImage image = drawItem(line.fp, c.index, false);
        const int x = 1 + 8 / 4 - 1 + 1;
        EXPECT_NE(image.pixel(x, 0), rgb(0x400000)) << c.index;
        EXPECT_EQ(image.pixel(x, 4) != rgb(0x400000), c.row4) << c.index;
        EXPECT_EQ(image.pixel(x, 6) != rgb(0x400000), c.row6) << c.index;
        EXPECT_EQ(image.pixel(x + 1, 0) != rgb(0x400000), c.minute) << c.index;
    }
    // The clip marks take the place of the ticks: the start mark's line is green.
    EXPECT_EQ(qGreen(drawItem(line.fp, 200, false).pixel(3, 6)), 255);
    EXPECT_EQ(qRed(drawItem(line.fp, 210, false).pixel(3, 6)), 255);
}

TEST(FramePtr, TrackBandsAndEventBand)
{
    Line line(0);
    platform::MemoryStream block = blockOf(bytesOf("*\r\n#T\r\n\r\nWx\r\n"));
    line.fp.LoadEventsFromStream(block);
    line.fp.SetFrameCount(10);
    line.fp.SetClipRange(40, 40);  // clamps to the last item, out of the way
    FakeTrack track;
    track.slides.resize(4);
    track.slides[0] = { 1, { 0, 0, 0 }, 0, 0, true, true };
    track.slides[1] = { 1, { 0, 0, 0 }, 2, 5, false, false };  // phase change
    track.slides[2] = { 0, { 9, 0, 0 }, 2, 0, false, true };    // moved, hidden
    track.slides[3] = { 1, { 9, 0, 0 }, 1, 0, false, false };   // phase change
    line.fp.SetTrack(&track);

    // Event colours by (first byte x 2) mod 9: '*' 3, '#' 7, 'W' 3.
    const QRgb plain = rgb(0x400000);
    struct Case { int32_t index; QRgb y7, y10, y13, y16, y19; };
    const Case cases[] = {
        { 0, plain, rgb(0xFFFF00), rgb(0x00FFFF), rgb(0x00FF00), rgb(0x00FFA0) },
        { 1, rgb(0xFFFFFF), rgb(0xFFFF00), plain, rgb(0x0000FF), rgb(0x4020FF) },
        { 2, rgb(0x0000FF), rgb(0x808000), plain, rgb(0x00FF00), plain },
        { 3, rgb(0xFFFFFF), rgb(0xFFFF00), plain, plain, rgb(0x00FFA0) },
        { 4, plain, plain, plain, plain, plain },  // past the track's slides
    };
    for (const Case& c : cases) {
        const QImage image = drawItem(line.fp, c.index, false);
        EXPECT_EQ(image.pixel(6, 7), c.y7) << c.index;
        EXPECT_EQ(image.pixel(6, 10), c.y10) << c.index;
        EXPECT_EQ(image.pixel(6, 13), c.y13) << c.index;
        EXPECT_EQ(image.pixel(6, 16), c.y16) << c.index;
        EXPECT_EQ(image.pixel(6, 19), c.y19) << c.index;
        EXPECT_EQ(image.pixel(0, 19), qRgb(0, 0, 0)) << "bands stay inside the item";
    }
}

TEST(FramePtr, Picture)
{
    Line line(0);
    Lines events(140, "");
    events[0] = "*";
    events[12] = "#Titulek";
    events[13] = "*";
    events[40] = "Wbum.wav";
    events[41] = "w";
    events[75] = "Mhudba.mid";
    events[110] = "?otazka";
    testsupport::TempDir dir;
    testsupport::writeEventFile(dir.file("Aux_Track.ZOB"), events);
    line.fp.LoadEventsFromFile(dir.file("Aux_Track.ZOB"));
    FakeTrack track;
    track.slides.resize(130);
    for (int32_t i = 0; i < 130; ++i) {
        TFrameMarks& s = track.slides[static_cast<size_t>(i)];
        s.State = i < 100 ? 1 : 0;
        s.Position = { i < 60 ? i * 10 : 600, 0, 0 };
        s.Phase = static_cast<uint8_t>(i / 30);
        s.HasPose = i % 20 == 0;
        s.MotorPower = i >= 50 && i < 90 ? 3 : 0;
        s.HasMotor = i == 50;
    }
    line.fp.SetTrack(&track);
    line.fp.SetItemWidth(6);
    line.fp.Setclipping(true);
    line.fp.SetClipRange(30, 70);
    line.show();
    line.fp.resize(640, 72);
    QTest::qWait(50);
    QItemSelectionModel* sel = line.fp.Frames->selectionModel();
    const QAbstractItemModel* model = line.fp.Frames->model();
    sel->select(QItemSelection(model->index(20, 0), model->index(26, 0)), QItemSelectionModel::Select);
    line.fp.SetPosition(24);
    line.fp.Frames->setFocus();
    QTest::qWait(50);
    const QImage shot = line.fp.grab().toImage();
    testsupport::savePicture(shot, "timeline");
    EXPECT_EQ(line.fp.Framedisp->text(), QStringLiteral("24"));
    EXPECT_EQ(line.fp.TimeEdit1->text(), QStringLiteral("0:04.8"));
    // Item 100 (the 51st column, top row) lies in the list at 50 x 6 pixels;
    // its visibility band is teal, the slide being hidden.
    const QPoint list = line.fp.Frames->viewport()->mapTo(&line.fp, line.fp.Frames->visualRect(model->index(100, 0)).topLeft());
    EXPECT_EQ(shot.pixel(list + QPoint(3, 10)), rgb(0x808000));
}

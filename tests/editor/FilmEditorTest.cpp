#include "editor/ShotFiles.h"
#include "editor/SkinButton.h"
#include "editor/ushotDlg.h"
#include "editor/zocompl.h"
#include "engine/controls/ColorPanel.h"
#include "engine/controls/FramePointer.h"
#include "engine/controls/Graph3D.h"
#include "engine/controls/TapeServ.h"
#include "engine/controls/ZoPlayer.h"
#include "engine/core/film/zocomplCompile.h"
#include "platform/stream/Stream.h"
#include "tests/editor/FilmEditorFixture.h"
#include "tests/support/EventLoop.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QUrl>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

using Film = FilmEditorTest;

const std::vector<uint8_t> kTrackMaskOfNewClips = [] {
    std::vector<uint8_t> mask(256, 'X');
    mask.back() = 0;
    return mask;
}();

std::vector<uint8_t> maskOf(const TClip* clip)
{
    return { clip->TrackMask.begin(), clip->TrackMask.end() };
}

QPoint itemCentre(const tcliplist* list, int32_t index)
{
    return list->visualItemRect(list->item(index)).center();
}

QMimeData* fileList(const QStringList& files)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& file : files)
        urls << QUrl::fromLocalFile(file);
    data->setUrls(urls);
    return data;
}

// ---------------------------------------------------------------- keys

TEST_F(Film, KeysMoveTheSelectionAndLoadTheClip)
{
    struct Case {
        const char* what;
        int32_t from;
        Qt::Key key;
        int32_t to;
    };
    const Case cases[] = {
        { "Tab on the last clip wraps to the first", 2, Qt::Key_Tab, 0 },
        { "Tab moves on", 0, Qt::Key_Tab, 1 },
        { "Tab without a selection takes the first", -1, Qt::Key_Tab, 0 },
        { "Up on the first clip stays there", 0, Qt::Key_Up, 0 },
        { "Up moves back", 2, Qt::Key_Up, 1 },
        { "Down on the last clip stays there", 2, Qt::Key_Down, 2 },
        { "Down moves on", 0, Qt::Key_Down, 1 },
    };
    openFilm("abc");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->clips->setCurrentRow(c.from);
        form->tape->Clear();
        key(form->clips, c.key);
        EXPECT_EQ(form->clips->GetClipIndex(), c.to);
        // Selecting loads the clip's shot, also when the index stays.
        EXPECT_EQ(form->tape->TapePath, form->clips->SelectedClip()->ShotPath);
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Film, SpaceAndEnterSetTheCutAndTheArrowsMoveAFrame)
{
    openFilm("ab");
    form->FramePtr->SetPosition(4);
    key(form->clips, Qt::Key_Space, QStringLiteral(" "));
    form->FramePtr->SetPosition(9);
    key(form->clips, Qt::Key_Return, QStringLiteral("\r"));
    key(form->clips, Qt::Key_Right);
    EXPECT_EQ(form->FramePtr->Position(), 10);
    key(form->clips, Qt::Key_Left);
    key(form->clips, Qt::Key_Left);
    EXPECT_EQ(form->FramePtr->Position(), 8);

    const TClip* a = form->clips->GetClip(0);
    EXPECT_EQ(a->StartFrame, 4);
    EXPECT_EQ(a->StopFrame, 9);
    EXPECT_EQ(form->clips->GetClip(1)->StartFrame, 0);
    EXPECT_EQ(form->Panel3->text(), QStringLiteral("00:01.0"));
    // The cut is in the file at once.
    tcliplist saved;
    saved.LoadFromFile(platform::toCp1250(local(projectFile())));
    EXPECT_EQ(saved.GetClip(0)->StartFrame, 4);
    EXPECT_EQ(saved.GetClip(0)->StopFrame, 9);
}

TEST_F(Film, KeysActOnlyInTheMainWindowAndNeverInATextField)
{
    openFilm("a");
    auto* field = new QLineEdit(form.get());
    TshotDlg chooser(form.get());
    chooser.show();
    form->FramePtr->SetPosition(5);

    struct Case {
        const char* what;
        QWidget* receiver;
        bool handled;
    };
    const Case cases[] = {
        { "a text field of the main window", field, false },
        { "the shot chooser's name field", chooser.Edit1, false },
        { "the shot chooser's shot list", chooser.LbShots, false },
        { "the main window's clip list", form->clips, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->clips->GetClip(0)->StartFrame = 0;
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        EXPECT_EQ(form->AppMessage(c.receiver, &space), c.handled);
        EXPECT_EQ(form->clips->GetClip(0)->StartFrame, c.handled ? 5 : 0);
    }

    // Through the application: the blanks reach the name fields.
    chooser.Edit1->clear();
    key(chooser.Edit1, Qt::Key_Space, QStringLiteral(" "));
    key(field, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(chooser.Edit1->text(), QStringLiteral(" "));
    EXPECT_EQ(field->text(), QStringLiteral(" "));

    // Keys outside the table are the controls' own.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_FALSE(form->AppMessage(form->clips, &letter));
    EXPECT_EQ(form->Statusb->text(), QStringLiteral("0  65"));
}

TEST_F(Film, NoKeyChangesAClipDuringACompile)
{
    openFilm("abc");
    form->clips->SetClipIndex(1);
    form->FramePtr->SetPosition(6);
    QString typed;
    bool compiled = false;
    bool listEnabled = true;
    int32_t selectedByCompile = -2;
    int32_t selectedAfterKeys = -2;
    whileModal<TCompiler>([&](TCompiler& compiler) {
        // The compile selects every clip in turn.
        compiled = compiler.Compile();
        listEnabled = form->clips->isEnabled();
        selectedByCompile = form->clips->GetClipIndex();
        for (Qt::Key k : { Qt::Key_Space, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Up, Qt::Key_Down, Qt::Key_End })
            key(form->clips, k, k == Qt::Key_Space ? QStringLiteral(" ") : QString());
        selectedAfterKeys = form->clips->GetClipIndex();
        compiler.Edit1->setText(QStringLiteral("Film"));
        compiler.Edit1->setCursorPosition(4);
        key(compiler.Edit1, Qt::Key_Space, QStringLiteral(" "));
        typed = compiler.Edit1->text();
        compiler.reject();
    });
    form->ToolButton20Click();

    EXPECT_TRUE(compiled);
    EXPECT_TRUE(fs::exists(demo.project / "Film.zot"));
    EXPECT_FALSE(listEnabled);
    EXPECT_EQ(selectedAfterKeys, selectedByCompile);
    EXPECT_EQ(typed, QStringLiteral("Film "));
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(form->clips->GetClip(i)->StartFrame, 0);
        EXPECT_EQ(form->clips->GetClip(i)->StopFrame, 15);
    }
    EXPECT_TRUE(form->clips->isEnabled());
    EXPECT_TRUE(messages.isEmpty());
}

// ---------------------------------------------------------- clip commands

TEST_F(Film, CommandsSaveTheFilmWhenItChanged)
{
    struct Case {
        const char* what;
        int32_t selected;
        void (Treelsmith::*command)();
        const char* after;
        int32_t selectedAfter;
        bool saved;
    };
    const Case cases[] = {
        { "delete", 1, &Treelsmith::BtDelClipClick, "ac", 0, true },
        { "delete the first", 0, &Treelsmith::BtDelClipClick, "bc", 0, true },
        { "duplicate", 1, &Treelsmith::btduplicClick, "abbc", 2, true },
        { "move up", 1, &Treelsmith::BtMoveUpClick, "bac", 0, true },
        { "move down", 1, &Treelsmith::BtMoveDnClick, "acb", 2, true },
        { "move the first up", 0, &Treelsmith::BtMoveUpClick, "abc", 0, false },
        { "move the last down", 2, &Treelsmith::BtMoveDnClick, "abc", 2, false },
        { "delete without a selection", -1, &Treelsmith::BtDelClipClick, "abc", -1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openFilm("abc");
        form->clips->setCurrentRow(c.selected);
        // Whatever is written now was written by the command.
        fs::remove(projectFile());
        (form.get()->*c.command)();
        EXPECT_EQ(names(), c.after);
        EXPECT_EQ(form->clips->GetClipIndex(), c.selectedAfter);
        EXPECT_EQ(savedNames(), c.saved ? c.after : "absent");
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Film, DuplicateKeepsPathCutAndTracks)
{
    openFilm("ab");
    TClip* a = form->clips->GetClip(0);
    a->StartFrame = 3;
    a->StopFrame = 7;
    a->TrackMask[1] = '0';
    form->btduplicClick();
    const TClip* copy = form->clips->GetClip(1);
    EXPECT_EQ(copy->ShotPath, a->ShotPath);
    EXPECT_EQ(copy->StartFrame, 3);
    EXPECT_EQ(copy->StopFrame, 7);
    EXPECT_EQ(maskOf(copy), maskOf(a));
    EXPECT_EQ(copy->Thumbnail.size(), QSize(78, 56));
}

TEST_F(Film, DeletingTheOnlyClipSavesAnEmptyFilm)
{
    openFilm("a");
    form->BtDelClipClick();
    EXPECT_EQ(form->clips->ClipCount(), 0);
    EXPECT_FALSE(form->FramePtr->isEnabled());
    EXPECT_EQ(form->pfclips->text(), QStringLiteral("0"));
    EXPECT_EQ(fileBytes(projectFile()).size(), 540u);
    EXPECT_EQ(savedNames(), "");
}

TEST_F(Film, AClipWhoseShotIsMissingSaysSoAndCanBeDeleted)
{
    openFilm("ab");
    fs::remove(demo.project / "a.tape");
    form->MakeThumbnails();
    // Selecting the first clip at the end tells the user that it failed.
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(form->clips->GetClip(0)->Thumbnail, UnloadableShotThumbnail(78, 56, true));
    EXPECT_EQ(form->clips->GetClip(1)->Thumbnail.size(), QSize(78, 56));
    EXPECT_NE(form->clips->GetClip(1)->Thumbnail, UnloadableShotThumbnail(78, 56, true));

    ASSERT_EQ(form->clips->GetClipIndex(), 0);
    form->BtDelClipClick();
    EXPECT_EQ(names(), "b");
    EXPECT_EQ(savedNames(), "b");
    EXPECT_EQ(form->tape->TapePath, form->clips->GetClip(0)->ShotPath);
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(Film, AddingAClipThroughTheShotChooser)
{
    open(local(projectFile()));
    const QString street = tape("ulicka", "Ulice.tape");
    bool okBeforeChoosing = true;
    whileModal<TshotDlg>([&](TshotDlg& chooser) {
        okBeforeChoosing = chooser.BitBtn1->isEnabled();
        chooser.dirs->SetDirectory(local(demo.project));
        const auto found = chooser.LbShots->findItems(QStringLiteral("ulicka.tape"), Qt::MatchEndsWith);
        EXPECT_EQ(found.size(), 1);
        if (!found.isEmpty())
            chooser.LbShots->setCurrentItem(found.first());
        EXPECT_TRUE(chooser.BitBtn1->isEnabled()) << messages.join(u'\n').toStdString();
        chooser.BitBtn1->click();
        if (chooser.isVisible())
            chooser.reject();
    });
    form->BtAddClipClick();

    EXPECT_FALSE(okBeforeChoosing);
    ASSERT_EQ(form->clips->ClipCount(), 1);
    const TClip* clip = form->clips->GetClip(0);
    EXPECT_EQ(platform::fromCp1250(clip->ShotPath), street);
    EXPECT_EQ(clip->StartFrame, 0);
    EXPECT_EQ(clip->StopFrame, form->tape->GetFrameCount() - 1);
    EXPECT_GT(clip->StopFrame, 0);
    EXPECT_EQ(maskOf(clip), kTrackMaskOfNewClips);
    EXPECT_EQ(form->clips->GetClipIndex(), 0);
    EXPECT_EQ(clip->Thumbnail.size(), QSize(78, 56));
    EXPECT_EQ(savedNames(), "ulicka");
    EXPECT_TRUE(messages.isEmpty());

    // Cancel adds nothing.
    whileModal<TshotDlg>([](TshotDlg& chooser) { chooser.BitBtn2->click(); });
    form->BtAddClipClick();
    EXPECT_EQ(form->clips->ClipCount(), 1);
}

TEST_F(Film, AShotWithoutFramesIsRefused)
{
    open(local(projectFile()));
    const fs::path empty = demo.project / "prazdny.tape";
    fs::copy_file(fs::path(ZOTA_TEST_DATA) / "track" / "empty.tape", empty);
    form->InsertShotFiles({ local(empty) }, -1);
    EXPECT_EQ(form->clips->ClipCount(), 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("snímek")));
    EXPECT_EQ(savedNames(), "absent");
}

// ---------------------------------------------------------- drag and drop

TEST_F(Film, DraggingAClipInsideTheList)
{
    struct Case {
        const char* what;
        int32_t from;
        int32_t to;  // -1: released without a move; 4: below the last item
        const char* after;
        bool saved;
    };
    const Case cases[] = {
        { "down onto item 2", 0, 2, "bcad", true },
        { "up onto item 1", 3, 1, "adbc", true },
        { "below the last item", 1, 4, "acdb", true },
        { "onto itself", 2, 2, "abcd", false },
        { "press and release without a move", 1, -1, "abcd", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openFilm("abcd");
        fs::remove(projectFile());
        QWidget* viewport = form->clips->viewport();
        const QPoint from = itemCentre(form->clips, c.from);
        mouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton);
        if (c.to >= 0) {
            const QPoint to = c.to < 4 ? itemCentre(form->clips, c.to) : itemCentre(form->clips, 3) + QPoint(0, 76);
            mouse(viewport, QEvent::MouseMove, from + QPoint(0, 3), Qt::LeftButton);
            mouse(viewport, QEvent::MouseMove, to, Qt::LeftButton);
        }
        mouse(viewport, QEvent::MouseButtonRelease, c.to >= 0 ? itemCentre(form->clips, 0) : from, Qt::NoButton);
        EXPECT_EQ(names(), c.after);
        EXPECT_EQ(savedNames(), c.saved ? c.after : "absent");
        EXPECT_EQ(form->clips->DragFrom, c.to >= 0 ? -1 : c.from);
        EXPECT_TRUE(messages.isEmpty());
    }
}

TEST_F(Film, ShotFilesGoInBeforeTheTargetInReverseOrderAndAreAppendedInOrder)
{
    struct Case {
        const char* what;
        int32_t at;
        QStringList files;  // names in the project folder
        const char* after;
        int messages;
    };
    const Case cases[] = {
        { "before the second clip", 1, { "a.tape", "b.tape", "c.tape" }, "xcbay", 0 },
        { "before the first clip", 0, { "a.tape", "b.tape" }, "baxy", 0 },
        { "appended", -1, { "a.tape", "b.tape" }, "xyab", 0 },
        { "at the end of the list", 2, { "a.tape", "b.tape", "c.tape" }, "xyabc", 0 },
        { "past the end", 7, { "a.tape", "b.tape" }, "xyab", 0 },
        { "other files skipped", 0, { "a.tape", "Ulice.zot", "b.tape" }, "baxy", 0 },
        { "a missing tape stops the rest", -1, { "a.tape", "zadny.tape", "b.tape" }, "xya", 1 },
        { "a missing tape stops the rest before a clip", 1, { "a.tape", "zadny.tape", "b.tape" }, "xay", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        openFilm("xy");
        tapes("abc");
        QStringList files;
        for (const QString& name : c.files)
            files << local(demo.project / name.toStdString());
        form->InsertShotFiles(files, c.at);
        EXPECT_EQ(names(), c.after);
        EXPECT_EQ(savedNames(), c.after);
        EXPECT_EQ(messages.size(), c.messages);
        EXPECT_EQ(nameOf(form->clips->SelectedClip()), "x");
    }
}

TEST_F(Film, DroppingShotFilesOnTheList)
{
    openFilm("xy");
    const QStringList dropped = tapes("abc");
    QWidget* viewport = form->clips->viewport();
    const QPoint onSecond = itemCentre(form->clips, 1);

    struct Refused {
        const char* what;
        QStringList files;
    };
    const Refused refused[] = {
        { "a folder", { local(demo.project / "Prochazka_Shot") } },
        { "a cassette", { local(demo.project / "Film.zot") } },
        { "a cassette before tapes", QStringList { local(demo.project / "Film.zot") } + dropped },
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        std::unique_ptr<QMimeData> data(fileList(r.files));
        QDragEnterEvent enter(onSecond, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        EXPECT_FALSE(enter.isAccepted());
    }

    std::unique_ptr<QMimeData> data(fileList(dropped));
    QDragEnterEvent enter(onSecond, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(form->DropIndex, 1);
    QDropEvent drop(onSecond, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    ASSERT_TRUE(processEventsUntil([&] { return form->clips->ClipCount() == 5; }));
    // Each dropped file goes before the one dropped before it.
    EXPECT_EQ(names(), "xcbay");
    EXPECT_EQ(savedNames(), "xcbay");
}

TEST_F(Film, PastingShotFilesFromTheClipboard)
{
    openFilm("xy");
    form->clips->SetClipIndex(1);
    const QStringList copied = tapes("ab");

    QApplication::clipboard()->setText(QStringLiteral("no files"));
    form->PopupMenu1Popup();
    EXPECT_FALSE(form->btpaste->isEnabled());
    form->pasteshot();
    EXPECT_EQ(names(), "xy");

    QApplication::clipboard()->setMimeData(fileList(QStringList { local(demo.project / "Film.zot") } + copied));
    form->PopupMenu1Popup();
    EXPECT_TRUE(form->btpaste->isEnabled());
    form->pasteshot();
    EXPECT_EQ(names(), "xbay");
    EXPECT_EQ(savedNames(), "xbay");
}

TEST_F(Film, AfterAnInsertedShotsThumbnailTheSelectedClipIsShownAgain)
{
    open(local(projectFile()));
    form->InsertShotFiles({ tape("u", "Ulice.tape") }, -1);
    form->clips->SetClipIndex(0);
    const int32_t streetFrames = form->tape->GetFrameCount();
    form->InsertShotFiles({ tape("t", "Tanec.tape") }, -1);
    ASSERT_EQ(names(), "ut");
    ASSERT_NE(form->tape->GetFrameCount(), 0);

    // The dance's thumbnail was made, then the street went back on the time line.
    EXPECT_EQ(form->clips->GetClip(1)->Thumbnail.size(), QSize(78, 56));
    EXPECT_EQ(form->tape->TapePath, form->clips->GetClip(0)->ShotPath);
    EXPECT_EQ(form->FramePtr->FrameCount(), streetFrames);
    form->FramePtr->SetPosition(3);
    key(form->clips, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(form->clips->GetClip(0)->StartFrame, 3);
    EXPECT_EQ(form->clips->GetClip(1)->StartFrame, 0);
    EXPECT_EQ(form->clips->GetClip(1)->StopFrame, 15);
}

// ---------------------------------------------------------------- saving

TEST_F(Film, WithoutAClipProjectNothingIsSavedAndTheWindowSaysSo)
{
    const QString before = QDir::currentPath();
    QDir::setCurrent(local(dir.path()));
    for (const QString& argument : { QString(), QStringLiteral("designing") }) {
        SCOPED_TRACE(argument.toStdString());
        messages.clear();
        open(argument);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Snipwright: (bez projektu, neukládá se)"));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QStringLiteral("nikam neuloží"))) << messages[0].toStdString();
        EXPECT_FALSE(form->CanSave());
        form->InsertShotFiles({ tape("a") }, -1);
        EXPECT_EQ(names(), "a");
        form->close();
        form.reset();
        EXPECT_FALSE(fs::exists(dir.path() / "designing"));
        EXPECT_EQ(messages.size(), 1);
    }
    QDir::setCurrent(before);
    EXPECT_TRUE(questions.isEmpty());
}

// Corvanta lists a clip project whose name the code page cannot hold under
// its real name; the editor opens it there and saves it there.
TEST_F(Film, AClipProjectNamedOutsideTheCodePageIsSavedUnderItsOwnName)
{
    const fs::path film = demo.project / u8"日本 Ω.zpj";
    open(local(film));
    EXPECT_TRUE(form->CanSave());
    EXPECT_TRUE(messages.isEmpty());
    form->InsertShotFiles(tapes("ab"), -1);
    form->close();
    form.reset();
    tcliplist saved;
    saved.LoadFromFile(platform::toCp1250Path(local(film)));
    EXPECT_EQ(saved.ClipCount(), 2);
    for (const auto& entry : fs::directory_iterator(demo.project))
        EXPECT_EQ(entry.path().filename().string().find('?'), std::string::npos) << "nothing saved under a mangled name";
}

TEST(SnipwrightCommandLine, AnOptionGetsTheUsageAndNoWindow)
{
    for (const char* option : { "--help", "-x", "--designing" }) {
        SCOPED_TRACE(option);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        program.start(ZOTA_SNIPWRIGHT, { option });
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitCode(), 2);
        EXPECT_TRUE(program.readAllStandardError().contains("usage: snipwright CLIP_PROJECT.zpj | designing"));
    }
}

TEST_F(Film, AFileThatIsNotAWholeClipProjectIsWrittenOverOnlyWhenTheUserSaysSo)
{
    // Random bytes, a clip project cut short inside its second entry, and
    // one whose header is cut short.
    std::vector<uint8_t> random(3000);
    uint32_t x = 1;
    for (uint8_t& b : random) {
        x = x * 134775813u + 1u;
        b = uint8_t(x >> 24);
    }
    openFilm("abc");
    form->close();
    form.reset();
    const std::vector<uint8_t> whole = fileBytes(projectFile());
    ASSERT_EQ(whole.size(), 540u + 3 * 778u);
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    const Case cases[] = {
        { "random bytes", random },
        { "cut inside an entry", std::vector<uint8_t>(whole.begin(), whole.begin() + 1500) },
        { "cut inside the header", std::vector<uint8_t>(whole.begin(), whole.begin() + 300) },
    };
    for (const Case& c : cases) {
        for (const bool yes : { false, true }) {
            SCOPED_TRACE(std::string(c.what) + (yes ? ", Yes" : ", No"));
            platform::writeFileAtomically(projectFile(), c.bytes);
            questions.clear();
            answer = yes;
            open(local(projectFile()));
            ASSERT_EQ(questions.size(), 1);
            EXPECT_TRUE(questions[0].contains(local(projectFile()))) << questions[0].toStdString();
            EXPECT_EQ(form->CanSave(), yes);
            form->InsertShotFiles({ tape("d") }, -1);
            form->close();
            form.reset();
            if (yes) {
                // A new film there, with the clip added.
                EXPECT_EQ(savedNames(), "d");
            } else {
                EXPECT_EQ(fileBytes(projectFile()), c.bytes) << "left untouched";
            }
        }
    }
    // The title tells that the film is not saved.
    platform::writeFileAtomically(projectFile(), random);
    answer = false;
    open(local(projectFile()));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Snipwright: ") + local(projectFile()) + QStringLiteral("  (neukládá se)"));
    // A missing or empty file is a new film, without a question.
    for (bool empty : { false, true }) {
        form.reset();
        fs::remove(projectFile());
        if (empty)
            std::ofstream(projectFile(), std::ios::binary).flush();
        questions.clear();
        open(local(projectFile()));
        EXPECT_TRUE(questions.isEmpty());
        EXPECT_TRUE(form->CanSave());
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Snipwright: ") + local(projectFile()));
    }
}

TEST_F(Film, AFilmThatDidNotChangeIsNotWritten)
{
    const std::string foreign = "not a clip project";
    std::ofstream(projectFile(), std::ios::binary) << foreign;
    open(local(projectFile()));
    EXPECT_EQ(form->clips->ClipCount(), 0);
    form->close();
    const std::vector<uint8_t> after = fileBytes(projectFile());
    EXPECT_EQ(std::string(after.begin(), after.end()), foreign);
}

// ------------------------------------------------------ figures and preview

TEST_F(Film, FiguresOfTheFilmAndTheSelectedClip)
{
    openFilm("abc");
    form->clips->SetClipIndex(1);
    EXPECT_EQ(form->pfname->text(), QStringLiteral("Film"));
    EXPECT_EQ(form->pfclips->text(), QStringLiteral("3"));
    EXPECT_EQ(form->pflen->text(), QStringLiteral("00:09.0"));
    EXPECT_EQ(form->pclip->text(), QStringLiteral("b"));
    EXPECT_EQ(form->pinfo->text(), QStringLiteral(" 1 / 3   b   00:03.0   [00:00.0 >> 00:03.0]"));
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST_F(Film, EveryFigureShowsTheSameNumbers)
{
    openFilm("ab");
    form->clipsclick();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->Panel3->text(), QStringLiteral("Záběr"));

    // Enter ends the cut: the heading, the side panel, the status line and
    // the list (drawn again at once) all show the new length.
    PaintCounter list;
    form->clips->viewport()->installEventFilter(&list);
    form->FramePtr->SetPosition(7);
    key(form->FramePtr->Frames, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->clips->GetClip(0)->StopFrame, 7);
    EXPECT_EQ(form->Panel3->text(), QStringLiteral("00:01.4"));
    EXPECT_EQ(form->pclen->text(), QStringLiteral("00:01.4"));
    EXPECT_TRUE(form->pinfo->text().startsWith(QStringLiteral(" 0 / 2   a   00:01.4   [00:00.0 >> 00:01.4]"))) << form->pinfo->text().toStdString();
    EXPECT_GT(list.paints, 0) << "the list shows the new length";
    form->clips->viewport()->removeEventFilter(&list);

    // Another clip: the heading keeps the length of the last cut.
    key(form->FramePtr->Frames, Qt::Key_Down);
    EXPECT_EQ(form->clips->GetClipIndex(), 1);
    EXPECT_EQ(form->Panel3->text(), QStringLiteral("00:01.4"));
    EXPECT_EQ(form->pclen->text(), QStringLiteral("00:03.0"));
    form->BtDelClipClick();
    EXPECT_EQ(form->Panel3->text(), QStringLiteral("00:01.4"));

    // No clip: the index is -1, and a cut has no clip to take it.
    openFilm("");
    EXPECT_EQ(form->pinfo->text(), QStringLiteral(" -1 / 0"));
    EXPECT_EQ(form->pfclips->text(), QStringLiteral("0"));
    EXPECT_EQ(form->Panel3->text(), QStringLiteral("Záběr"));
    form->btCutleftClick();
    EXPECT_EQ(form->Panel3->text(), QStringLiteral("***"));
}

// The time line keeps its start mark at or before its end mark, pushing the
// other one along; the clip takes both, so its cut never ends before it
// starts and the film compiles at the length the editor shows.
TEST_F(Film, CutMarksNeverGiveAClipThatEndsBeforeItStarts)
{
    struct Case {
        const char* what;
        Qt::Key first;
        int32_t firstAt;
        Qt::Key second;
        int32_t secondAt;
        int32_t start, stop;
    };
    const Case cases[] = {
        { "start set behind the end", Qt::Key_Return, 2, Qt::Key_Space, 5, 5, 5 },
        { "end set before the start", Qt::Key_Space, 5, Qt::Key_Return, 2, 2, 2 },
        { "end set behind the start", Qt::Key_Space, 2, Qt::Key_Return, 5, 2, 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openFilm("ab");
        for (const auto& [k, at] : { std::pair { c.first, c.firstAt }, std::pair { c.second, c.secondAt } }) {
            form->FramePtr->SetPosition(at);
            key(form->clips, k, k == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r"));
        }
        const TClip* a = form->clips->GetClip(0);
        EXPECT_EQ(a->StartFrame, c.start);
        EXPECT_EQ(a->StopFrame, c.stop);
        EXPECT_EQ(form->FramePtr->ClipStart(), c.start);
        EXPECT_EQ(form->FramePtr->ClipStop(), c.stop);
        const QString length = QString::fromStdString(engine::FramesToTime(c.stop - c.start, 5));
        EXPECT_EQ(form->Panel3->text(), length);
        EXPECT_TRUE(form->pinfo->text().startsWith(QStringLiteral(" 0 / 2   a   ") + length)) << form->pinfo->text().toStdString();
        // The second clip starts where the first one ends.
        EXPECT_EQ(form->clips->GetLengthUpTo(0), c.stop - c.start);

        tcliplist saved;
        saved.LoadFromFile(platform::toCp1250(local(projectFile())));
        ASSERT_EQ(saved.ClipCount(), 2);
        EXPECT_EQ(saved.GetClip(0)->StartFrame, c.start);
        EXPECT_EQ(saved.GetClip(0)->StopFrame, c.stop);

        engine::TShot shot;
        TCassetteCompiler compiler;
        compiler.Film = &saved.Film();
        compiler.Shot = &shot;
        compiler.CassetteFile = platform::toCp1250(local(demo.project / "Film.zot"));
        EXPECT_TRUE(compiler.Compile());
        EXPECT_EQ(compiler.Status().Errors, 0);
        EXPECT_EQ(compiler.Header.TotalLength, uint32_t(form->clips->GetTotalLength()));
        EXPECT_EQ(compiler.Status().Frames, form->clips->GetTotalLength());
    }
}

TEST_F(Film, PreviewRangeAndTheRunThroughTheFollowingClips)
{
    openFilm("abc");
    form->clips->GetClip(2)->StartFrame = 2;
    form->clips->GetClip(2)->StopFrame = 12;

    // A cut of 2 frames plays from the position to the end of the shot.
    form->FramePtrPlay(0, 5, 3, 5, false);
    EXPECT_EQ(form->player->Start(), 5);
    EXPECT_EQ(form->player->Stop(), 16);
    form->FramePtrPlay(0, 5, 3, 6, false);
    EXPECT_EQ(form->player->Start(), 3);
    EXPECT_EQ(form->player->Stop(), 6);

    form->clips->SetClipIndex(1);
    form->player->SetPlaying(true);
    bool handled = false;
    form->playerFinish(handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(form->clips->GetClipIndex(), 2);
    EXPECT_TRUE(form->player->IsPlaying());
    EXPECT_EQ(form->player->Start(), 2);
    EXPECT_EQ(form->player->Stop(), 12);
    // After the last clip the preview stops there.
    form->playerFinish(handled);
    EXPECT_EQ(form->clips->GetClipIndex(), 2);
    EXPECT_FALSE(form->player->IsPlaying());
}

// Colours in the display's picture: a scene has many, an empty one one.
int coloursShown(engine::TDisplay* display)
{
    const QImage picture = display->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2)
            colours.insert(picture.pixel(x, y));
    return int(colours.size());
}

TEST_F(Film, EveryWayAPreviewEndsLeavesTheEditorAsBefore)
{
    struct Case { const char* what; int32_t clip; std::function<void(Treelsmith&)> end; };
    // Plays the player on until it stops by itself.
    const auto playToTheEnd = [](Treelsmith& f) {
        for (int i = 0; i < 400 && f.player->IsPlaying(); ++i)
            f.player->TimerTimer(&f.player->Timer, 5);
    };
    const Case cases[] = {
        { "end of the last clip", 1, playToTheEnd },
        { "end of the film from the first clip", 0, playToTheEnd },
        { "play button released", 1, [](Treelsmith& f) { f.FramePtr->BtPlay->click(); } },
        { "a key", 1, [](Treelsmith& f) { key(f.clips, Qt::Key_Up); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openFilm("ab");
        form->clips->GetClip(1)->StartFrame = 2;
        form->clips->GetClip(1)->StopFrame = 9;
        form->clips->SetClipIndex(c.clip);
        form->clipsclick();
        QCoreApplication::processEvents();
        const int32_t position = form->FramePtr->Position();
        ASSERT_GT(coloursShown(form->Display), 1);
        form->FramePtr->BtPlay->click();
        ASSERT_TRUE(form->player->IsPlaying());
        EXPECT_FALSE(form->clips->isEnabled());
        c.end(*form);
        QCoreApplication::processEvents();
        EXPECT_FALSE(form->player->IsPlaying());
        EXPECT_FALSE(form->FramePtr->BtPlay->isChecked()) << "the play button is up";
        for (QWidget* w : { static_cast<QWidget*>(form->clips), form->tb2, static_cast<QWidget*>(form->FramePtr->Frames) })
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_TRUE(form->FramePtr->isEnabled());
        EXPECT_TRUE(form->Display->Composer().Active());
        EXPECT_FALSE(form->FramePtr->Silent);
        // The current frame is drawn, and jogging moves and draws it.
        EXPECT_GT(coloursShown(form->Display), 1);
        const int32_t now = form->FramePtr->Position();
        if (c.clip == 1 && std::string(c.what) != "a key") {
            EXPECT_TRUE(now >= 2 && now <= 9) << now << " from " << position;
        }
        form->JogMouseDown(form->ToolButton5);
        form->JogMouseUp();
        EXPECT_EQ(form->FramePtr->Position(), std::max(now - 1, 0));
        EXPECT_EQ(form->tape->CurrentFrame, form->FramePtr->Position());
        EXPECT_GT(coloursShown(form->Display), 1);
        form.reset();
    }
}

TEST_F(Film, TheDisplayFollowsTheWindow)
{
    openFilm("ab");
    QCoreApplication::processEvents();
    struct Case { const char* what; QSize window; };
    const Case cases[] = {
        { "larger", QSize(1300, 860) },
        { "maximised beyond the display's limits", QSize(1900, 1060) },
        { "back to its design size", QSize(786, 502) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->resize(c.window);
        QCoreApplication::processEvents();
        for (int32_t clip : { 1, 0 }) {
            form->clips->SetClipIndex(clip);
            QCoreApplication::processEvents();
            const QSize shown = form->Display->size();
            const QImage picture = form->Display->grab().toImage();
            const QPoint offCentre = form->Display->geometry().center() - form->ColorPanel11->rect().center();
            EXPECT_LE(offCentre.manhattanLength(), 2) << "in the middle of its panel";
            // The scene fills the display (within the display's limits):
            // its pixels reach all four quarters.
            EXPECT_EQ(form->Display->Composer().ViewWidth, std::min(shown.width(), 1200));
            EXPECT_EQ(form->Display->Composer().ViewHeight, std::min(shown.height(), 900));
            const QRgb corner = picture.pixel(shown.width() - 3, shown.height() - 3);
            EXPECT_NE(corner, picture.pixel(5, 5)) << "the bottom right corner is not the window's background";
        }
    }
}

TEST_F(Film, BrokenTrackFilesAreNamedAndTheFiguresFollowTheShotAsLoaded)
{
    // A clip made of the demo's shot folder, whose track files are broken
    // afterwards: one cut to 300 bytes, one whose first 64 bytes are noise.
    const fs::path shot = demo.project / "Zlomeny_Shot";
    fs::copy(demo.shots[0], shot);
    openFilm("a");
    auto clip = CreateClip(StoredPathOfLocal(local(shot)));
    clip->StartFrame = 2;
    clip->StopFrame = 15;
    clip->TrackMask.fill('X');
    form->clips->AddClip(std::move(clip));
    fs::resize_file(shot / "Kocka.trc", 300);
    {
        std::vector<uint8_t> bytes = fileBytes(shot / "Pes.trc");
        uint32_t x = 7;
        for (size_t i = 0; i < 64; ++i) {
            x = x * 134775813u + 1u;
            bytes[i] = uint8_t(x >> 24);
        }
        platform::writeFileAtomically(shot / "Pes.trc", bytes);
    }
    messages.clear();
    form->clips->SetClipIndex(1);
    form->clipsclick();
    // The shot loads without the two; the status line says which and why,
    // and the clip's figures follow the shot as loaded (one frame).
    const QString status = form->Statusb->text();
    EXPECT_TRUE(status.contains(QStringLiteral("Kocka.trc ("))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("Pes.trc (není to soubor stopy)"))) << status.toStdString();
    EXPECT_FALSE(status.contains(QStringLiteral("Louka.trc"))) << status.toStdString();
    EXPECT_EQ(form->tape->GetFrameCount(), 1);
    EXPECT_EQ(form->FramePtr->FrameCount(), 1);
    EXPECT_EQ(form->pclen->text(), QStringLiteral("00:00.0"));
    EXPECT_EQ(form->pinfo->text(), QStringLiteral(" 1 / 2   Zlomeny_Shot   00:00.0   [00:00.0 >> 00:00.0]"));
    EXPECT_TRUE(messages.isEmpty());
    // The clip keeps its cut for when the files are whole again.
    EXPECT_EQ(form->clips->GetClip(1)->StopFrame, 15);

    // The shot chooser's preview names them too: a tape without the tape
    // signature is read as the folder of its name.
    fs::rename(shot, demo.project / "Zlomeny");
    platform::writeFileAtomically(demo.project / "Zlomeny.tape", std::vector<uint8_t>(12, 'x'));
    TshotDlg chooser(nullptr);
    chooser.dirs->SetDirectory(local(demo.project));
    for (int row = 0; row < chooser.LbShots->count(); ++row)
        if (chooser.LbShots->item(row)->text().contains(QStringLiteral("Zlomeny")))
            chooser.LbShots->setCurrentRow(row);
    EXPECT_EQ(chooser.GetShotName(), local(demo.project / "Zlomeny.tape"));
    EXPECT_FALSE(chooser.Skipped->isHidden());
    EXPECT_TRUE(chooser.Skipped->text().contains(QStringLiteral("Kocka.trc"))) << chooser.Skipped->text().toStdString();
    EXPECT_TRUE(chooser.Skipped->text().contains(QStringLiteral("Pes.trc"))) << chooser.Skipped->text().toStdString();
    chooser.LbShots->setCurrentRow(chooser.LbShots->currentRow() == 0 ? 1 : 0);
    EXPECT_TRUE(chooser.Skipped->isHidden()) << "a whole shot skips nothing";
}

TEST_F(Film, HeldJogButtonStepsAtOnceThenAfterHalfASecondThenEveryTenth)
{
    openFilm("a");
    form->FramePtr->SetPosition(0);
    mouse(form->ToolButton9, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    EXPECT_EQ(form->FramePtr->Position(), 5);
    EXPECT_EQ(form->Timer2->interval(), 500);
    form->Timer2Timer();
    EXPECT_EQ(form->FramePtr->Position(), 10);
    EXPECT_EQ(form->Timer2->interval(), 100);
    form->Timer2Timer();
    form->Timer2Timer();
    EXPECT_EQ(form->FramePtr->Position(), 15);
    mouse(form->ToolButton9, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::NoButton);
    EXPECT_FALSE(form->Timer2->isActive());
    EXPECT_EQ(form->JogStep, 0);
}

}

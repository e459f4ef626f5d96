// Corvanta's main window on a home folder with every kind of entry: the
// lists and labels it shows, the preview page each kind gets, the cassette
// player's controls, and errors shown instead of crashing.

#include "tests/manager/ManagerHome.h"

#include "engine/controls/ColorPanel.h"
#include "engine/controls/TapeServ.h"
#include "engine/controls/ZoPlayer.h"
#include "engine/core/files/ZoFiles.h"
#include "manager/Manager.h"
#include "manager/MediaPlayer.h"
#include "manager/Pages.h"
#include "manager/clipXplayer.h"
#include "platform/codepage/Cp1250.h"
#include "platform/paths/PathMapper.h"
#include "tests/support/EventLoop.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QStatusTipEvent>
#include <QListWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using manager::TZOTAManager;

namespace {

class ManagerFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = testsupport::writeManagerHome(platform::localPath(engine::HomeDir()));
        form = std::make_unique<TZOTAManager>(engine::ProjectsDir());
        form->MPlayer->SetAudioOutput(QStringLiteral("null"));
        form->show();
        form->activateWindow();
        testsupport::processEventsUntil([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }, 2000);
    }
    void TearDown() override { form.reset(); }

    static int rowOf(const QListWidget* list, const QString& name)
    {
        // Items keep their entry's stored path apart from their text.
        for (int i = 0; i < list->count(); ++i)
            if (platform::fromCp1250Path(list->item(i)->data(Qt::UserRole).toByteArray().toStdString())
                    .endsWith(QStringLiteral("\\") + name))
                return i;
        return -1;
    }
    void selectGroup(int index) { form->TabGroups->setCurrentIndex(index); }
    void selectProject(const QString& name)
    {
        const int row = rowOf(form->lbProjects, name);
        ASSERT_GE(row, 0) << name.toStdString();
        form->lbProjects->setCurrentRow(row);
    }
    void selectShot(const QString& name)
    {
        const int row = rowOf(form->LbShots, name);
        ASSERT_GE(row, 0) << name.toStdString();
        form->LbShots->setCurrentRow(row);
    }
    void openScene()
    {
        selectGroup(2);
        selectProject(QStringLiteral("Scene.2_Project"));
    }
    int page() const { return form->players->PageIndex(); }
    // Through the window, as the pointer's presses and releases come.
    void clickOn(QWidget* w, const QRect& item) const
    {
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, w->mapTo(form.get(), item.center()));
    }
    QRect selectedRow(const QListWidget* list) const { return list->visualItemRect(list->currentItem()); }

    testsupport::ManagerHome home;
    std::unique_ptr<TZOTAManager> form;
};

TEST_F(ManagerFormTest, StartShowsTheListsAndPreviewsTheFirstEntry)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Corvanta Manager"));
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    ASSERT_EQ(form->TabGroups->count(), 3);
    EXPECT_EQ(form->TabGroups->tabText(0), QStringLiteral("  Demo  "));
    EXPECT_EQ(form->TabGroups->tabText(1), QStringLiteral("  Film  "));
    EXPECT_EQ(form->TabGroups->tabText(2), QStringLiteral("  Film  "));
    EXPECT_EQ(form->LbGroup->text(), QStringLiteral("Demo_Group"));
    EXPECT_EQ(form->LbProject->text(), QStringLiteral("Demo_Project"));
    EXPECT_EQ(form->LbShot->text(), QStringLiteral("Prochazka_Shot"));
    EXPECT_EQ(page(), 1);
    EXPECT_TRUE(form->Player->IsPlaying());

    selectGroup(1);  // Film._Group: no projects
    EXPECT_EQ(form->lbProjects->count(), 0);
    EXPECT_EQ(form->LbShots->count(), 0);
    EXPECT_EQ(form->LbGroup->text(), QStringLiteral("Film"));
    EXPECT_EQ(form->LbProject->text(), QString());
    EXPECT_EQ(form->LbShot->text(), QString());

    selectGroup(2);
    EXPECT_EQ(form->LbGroup->text(), QStringLiteral("Film_Group"));
    ASSERT_EQ(form->lbProjects->count(), 3);
    EXPECT_EQ(form->LbProject->text(), QStringLiteral("Les [1]_Project"));
}

TEST_F(ManagerFormTest, EachKindOfEntryPlaysOnItsPage)
{
    openScene();
    EXPECT_EQ(form->LbProject->text(), QStringLiteral("Scene"));

    selectShot(QStringLiteral("Chůze_Shot"));
    EXPECT_EQ(page(), 1);
    EXPECT_TRUE(form->Player->IsPlaying());
    EXPECT_EQ(form->LbShot->text(), QStringLiteral("Chůze_Shot"));

    selectShot(QStringLiteral("Film.zot"));
    EXPECT_EQ(page(), 2);
    EXPECT_FALSE(form->Player->IsPlaying());
    EXPECT_TRUE(form->cplayer->Playing());
    EXPECT_TRUE(form->btxplay->isChecked());
    EXPECT_TRUE(form->cplayer->Loop());
    EXPECT_TRUE(form->cplayer->SoundOn());
    EXPECT_TRUE(testsupport::processEventsUntil([this] { return !form->cinfo->text().isEmpty(); }, 5000));
    EXPECT_EQ(form->cinfo->text(), QStringLiteral("  Film | Autor | Info    Clips:1  Time:0:01:00"));

    // Fast forward while the button is held.
    emit form->btxrew->pressed();
    EXPECT_EQ(form->cplayer->StepsPerFrame(), 4);
    emit form->btxrew->released();
    EXPECT_EQ(form->cplayer->StepsPerFrame(), 20);
    form->btxplay->click();
    EXPECT_FALSE(form->cplayer->Playing());

    selectShot(QStringLiteral("Klip.avi"));
    EXPECT_EQ(page(), 3);
    EXPECT_FALSE(form->cplayer->Playing());
    EXPECT_TRUE(form->MPlayer->IsOpen());
    EXPECT_TRUE(form->MPlayer->ButtonsEnabled());
    EXPECT_TRUE(testsupport::processEventsUntil([this] { return form->MPlayer->FramesShown() > 1; }));
    // The video at its own size in the middle of the video area.
    EXPECT_EQ(form->MPlayer->DisplayRect(),
              TZOTAManager::CenterRect(QRect(0, 0, 160, 120), QRect(0, 0, form->Panel2->width(), form->Panel2->height())));

    // A clip project previews nothing: the video goes on.
    selectShot(QStringLiteral("Film.zpj"));
    EXPECT_EQ(page(), 3);
    EXPECT_TRUE(form->MPlayer->IsOpen());

    // Leaving the video closes it.
    selectShot(QStringLiteral("Tanec.tape"));
    EXPECT_EQ(page(), 1);
    EXPECT_FALSE(form->MPlayer->IsOpen());
    EXPECT_FALSE(form->MPlayer->ButtonsEnabled());
}

TEST_F(ManagerFormTest, EntriesThatCannotBeReadShowTheirError)
{
    openScene();
    selectShot(QStringLiteral("Film.zot"));
    ASSERT_TRUE(form->cplayer->Playing());
    // The damaged cassette is found out by the player's first step.
    form->Hintbar->clear();
    selectShot(QStringLiteral("Broken.zot"));
    EXPECT_EQ(page(), 2);
    EXPECT_TRUE(testsupport::processEventsUntil(
        [this] { return form->LbShot->text() == QStringLiteral("Broken - [INVALID FILE FORMAT]"); }, 5000));
    EXPECT_FALSE(form->Hintbar->text().trimmed().isEmpty());
    EXPECT_FALSE(form->cplayer->Playing());
    // A cassette file that has gone since the list was read.
    fs::remove(home.scene / "Film.zot");
    form->Hintbar->clear();
    selectShot(QStringLiteral("Film.zot"));
    EXPECT_EQ(form->LbShot->text(), QStringLiteral("Film - [INVALID FILE FORMAT]"));
    EXPECT_FALSE(form->Hintbar->text().trimmed().isEmpty());
    EXPECT_FALSE(form->cplayer->Playing());
    // A video that is none.
    std::ofstream(home.scene / "Zlomek.avi") << "no video";
    form->ReadShots();
    selectShot(QStringLiteral("Zlomek.avi"));
    EXPECT_TRUE(testsupport::processEventsUntil([this] { return form->LbShot->text().endsWith("[INVALID FILE FORMAT]"); }));
    EXPECT_FALSE(form->MPlayer->IsOpen());
}

// A shot that loads without some of its files is marked as the entries
// that cannot be read are, and the hint says what it lacks.
TEST_F(ManagerFormTest, ShotsThatLackSomeOfTheirFilesAreMarked)
{
    fs::resize_file(home.scene / u8"Chůze_Shot" / "Kocka.trc", 300);
    openScene();
    struct Case {
        QString entry;
        QString label;
        QString hint;  // what the hint bar holds, empty: nothing new
    };
    const Case cases[] = {
        { QStringLiteral("Tanec.tape"), QStringLiteral("Tanec"), QString() },
        { QStringLiteral("Broken.tape"), QStringLiteral("Broken - [INVALID FILE FORMAT]"), QString::fromUtf8("neplatný formát") },
        { QString::fromUtf8("Chůze_Shot"), QString::fromUtf8("Chůze_Shot - [INVALID FILE FORMAT]"), QStringLiteral("Kocka.trc") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        form->Hintbar->clear();
        selectShot(c.entry);
        EXPECT_EQ(page(), 1);
        EXPECT_EQ(form->LbShot->text(), c.label);
        if (c.hint.isEmpty())
            EXPECT_TRUE(form->Hintbar->text().trimmed().isEmpty()) << form->Hintbar->text().toStdString();
        else
            EXPECT_TRUE(form->Hintbar->text().contains(c.hint)) << form->Hintbar->text().toStdString();
    }
    // The shot plays what it has: the tracks that loaded.
    EXPECT_TRUE(form->Player->IsPlaying());
    EXPECT_EQ(form->TapeServer->GetTrackCount(), 2);
    // A re-read of the lists keeps the mark.
    form->ReadShots();
    EXPECT_EQ(form->LbShot->text(), QString::fromUtf8("Chůze_Shot - [INVALID FILE FORMAT]"));
}

TEST_F(ManagerFormTest, EntriesNamedWithBracketsArePreviewed)
{
    selectGroup(2);
    selectProject(QStringLiteral("Les [1]_Project"));
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(form->LbShot->text(), QStringLiteral("Les [a]_Shot"));
    EXPECT_GT(form->Player->Stop(), 0);
    selectShot(QStringLiteral("Les [b].avi"));
    EXPECT_EQ(page(), 3);
    EXPECT_TRUE(testsupport::processEventsUntil([this] { return form->MPlayer->FramesShown() > 0; }));
    EXPECT_EQ(form->LbShot->text(), QStringLiteral("Les [b]"));
}

// Entries whose names the code page cannot hold are listed under their own
// names and previewed from their real files.
TEST_F(ManagerFormTest, EntriesNamedOutsideTheCodePageAreListedAndPreviewed)
{
    fs::copy(home.scene / u8"Chůze_Shot", home.scene / u8"日本_Shot", fs::copy_options::recursive);
    fs::copy(home.scene / "Tanec.tape", home.scene / u8"日本 Ω.tape");
    fs::copy(home.scene / "Film.zot", home.scene / u8"映画.zot");
    fs::copy(home.scene / "Klip.avi", home.scene / u8"映画.avi");
    openScene();
    const struct { const char* name; const char* label; int page; } cases[] = {
        { "日本_Shot", "日本_Shot", 1 },
        { "日本 Ω.tape", "日本 Ω", 1 },
        { "映画.zot", "映画", 2 },
        { "映画.avi", "映画", 3 },
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const int row = rowOf(form->LbShots, name);
        ASSERT_GE(row, 0) << c.name;
        EXPECT_TRUE(form->LbShots->item(row)->text().contains(name)) << c.name;
        form->LbShots->setCurrentRow(row);
        EXPECT_EQ(page(), c.page) << c.name;
        if (c.page == 1) {
            EXPECT_EQ(form->TapeServer->Invalid, 0) << c.name;
            EXPECT_GT(form->Player->Stop(), 0) << c.name;
        } else if (c.page == 2) {
            EXPECT_TRUE(testsupport::processEventsUntil([this] { return !form->cinfo->text().isEmpty(); }, 5000));
            EXPECT_TRUE(form->cplayer->Playing());
        } else {
            EXPECT_TRUE(testsupport::processEventsUntil([this] { return form->MPlayer->FramesShown() > 0; }));
        }
        EXPECT_EQ(form->LbShot->text(), QString::fromUtf8(c.label)) << c.name;
        EXPECT_EQ(platform::localPath(form->ShotPath()), home.scene / fs::path(std::u8string(reinterpret_cast<const char8_t*>(c.name))))
            << c.name;
    }
}

TEST_F(ManagerFormTest, ReReadsKeepTheSelectedIndex)
{
    openScene();
    form->LbShots->setCurrentRow(3);
    std::ofstream(home.scene / "Alpha.zot").put('x');
    form->ReadShots();
    EXPECT_EQ(form->LbShots->currentRow(), 3);
    EXPECT_TRUE(form->LbShots->item(3)->text().endsWith(QStringLiteral("\\Broken.zot")));
    const int project = form->lbProjects->currentRow();
    form->ReadGroups();
    EXPECT_EQ(form->TabGroups->currentIndex(), 2);
    EXPECT_EQ(form->lbProjects->currentRow(), project);
    EXPECT_EQ(form->LbShots->currentRow(), 3);
}

TEST_F(ManagerFormTest, ClickOnTheSelectedGroupOrProjectReadsItAgain)
{
    openScene();
    struct Case {
        const char* what;
        QWidget* area;
        QRect item;
        fs::path madeElsewhere;
        QListWidget* list;
    };
    const Case cases[] = {
        { "group", form->TabGroups, form->TabGroups->tabRect(2), home.scene.parent_path() / "Zadni_Project",
          form->lbProjects },
        { "project", form->lbProjects->viewport(), selectedRow(form->lbProjects), home.scene / "Strih.zpj",
          form->LbShots },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QString::fromStdString(c.madeElsewhere.filename().string());
        fs::create_directory(c.madeElsewhere);
        ASSERT_EQ(rowOf(c.list, name), -1);
        clickOn(c.area, c.item);
        EXPECT_GE(rowOf(c.list, name), 0);
        EXPECT_EQ(form->TabGroups->currentIndex(), 2);
        EXPECT_EQ(form->LbProject->text(), QStringLiteral("Scene"));
    }
}

TEST_F(ManagerFormTest, ClickOnTheSelectedShotPlaysItAgain)
{
    openScene();
    selectShot(QStringLiteral("Tanec.tape"));
    ASSERT_TRUE(testsupport::processEventsUntil([this] { return !form->Player->IsPlaying(); }, 20000));
    clickOn(form->LbShots->viewport(), selectedRow(form->LbShots));
    EXPECT_TRUE(form->Player->IsPlaying());
    EXPECT_LE(form->Player->Position(), form->Player->Start() + 1);
}

TEST_F(ManagerFormTest, DoubleClickOnTheSelectedShotLeavesItToTheEditor)
{
    std::vector<QString> messages;
    form->ShowMessage = [&](const QString& Message) { messages.push_back(Message); };
    openScene();
    selectShot(QStringLiteral("Tanec.tape"));
    ASSERT_TRUE(form->Player->IsPlaying());
    const QRect item = selectedRow(form->LbShots);
    QTest::mouseDClick(form->windowHandle(), Qt::LeftButton, {}, form->LbShots->viewport()->mapTo(form.get(), item.center()));
    // No animation program here: it is not started, and the shot stays
    // closed for it all the same.
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_FALSE(form->Player->IsPlaying());
    EXPECT_TRUE(form->TapeServer->IsEmpty());
}

TEST_F(ManagerFormTest, ListPanelMovesAndDeactivationStopsTheCassetteDisplay)
{
    EXPECT_GT(form->Listpanel->x(), form->ColorPanel10->x());
    form->SpeedButton1->click();
    form->layout()->activate();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->ListpanelLeft());
    EXPECT_LT(form->Listpanel->x(), form->ColorPanel10->x());
    form->SpeedButton1->click();
    QCoreApplication::processEvents();
    EXPECT_GT(form->Listpanel->x(), form->ColorPanel10->x());

    openScene();
    selectShot(QStringLiteral("Film.zot"));
    EXPECT_TRUE(form->cplayer->Active());
    form->FormDeactivate();
    EXPECT_FALSE(form->cplayer->Active());
}

TEST_F(ManagerFormTest, HintsShowInTheHintBar)
{
    QStatusTipEvent tip(QStringLiteral("Seznam projektů"));
    QCoreApplication::sendEvent(form.get(), &tip);
    EXPECT_EQ(form->Hintbar->text(), QStringLiteral("  Seznam projektů"));
}

TEST(ManagerFormEmpty, AnEmptyHomeStartsWithEmptyLists)
{
    fs::remove_all(platform::localPath(engine::HomeDir()) / "Projects");
    TZOTAManager form(engine::ProjectsDir());
    form.show();
    EXPECT_EQ(form.TabGroups->count(), 0);
    EXPECT_EQ(form.lbProjects->count(), 0);
    EXPECT_EQ(form.LbShots->count(), 0);
    EXPECT_EQ(form.LbGroup->text(), QString());
    EXPECT_EQ(form.players->PageIndex(), 0);
    form.ReadGroups();
    EXPECT_EQ(form.TabGroups->count(), 0);
}

TEST(ManagerFormText, HeaderLineShowsTheLengthAsATime)
{
    struct Case {
        int32_t frames;
        const char* time;
    };
    for (const Case& c : { Case { 300, "0:01:00" }, Case { 0, "0:00:00" }, Case { 18004, "1:00:00" },
                           Case { 432000 + 5, "0:00:01" } })
        EXPECT_EQ(TZOTAManager::HeaderLine(2, c.frames, "A", "B", "C"),
                  QStringLiteral("  A | B | C    Clips:2  Time:") + c.time);
    EXPECT_EQ(TZOTAManager::CenterRect(QRect(0, 0, 400, 300), QRect(0, 0, 200, 100)), QRect(-100, -100, 400, 300));
}

}

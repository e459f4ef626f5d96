#include "editor/ushotDlg.h"

#include "engine/controls/TapeServ.h"
#include "engine/core/files/ZoFiles.h"
#include "engine/controls/ZoPlayer.h"
#include "tests/editor/FilmEditorFixture.h"
#include "tests/support/EventLoop.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

using ShotChooser = FilmEditorTest;

std::vector<std::string> listedNames(const TshotDlg& chooser)
{
    std::vector<std::string> names;
    for (int i = 0; i < chooser.LbShots->count(); ++i)
        names.push_back(engine::FileNameNoExt(chooser.LbShots->item(i)->data(Qt::UserRole).toByteArray().toStdString()));
    return names;
}

TEST_F(ShotChooser, ListsTheTapesOfTheFolderShown)
{
    const fs::path folder = dir.path() / "Projects" / "Les_Group" / "Jih_Project";
    fs::create_directories(folder / "c_Shot");
    fs::create_directories(dir.path() / "Projects" / "Les_Group" / "Sever_Project");
    for (const char* name : { "b.tape", "a.tape" })
        fs::copy_file(demo.project / "Tanec.tape", folder / name);
    fs::copy_file(demo.project / "Tanec.tape", folder / "notes.txt");

    TshotDlg chooser(nullptr);
    chooser.SetProjectFolder(platform::toCp1250(local(folder)));
    // The project list holds the projects beside the clip project's folder.
    ASSERT_EQ(chooser.ProjectEntries().size(), 2u);
    EXPECT_EQ(chooser.CBProject->currentIndex(), 0);
    EXPECT_EQ(engine::FileNameNoExt(chooser.ProjectEntries()[0]), "Jih_Project");

    // The shots are those of the folder the folder list shows.
    chooser.dirs->SetDirectory(local(folder));
    EXPECT_EQ(listedNames(chooser), (std::vector<std::string> { "a", "b" }));
    chooser.dirs->SetDirectory(local(dir.path() / "Projects"));
    EXPECT_TRUE(listedNames(chooser).empty());
}

TEST_F(ShotChooser, NameFieldIsTrimmedAndOkWaitsForAShot)
{
    TshotDlg chooser(nullptr);
    chooser.SetShotName(QStringLiteral("  Clip_003 "));
    EXPECT_EQ(chooser.Edit1->text(), QStringLiteral("Clip_003"));
    // Only blanks are trimmed.
    chooser.Edit1->setText(QStringLiteral("  x y  "));
    EXPECT_EQ(chooser.GetShotName(), QStringLiteral("x y"));
    chooser.Edit1->setText(QStringLiteral("\tx\t"));
    EXPECT_EQ(chooser.GetShotName(), QStringLiteral("\tx\t"));
    // A proposed clip name is no shot.
    EXPECT_FALSE(chooser.BitBtn1->isEnabled());
}

TEST_F(ShotChooser, ClickedShotsArePreviewedAndNamed)
{
    tapes("ab");
    TshotDlg chooser(nullptr);
    chooser.dirs->SetDirectory(local(demo.project));
    const std::vector<std::string> listed = listedNames(chooser);
    ASSERT_EQ(listed, (std::vector<std::string> { "a", "b", "Tanec", "Ulice" }));

    chooser.LbShots->setCurrentRow(0);
    chooser.LbShots->setCurrentRow(1);
    EXPECT_EQ(chooser.GetShotName(), local(demo.project / "b.tape"));
    EXPECT_EQ(chooser.Tape->TapePath, platform::toCp1250(local(demo.project / "b.tape")));
    EXPECT_TRUE(chooser.Player->IsPlaying());
    EXPECT_TRUE(chooser.Player->Loop);
    EXPECT_TRUE(chooser.BitBtn1->isEnabled());

    // A shot that cannot be loaded: the error is shown, the name field keeps
    // its text and OK waits for another shot.
    fs::remove(demo.project / "a.tape");
    chooser.LbShots->setCurrentRow(0);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(chooser.GetShotName(), local(demo.project / "b.tape"));
    EXPECT_FALSE(chooser.BitBtn1->isEnabled());

    // Cancel leaves an empty name.
    chooser.BitBtn2->click();
    EXPECT_EQ(chooser.GetShotName(), QString());
    EXPECT_FALSE(chooser.Player->IsPlaying());
}

// Every click on an entry previews it: clicking the shot already selected
// reads it anew and plays it again from its start.
TEST_F(ShotChooser, AClickOnTheSelectedShotReadsItAnewAndPlaysItFromTheStart)
{
    tapes("ab");
    TshotDlg chooser(nullptr);
    chooser.dirs->SetDirectory(local(demo.project));
    chooser.show();
    const auto click = [&](int row) {
        const QPoint at = chooser.LbShots->visualItemRect(chooser.LbShots->item(row)).center();
        QTest::mouseClick(chooser.LbShots->viewport(), Qt::LeftButton, {}, at);
    };

    click(1);
    const int32_t danceFrames = chooser.Tape->GetFrameCount();
    EXPECT_EQ(chooser.Tape->TapePath, platform::toCp1250(local(demo.project / "b.tape")));
    ASSERT_TRUE(chooser.Player->IsPlaying());
    ASSERT_TRUE(processEventsUntil([&] { return chooser.Player->Position() > 2; }));

    // Another shot under the same name.
    fs::copy_file(demo.project / "Ulice.tape", demo.project / "b.tape", fs::copy_options::overwrite_existing);
    click(1);
    EXPECT_EQ(chooser.LbShots->currentRow(), 1);
    EXPECT_NE(chooser.Tape->GetFrameCount(), danceFrames) << "the shot is read anew";
    EXPECT_EQ(chooser.Player->Position(), 0);
    EXPECT_TRUE(chooser.Player->IsPlaying());
    EXPECT_EQ(chooser.GetShotName(), local(demo.project / "b.tape"));

    // One click, one load: a shot that cannot be loaded says so once per
    // click, the first time and again when it is clicked once more.
    fs::remove(demo.project / "a.tape");
    click(0);
    EXPECT_EQ(messages.size(), 1);
    click(0);
    EXPECT_EQ(messages.size(), 2);
    // A click below the entries runs nothing.
    const QPoint below(5, chooser.LbShots->viewport()->height() - 2);
    ASSERT_EQ(chooser.LbShots->itemAt(below), nullptr);
    QTest::mouseClick(chooser.LbShots->viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(messages.size(), 2);
}

// A tape whose name the code page cannot hold is listed under its own name,
// and clicking it previews it from its real file and names that file.
TEST_F(ShotChooser, TapesNamedOutsideTheCodePageAreListedAndPreviewed)
{
    const fs::path folder = dir.path() / "Projects" / "Les_Group" / u8"日本_Project";
    fs::create_directories(folder);
    fs::copy_file(demo.project / "Tanec.tape", folder / "a.tape");
    fs::copy_file(demo.project / "Tanec.tape", folder / u8"日本 Ω.tape");

    TshotDlg chooser(nullptr);
    chooser.dirs->SetDirectory(local(folder));
    ASSERT_EQ(chooser.LbShots->count(), 2);
    EXPECT_EQ(chooser.LbShots->item(1)->text(), local(folder / u8"日本 Ω.tape"));
    chooser.LbShots->setCurrentRow(1);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(chooser.Tape->Invalid, 0);
    EXPECT_TRUE(chooser.Player->IsPlaying());
    EXPECT_EQ(chooser.GetShotName(), local(folder / u8"日本 Ω.tape"));
    EXPECT_TRUE(chooser.BitBtn1->isEnabled());
}

}

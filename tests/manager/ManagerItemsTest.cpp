// The main form's item commands on a small home folder: new items with their
// default names, rename, delete, the menus' captions, copy and paste through
// the clipboard, and drag and drop through Qt's drag events.

#include "engine/core/files/ZoFiles.h"
#include "manager/Manager.h"
#include "manager/MediaPlayer.h"
#include "platform/codepage/Cp1250.h"
#include "platform/paths/PathMapper.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QTabBar>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using manager::TZOTAManager;

namespace {

void put(const fs::path& file, const std::string& content)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

std::string get(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ManagerItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        projects = platform::localPath(engine::ProjectsDir());
        fs::remove_all(projects);
        put(projects / "Film_Group" / "Les_Project" / "a.zpj", "clips");
        put(projects / "Film_Group" / "Les_Project" / "b.zot", "cassette");
        put(projects / "Film_Group" / "Noc_Project" / "c.zpj", "c");
        put(projects / "Film_Group" / "Noc_Project" / "Take_Shot" / "CAM.TCA", "cam");
        fs::create_directories(projects / "Zima_Group" / "Sníh_Project");
        QApplication::clipboard()->clear();
        form = std::make_unique<TZOTAManager>(engine::ProjectsDir());
        form->MPlayer->SetAudioOutput(QStringLiteral("null"));
        form->InputBox = [this](const QString& caption, const QString&, const QString& def) {
            captions.push_back(caption);
            defaults.push_back(def);
            return typed.isNull() ? def : typed;
        };
        form->AskYes = [this](const QString& text, const QString&) {
            questions.push_back(text);
            return answerYes;
        };
        form->ShowMessage = [this](const QString& text) { messages.push_back(text); };
        form->resize(774, 467);
        form->show();
    }
    void TearDown() override
    {
        form.reset();
        QApplication::clipboard()->clear();
    }
    fs::path les() const { return projects / "Film_Group" / "Les_Project"; }
    fs::path noc() const { return projects / "Film_Group" / "Noc_Project"; }
    static int rowOf(const QListWidget* list, const std::string& name)
    {
        for (int i = 0; i < list->count(); ++i)
            if (platform::fromCp1250Path(list->item(i)->data(Qt::UserRole).toByteArray().toStdString())
                    .endsWith(QString::fromStdString("\\" + name)))
                return i;
        return -1;
    }
    void select(QListWidget* list, const std::string& name)
    {
        const int row = rowOf(list, name);
        ASSERT_GE(row, 0) << name;
        list->setCurrentRow(row);
    }
    void clipboardFiles(const std::vector<fs::path>& files)
    {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const fs::path& f : files)
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(f.string())));
        data->setUrls(urls);
        QApplication::clipboard()->setMimeData(data);
    }
    QPoint itemCenter(QListWidget* list, int row) { return list->visualItemRect(list->item(row)).center(); }
    // A drag of files entering target at, moving there and (when drop) dropped;
    // whether the target took it.
    bool dragOnto(QWidget* target, const QPoint& at, const std::vector<fs::path>& files, bool drop)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const fs::path& f : files)
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(f.string())));
        data.setUrls(urls);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        if (!move.isAccepted())
            return false;
        if (drop) {
            QDropEvent dropEvent(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &dropEvent);
        }
        return true;
    }

    fs::path projects;
    std::unique_ptr<TZOTAManager> form;
    QString typed;  // null: Cancel, the default comes back
    bool answerYes = true;
    QStringList captions, defaults, questions, messages;
};

TEST_F(ManagerItemsTest, NewItemsOfferDefaultsAndCancelCreatesThem)
{
    select(form->lbProjects, "Les_Project");
    form->MNewClipsClick();
    form->MNewClipsClick();
    form->MNewClipsClick();
    form->BtAddShotClick();
    form->BtAddProjectClick();
    form->BtAddGroupClick();
    EXPECT_EQ(defaults, (QStringList{"Clip.zpj", "CLIP_01.zpj", "CLIP_02.zpj", "Shot 06", "Project 3", "Group 3"}));
    EXPECT_EQ(captions, (QStringList{QString::fromUtf8("Nový střih"), QString::fromUtf8("Nový střih"),
                                     QString::fromUtf8("Nový střih"), "Novy zaber", "Novy projekt",
                                     QString::fromUtf8("Nová skupina")}));
    for (const char* made : {"Clip.zpj", "CLIP_01.zpj", "CLIP_02.zpj"})
        EXPECT_EQ(fs::file_size(les() / made), 0u) << made;
    EXPECT_EQ(fs::file_size(les() / "Shot 06.Tape"), 12u);
    EXPECT_TRUE(fs::is_directory(projects / "Film_Group" / "Project 3._Project"));
    EXPECT_TRUE(fs::is_directory(projects / "Group 3._Group"));
    EXPECT_TRUE(messages.isEmpty());

    // A typed name with a separator makes nothing and says why; an emptied
    // box makes nothing silently.
    const auto count = std::distance(fs::recursive_directory_iterator(projects), fs::recursive_directory_iterator());
    typed = QStringLiteral("../Pryč");
    form->BtAddGroupClick();
    form->MNewClipsClick();
    EXPECT_EQ(messages.size(), 2);
    typed = QStringLiteral("");
    form->BtAddShotClick();
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(projects), fs::recursive_directory_iterator()), count);
}

TEST_F(ManagerItemsTest, RenameRefusesATakenNameAndDeleteLeavesAShotFolderWhole)
{
    select(form->lbProjects, "Noc_Project");
    put(noc() / "d.zpj", "d");
    form->ReadShots();
    select(form->LbShots, "c.zpj");
    typed = QStringLiteral("d");
    form->Pejmenuj1Click();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(get(noc() / "c.zpj"), "c");
    EXPECT_EQ(get(noc() / "d.zpj"), "d");
    typed = QStringLiteral("e");
    form->Pejmenuj1Click();
    EXPECT_EQ(get(noc() / "e.zpj"), "c");
    EXPECT_GE(rowOf(form->LbShots, "e.zpj"), 0);

    // "Zruš" deletes files: a shot folder stays whole, and the user is told.
    select(form->LbShots, "Take_Shot");
    messages.clear();
    answerYes = false;
    form->Zru1Click();
    EXPECT_TRUE(messages.isEmpty());
    answerYes = true;
    form->Zru1Click();
    EXPECT_EQ(get(noc() / "Take_Shot" / "CAM.TCA"), "cam");
    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[0].startsWith(QString::fromUtf8("Opravdu chcete trvale odstranit soubor\n\r[")));
    EXPECT_TRUE(questions[0].endsWith(QStringLiteral("Take_Shot]?")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8("Složka nebyla odstraněna"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("Take_Shot"))) << messages[0].toStdString();
    EXPECT_GE(rowOf(form->LbShots, "Take_Shot"), 0);

    // A file is deleted; one that cannot be (gone behind the list's back)
    // is reported.
    select(form->LbShots, "d.zpj");
    form->Zru1Click();
    EXPECT_FALSE(fs::exists(noc() / "d.zpj"));
    EXPECT_EQ(rowOf(form->LbShots, "d.zpj"), -1);
    select(form->LbShots, "e.zpj");
    fs::remove(noc() / "e.zpj");
    form->Zru1Click();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].startsWith(QString::fromUtf8("Operace se nezdařila"))) << messages[1].toStdString();
}

// A name the code page cannot hold is refused when typed (it would be made
// as "?? ?"); a file that already has such a name is listed, renamed, copied
// and deleted as itself.
TEST_F(ManagerItemsTest, NamesOutsideTheCodePage)
{
    select(form->lbProjects, "Noc_Project");
    const auto before = std::distance(fs::recursive_directory_iterator(projects), fs::recursive_directory_iterator());
    typed = QString::fromUtf8("日本 Ω");
    const std::function<void()> typing[] = {
        [this] { form->BtAddGroupClick(); },  [this] { form->BtAddProjectClick(); },
        [this] { form->BtAddShotClick(); },   [this] { form->MNewClipsClick(); },
        [this] { select(form->LbShots, "c.zpj"); form->Pejmenuj1Click(); },
    };
    for (const auto& type : typing) {
        messages.clear();
        type();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0], QString::fromUtf8("Název nesmí obsahovat znaky mimo středoevropskou znakovou sadu (日本Ω)."));
    }
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(projects), fs::recursive_directory_iterator()), before);
    EXPECT_EQ(get(noc() / "c.zpj"), "c");

    put(noc() / u8"日本.tape", "tape");
    form->ReadShots();
    select(form->LbShots, "日本.tape");
    EXPECT_EQ(platform::localPath(form->ShotPath()), noc() / u8"日本.tape");
    // Offered under its own name; left so, nothing is renamed or said.
    messages.clear();
    typed = QString();
    form->Pejmenuj1Click();
    EXPECT_EQ(defaults.last(), QString::fromUtf8("日本"));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(get(noc() / u8"日本.tape"), "tape");

    // Copied through the clipboard into another project, under its name.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(itemCenter(form->LbShots, form->LbShots->currentRow())),
                      QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->LbShots->viewport(), &press);
    form->ACutClick();
    select(form->lbProjects, "Les_Project");
    form->MPasteShotClick(true);
    EXPECT_EQ(get(les() / u8"日本.tape"), "tape");
    EXPECT_GE(rowOf(form->LbShots, "日本.tape"), 0);

    // Renamed to a name the code page holds, then deleted.
    select(form->LbShots, "日本.tape");
    typed = QStringLiteral("Noc");
    form->Pejmenuj1Click();
    EXPECT_EQ(get(les() / "Noc.tape"), "tape");
    EXPECT_FALSE(fs::exists(les() / u8"日本.tape"));
    select(form->lbProjects, "Noc_Project");
    select(form->LbShots, "日本.tape");
    form->Zru1Click();
    EXPECT_FALSE(fs::exists(noc() / u8"日本.tape"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ManagerItemsTest, MenuCaptionsFollowTheClipboardAndTheEntry)
{
    const struct { std::vector<fs::path> files; const char* project; bool projectOn; const char* shot; bool shotOn; } cases[] = {
        {{noc()}, "Vlož...  projekt", true, "Vlož ", false},
        {{noc() / "Take_Shot"}, "Vlož...  záběr", true, "Vlož  záběr", true},
        {{les() / "a.zpj", noc()}, "Vlož...  střih", true, "Vlož  střih", true},
        {{les() / "b.zot"}, "Vlož...  kazetu", true, "Vlož  kazetu", true},
        {{les() / "v.avi"}, "Vlož... ", false, "Vlož  videoklip", true},
        {{}, "Vlož... ", false, "Vlož ", false},
    };
    for (const auto& c : cases) {
        if (c.files.empty())
            QApplication::clipboard()->clear();
        else
            clipboardFiles(c.files);
        form->MProjectPopup();
        form->MShotPopup();
        EXPECT_EQ(form->MPasteProject->text(), QString::fromUtf8(c.project)) << c.project;
        EXPECT_EQ(form->MPasteProject->isEnabled(), c.projectOn) << c.project;
        EXPECT_EQ(form->MPasteShot->text(), QString::fromUtf8(c.shot)) << c.shot;
        EXPECT_EQ(form->MPasteShot->isEnabled(), c.shotOn) << c.shot;
    }
    select(form->lbProjects, "Les_Project");
    const struct { const char* entry; const char* caption; } edits[] = {
        {"a.zpj", "Edituj střih"}, {"b.zot", "Převeď kazetu do AVI"}};
    for (const auto& e : edits) {
        select(form->LbShots, e.entry);
        form->MShotPopup();
        EXPECT_EQ(form->MEditShot->text(), QString::fromUtf8(e.caption));
        EXPECT_TRUE(form->MEditShot->isEnabled());
    }
    EXPECT_EQ(TZOTAManager::EditShotCaption(engine::fkVideo), QString());
    EXPECT_EQ(TZOTAManager::AppendSuffix(QStringLiteral("Vlož projekt"), QString()), QStringLiteral("Vlož "));
}

TEST_F(ManagerItemsTest, CopyAndPasteThroughTheClipboard)
{
    // A press on the shot list offers the entry; the copy is a file list
    // that other programs read.
    select(form->lbProjects, "Noc_Project");
    const int row = rowOf(form->LbShots, "Take_Shot");
    ASSERT_GE(row, 0);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(itemCenter(form->LbShots, row)), QPointF(), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->LbShots->viewport(), &press);
    form->ACutClick();
    const QList<QUrl> urls = QApplication::clipboard()->mimeData()->urls();
    ASSERT_EQ(urls.size(), 1);
    EXPECT_EQ(urls[0].toLocalFile().toStdString(), (noc() / "Take_Shot").string());
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("text/uri-list")));

    // Pasted beside itself: a numbered copy, the source whole.
    form->MPasteShotClick(true);
    EXPECT_EQ(get(noc() / "TAKE_01_Shot" / "CAM.TCA"), "cam");
    EXPECT_EQ(get(noc() / "Take_Shot" / "CAM.TCA"), "cam");
    // A project pasted into its own group likewise.
    clipboardFiles({noc()});
    form->MPasteGroupClick(true);
    EXPECT_EQ(get(projects / "Film_Group" / "NOC_01_Project" / "c.zpj"), "c");
    // A file the project holds is skipped, and the hint bar says so.
    clipboardFiles({noc() / "c.zpj"});
    form->MPasteShotClick(true);
    EXPECT_TRUE(form->Hintbar->text().contains(QString::fromUtf8("již existuje")));
    // An empty clipboard pastes nothing, not the last files again.
    select(form->lbProjects, "Les_Project");
    QApplication::clipboard()->clear();
    form->MPasteShotClick(true);
    EXPECT_FALSE(fs::exists(les() / "c.zpj"));
}

TEST_F(ManagerItemsTest, DropsLandWhereTheyAreAimed)
{
    // A shot folder dropped on a project item lands there and selects it.
    select(form->lbProjects, "Noc_Project");
    const int les = rowOf(form->lbProjects, "Les_Project");
    ASSERT_TRUE(dragOnto(form->lbProjects->viewport(), itemCenter(form->lbProjects, les), {noc() / "Take_Shot"}, true));
    EXPECT_EQ(get(this->les() / "Take_Shot" / "CAM.TCA"), "cam");
    EXPECT_TRUE(form->ProjectPath().ends_with("\\Les_Project"));
    EXPECT_GE(rowOf(form->LbShots, "Take_Shot"), 0);

    // The shot list takes shots, clip projects and cassettes, not projects.
    EXPECT_FALSE(dragOnto(form->LbShots->viewport(), QPoint(5, 5), {noc()}, false));
    EXPECT_TRUE(dragOnto(form->LbShots->viewport(), QPoint(5, 5), {noc() / "c.zpj"}, true));
    EXPECT_EQ(get(this->les() / "c.zpj"), "c");

    // A project dropped on another group's tab lands in that group; over the
    // selected tab the drop is refused.
    const int film = form->TabGroups->currentIndex();
    const int zima = 1 - film;
    ASSERT_EQ(form->TabGroups->count(), 2);
    EXPECT_FALSE(dragOnto(form->TabGroups, form->TabGroups->tabRect(film).center(), {noc()}, false));
    ASSERT_TRUE(dragOnto(form->TabGroups, form->TabGroups->tabRect(zima).center(), {noc()}, true));
    EXPECT_EQ(get(projects / "Zima_Group" / "Noc_Project" / "c.zpj"), "c");
    EXPECT_EQ(form->TabGroups->currentIndex(), zima);
    EXPECT_TRUE(form->GroupPath().ends_with("\\Zima_Group"));
    EXPECT_GE(rowOf(form->lbProjects, "Noc_Project"), 0);
}

TEST_F(ManagerItemsTest, ADragStartsPastEightPixels)
{
    std::vector<QList<QUrl>> drags;
    form->StartDrag = [&](QMimeData* data) { drags.push_back(data->urls()); };
    select(form->lbProjects, "Noc_Project");
    QWidget* vp = form->lbProjects->viewport();
    const QPoint at = itemCenter(form->lbProjects, form->lbProjects->currentRow());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(vp, &press);
    for (const QPoint d : {QPoint(8, 0), QPoint(6, 5), QPoint(0, -8)}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at + d), QPointF(), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
    }
    EXPECT_TRUE(drags.empty());
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(6, 6)), QPointF(), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    ASSERT_EQ(drags.size(), 1u);
    ASSERT_EQ(drags[0].size(), 1);
    EXPECT_EQ(drags[0][0].toLocalFile().toStdString(), noc().string());
}

}

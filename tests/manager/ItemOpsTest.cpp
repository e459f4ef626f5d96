// The manager's item operations on a temporary projects folder: default and
// numbered names, new items, rename and delete, and what they refuse.

#include "manager/ItemOps.h"

#include "platform/codepage/Cp1250.h"
#include "platform/ipc/EditLock.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using manager::TItemResult;

namespace {

std::string get(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void put(const fs::path& file, const std::string& content)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

TEST(ItemNames, NumberedNames)
{
    const struct { const char* base; int n; const char* name; } cases[] = {
        {"Clip", 1, "CLIP_01"}, {"Shot12", 3, "SHOT_03"}, {"Take9", 100, "TAKE_100"},
        {"ab12", 5, "AB12_05"}, {"Scene2024", 7, "SCENE_07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager::NumberedName(c.base, c.n), c.name) << c.base;
}

TEST(ItemNames, NextFreeNameCountsUpIgnoringCase)
{
    const std::string p = "c:\\zota\\Projects\\A_Group\\B_Project\\";
    const struct { std::vector<std::string> list; const char* next; } cases[] = {
        {{}, "Clip.zpj"},
        {{p + "Shot.tape"}, "Clip.zpj"},
        {{p + "Clip.zpj"}, "CLIP_01.zpj"},
        {{p + "clip.ZPJ", p + "Clip_01.zpj"}, "CLIP_02.zpj"},
        {{p + "Clip.zpj", p + "CLIP_02.zpj"}, "CLIP_01.zpj"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager::DefaultClipsName(c.list), c.next) << c.list.size();
    std::vector<std::string> full = {p + "Clip.zpj"};
    for (int n = 1; n <= 99; ++n)
        full.push_back(p + manager::NumberedName("Clip", n) + ".zpj");
    EXPECT_EQ(manager::DefaultClipsName(full), "CLIP_99.zpj");
    EXPECT_EQ(manager::DefaultShotName(12), "Shot 013");
    EXPECT_EQ(manager::DefaultShotName(11), "Shot 012");
    EXPECT_EQ(manager::DefaultGroupName(0), "Group 1");
    EXPECT_EQ(manager::DefaultProjectName(2), "Project 3");
}

class ItemOpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path().toStdString();
        projects = root.string();
        group = projects + "\\Film_Group";
        project = group + "\\Les_Project";
        fs::create_directories(root / "Film_Group" / "Les_Project");
    }
    QTemporaryDir dir;
    fs::path root;
    std::string projects, group, project;
};

TEST_F(ItemOpsTest, NewItemsTakeTheirSuffixOnce)
{
    const struct { const char* what; manager::TItemOutcome out; const char* made; TItemResult result; } cases[] = {
        {"group", manager::NewGroup(projects, "Film"), "Film._Group", TItemResult::Done},
        {"group with its suffix", manager::NewGroup(projects, "Film._Group"), "Film._Group", TItemResult::Exists},
        {"group with a bare suffix", manager::NewGroup(projects, "Film_Group"), "Film_Group._Group", TItemResult::Done},
        {"project", manager::NewProject(group, "Noc"), "Film_Group/Noc._Project", TItemResult::Done},
        {"shot", manager::NewShot(project, "Shot 012"), "Film_Group/Les_Project/Shot 012.Tape", TItemResult::Done},
        {"shot with its extension", manager::NewShot(project, "Shot 012.tape"), "Film_Group/Les_Project/Shot 012.Tape",
         TItemResult::Exists},
        {"clips", manager::NewClips(project, "Clip.zpj"), "Film_Group/Les_Project/Clip.zpj", TItemResult::Done},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.out.Result, c.result) << c.what;
        EXPECT_TRUE(fs::exists(root / c.made)) << c.what;
    }
    EXPECT_TRUE(fs::is_directory(root / "Film._Group"));
    const std::string tape = get(root / "Film_Group/Les_Project/Shot 012.Tape");
    EXPECT_EQ(std::vector<uint8_t>(tape.begin(), tape.end()), manager::EmptyTape());
    EXPECT_EQ(fs::file_size(root / "Film_Group/Les_Project/Clip.zpj"), 0u);
}

TEST_F(ItemOpsTest, NamesThatLeaveTheFolderAndMissingFoldersAreRefused)
{
    const auto before = std::distance(fs::recursive_directory_iterator(root), fs::recursive_directory_iterator());
    for (const char* name : {"a/b", "..\\x", ".", "..", "/tmp/x"}) {
        EXPECT_EQ(manager::NewGroup(projects, name).Result, TItemResult::BadName) << name;
        EXPECT_EQ(manager::NewProject(group, name).Result, TItemResult::BadName) << name;
        EXPECT_EQ(manager::NewShot(project, name).Result, TItemResult::BadName) << name;
        EXPECT_EQ(manager::NewClips(project, name).Result, TItemResult::BadName) << name;
    }
    EXPECT_EQ(manager::NewShot(project, "").Result, TItemResult::Nothing);
    EXPECT_EQ(manager::NewProject("", "P").Result, TItemResult::NoFolder);
    EXPECT_EQ(manager::NewShot("", "S").Result, TItemResult::NoFolder);
    EXPECT_EQ(manager::NewClips(group + "\\Gone_Project", "C").Result, TItemResult::NoFolder);
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(root), fs::recursive_directory_iterator()), before);
}

TEST_F(ItemOpsTest, RenameKeepsTheExtensionAndNeverReplaces)
{
    const fs::path p = root / "Film_Group" / "Les_Project";
    put(p / "a.tape", "A");
    put(p / "b.tape", "B");
    put(p / "c.zpj", "C");
    fs::create_directories(p / "Take_Shot");
    const std::string a = project + "\\a.tape";

    const struct { const char* name; TItemResult result; const char* after; } cases[] = {
        {"b", TItemResult::Exists, "a.tape"},
        {"B.TAPE", TItemResult::Exists, "a.tape"},
        {"x/y", TItemResult::BadName, "a.tape"},
        {"", TItemResult::Nothing, "a.tape"},
        {"a", TItemResult::Nothing, "a.tape"},
        {"d.tape", TItemResult::Done, "d.tape"},
    };
    for (const auto& c : cases) {
        const manager::TItemOutcome out = manager::RenameEntry(a, c.name);
        EXPECT_EQ(out.Result, c.result) << c.name;
        EXPECT_EQ(get(p / c.after), "A") << c.name;
        EXPECT_EQ(get(p / "b.tape"), "B") << c.name;
    }
    EXPECT_EQ(manager::RenameEntry(project + "\\c.zpj", "e.txt").Path, project + "\\e.txt.zpj");
    EXPECT_EQ(get(p / "e.txt.zpj"), "C");
    EXPECT_EQ(manager::RenameEntry(project + "\\Take_Shot", "Noc_Shot").Result, TItemResult::Done);
    EXPECT_TRUE(fs::is_directory(p / "Noc_Shot"));
    EXPECT_EQ(manager::RenameEntry(project + "\\Noc_Shot", "e.txt.zpj").Result, TItemResult::Exists);
    EXPECT_EQ(manager::RenameEntry(project + "\\d.tape", "D").Result, TItemResult::Done);
    EXPECT_EQ(get(p / "D.tape"), "A");
    EXPECT_EQ(manager::RenameEntry(project + "\\gone.tape", "x").Result, TItemResult::Failed);
}

TEST_F(ItemOpsTest, DeleteRemovesFilesAndLeavesShotFoldersWhole)
{
    const fs::path p = root / "Film_Group" / "Les_Project";
    put(p / "Take_Shot" / "CAM.TCA", "cam");
    put(p / "Take_Shot" / "!x.trc", "t");
    put(p / "a.zot", "z");
    EXPECT_EQ(manager::DeleteEntry(project + "\\Take_Shot").Result, TItemResult::IsFolder);
    EXPECT_EQ(get(p / "Take_Shot" / "CAM.TCA"), "cam");
    EXPECT_EQ(get(p / "Take_Shot" / "!x.trc"), "t");
    EXPECT_EQ(manager::DeleteEntry(project + "\\a.zot").Result, TItemResult::Done);
    EXPECT_FALSE(fs::exists(p / "a.zot"));
    EXPECT_EQ(manager::DeleteEntry(project + "\\a.zot").Result, TItemResult::Failed);
}

TEST_F(ItemOpsTest, AClipProjectAnEditorHoldsIsNeitherRenamedNorRemoved)
{
    const fs::path p = root / "Film_Group" / "Les_Project";
    put(p / "Film.zpj", "clips");
    put(p / "Other.zpj", "other");
    const std::string film = project + "\\Film.zpj";
    platform::EditLock editor(QString::fromStdString((p / "Film.zpj").string()));
    ASSERT_EQ(editor.tryHold(), platform::EditLock::Outcome::Held);

    const struct { const char* what; manager::TItemOutcome out; } cases[] = {
        {"rename", manager::RenameEntry(film, "Jiny")},
        {"rename by a name in other letter case", manager::RenameEntry(project + "\\FILM.ZPJ", "Jiny")},
        {"delete", manager::DeleteEntry(film)},
        {"delete by a name in other letter case", manager::DeleteEntry(project + "\\film.zpj")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.out.Result, TItemResult::Held) << c.what;
        EXPECT_EQ(c.out.Holder, ::getpid()) << c.what;
        EXPECT_EQ(get(p / "Film.zpj"), "clips") << c.what;
    }
    // Another clip project of the folder is free.
    EXPECT_EQ(manager::RenameEntry(project + "\\Other.zpj", "Dalsi").Result, TItemResult::Done);

    editor.release();
    EXPECT_EQ(manager::RenameEntry(film, "Jiny").Result, TItemResult::Done);
    EXPECT_EQ(manager::DeleteEntry(project + "\\Jiny.zpj").Result, TItemResult::Done);
    EXPECT_FALSE(fs::exists(p / "Jiny.zpj"));
}

TEST_F(ItemOpsTest, PasteCopiesByKindAndNeverOntoItself)
{
    const fs::path p = root / "Film_Group" / "Les_Project";
    put(p / "Take_Shot" / "CAM.TCA", "cam");
    put(p / "a.zpj", "clips");
    put(p / "v.avi", "avi");
    fs::create_directories(root / "Other_Group" / "Noc._Project");
    put(root / "Other_Group" / "Noc._Project" / "n.tape", "n");
    const std::string other = projects + "\\Other_Group";
    const std::string noc = other + "\\Noc._Project";
    const std::vector<std::string> files = {project + "\\Take_Shot", project + "\\a.zpj", project + "\\v.avi",
                                            noc, project + "\\readme.txt"};

    // Into the project list: the shot folder under a numbered name beside
    // itself, the clip project skipped as taken, the AVI passed over, the
    // project copied into the group.
    manager::TPasteOutcome out = manager::PasteFiles(manager::TPasteInto::Projects, files, group, project, {});
    EXPECT_EQ(out.Copied, 2);
    EXPECT_EQ(out.Skipped, std::vector<std::string>{project + "\\a.zpj"});
    EXPECT_TRUE(out.Failed.empty());
    EXPECT_EQ(get(p / "TAKE_01_Shot" / "CAM.TCA"), "cam");
    EXPECT_EQ(get(root / "Film_Group" / "Noc._Project" / "n.tape"), "n");
    EXPECT_EQ(get(p / "a.zpj"), "clips");
    EXPECT_EQ(get(p / "Take_Shot" / "CAM.TCA"), "cam");

    // A project pasted into its own group: a numbered copy, the source whole.
    out = manager::PasteFiles(manager::TPasteInto::Groups, files, other, "", {});
    EXPECT_EQ(out.Copied, 1);
    EXPECT_EQ(get(root / "Other_Group" / "NOC_01._Project" / "n.tape"), "n");
    EXPECT_EQ(get(root / "Other_Group" / "Noc._Project" / "n.tape"), "n");
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "Other_Group" / "Noc._Project"), fs::directory_iterator()), 1);

    // The shot list takes the AVI but not the project; no project, no paste.
    const std::string les2 = group + "\\Noc._Project";
    out = manager::PasteFiles(manager::TPasteInto::Shots, files, group, les2, {});
    EXPECT_EQ(out.Copied, 3);
    EXPECT_EQ(get(root / "Film_Group" / "Noc._Project" / "v.avi"), "avi");
    EXPECT_FALSE(fs::exists(root / "Film_Group" / "Noc._Project" / "Noc._Project"));
    out = manager::PasteFiles(manager::TPasteInto::Shots, files, group, "", {});
    EXPECT_EQ(out.Copied, 0);
    EXPECT_TRUE(out.Skipped.empty() && out.Failed.empty());
}

}

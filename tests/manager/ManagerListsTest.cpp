// The manager's three lists read from the home folder: which entries, in
// which order, with which texts, images and paths, and which selection a
// re-read keeps.

#include "tests/manager/ManagerHome.h"

#include "engine/core/files/ZoFiles.h"
#include "manager/ManagerLists.h"
#include "platform/codepage/Cp1250.h"
#include "platform/paths/PathMapper.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using manager::TManagerLists;

namespace {

std::string cp(const char* utf8)
{
    return platform::toCp1250(QString::fromUtf8(utf8));
}

std::vector<std::string> names(const std::vector<manager::TListItem>& items)
{
    std::vector<std::string> out;
    for (const auto& item : items)
        out.push_back(platform::fromCp1250(item.Path.substr(item.Path.rfind('\\') + 1)).toStdString());
    return out;
}

class ManagerListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = testsupport::writeManagerHome(platform::localPath(engine::HomeDir()));
        lists.ReadGroups();
    }
    void selectGroup(const std::string& name)
    {
        for (size_t i = 0; i < lists.Groups().size(); ++i)
            if (names(lists.Groups())[i] == name)
                return lists.SelectGroup(static_cast<int32_t>(i));
        FAIL() << name;
    }
    void selectProject(const std::string& name)
    {
        for (size_t i = 0; i < lists.Projects().size(); ++i)
            if (names(lists.Projects())[i] == name)
                return lists.SelectProject(static_cast<int32_t>(i));
        FAIL() << name;
    }

    testsupport::ManagerHome home;
    TManagerLists lists { engine::ProjectsDir() };
};

TEST_F(ManagerListsTest, GroupsAreTabsInNameOrderWithTheSuffixRemoved)
{
    EXPECT_EQ(names(lists.Groups()), (std::vector<std::string> { "Demo_Group", "Film._Group", "Film_Group" }));
    std::vector<std::string> tabs;
    for (const auto& g : lists.Groups())
        tabs.push_back(TManagerLists::TabText(g.Path));
    EXPECT_EQ(tabs, (std::vector<std::string> { "  Demo  ", "  Film  ", "  Film  " }));
    // The first group, project and entry are selected at start.
    EXPECT_EQ(lists.GroupIndex(), 0);
    EXPECT_EQ(lists.ProjectIndex(), 0);
    EXPECT_EQ(lists.ShotIndex(), 0);
    EXPECT_EQ(lists.ShotLabel(false), "Prochazka_Shot");
    // The label keeps the suffix unless a dot made it an extension.
    selectGroup("Film_Group");
    EXPECT_EQ(lists.GroupLabel(), "Film_Group");
    selectGroup("Film._Group");
    EXPECT_EQ(lists.GroupLabel(), "Film");
}

TEST_F(ManagerListsTest, ProjectsOfAGroupWithTheirTexts)
{
    selectGroup("Film_Group");
    EXPECT_EQ(names(lists.Projects()),
              (std::vector<std::string> { "Les [1]_Project", "Scene.2_Project", "Žluťoučký_Project" }));
    std::vector<std::string> texts;
    for (const auto& p : lists.Projects())
        texts.push_back(TManagerLists::ProjectItemText(p.Path));
    EXPECT_EQ(texts, (std::vector<std::string> { "Les [1]  ", "Scene  ", cp("Žluťoučký  ") }));
    selectProject("Scene.2_Project");
    EXPECT_EQ(lists.ProjectLabel(), "Scene");
}

TEST_F(ManagerListsTest, ShotListHoldsEveryKindSortedByItsText)
{
    selectGroup("Film_Group");
    selectProject("Scene.2_Project");
    // Folders are shown in brackets and sort before the files; files of
    // other kinds and folders without the suffix are left out.
    EXPECT_EQ(names(lists.Shots()), (std::vector<std::string> { "Chůze_Shot", "Broken.tape", "Broken.zot", "Film.zot",
                                                                "Film.zpj", "Klip.avi", "Tanec.tape" }));
    struct Case {
        size_t index;
        int32_t image;
        int32_t openImage;
        const char* text;
    };
    for (const Case& c : { Case { 0, 6, 5, "Chůze  " }, Case { 1, 0, 5, "Broken  " }, Case { 3, 2, 2, "Film  " },
                           Case { 4, 1, 1, "Film  " }, Case { 5, 6, 6, "Klip  " } }) {
        const std::string& path = lists.Shots()[c.index].Path;
        EXPECT_EQ(TManagerLists::ShotImage(path, false), c.image) << c.index;
        EXPECT_EQ(TManagerLists::ShotImage(path, true), c.openImage) << c.index;
        EXPECT_EQ(TManagerLists::ShotItemText(path), cp(c.text)) << c.index;
    }
    EXPECT_EQ(lists.Shots()[0].Text.back(), ']');
    EXPECT_TRUE(lists.Shots()[0].IsFolder);
    EXPECT_EQ(TManagerLists::ShotImage("c:\\x\\a.txt", false), -1);
}

TEST_F(ManagerListsTest, NamesWithBracketsStillAddressTheirEntries)
{
    selectGroup("Film_Group");
    selectProject("Les [1]_Project");
    EXPECT_TRUE(fs::is_directory(platform::localPath(lists.ProjectPath())));
    ASSERT_EQ(names(lists.Shots()), (std::vector<std::string> { "Les [a]_Shot", "Les [b].avi" }));
    for (int32_t i = 0; i < 2; ++i) {
        lists.SelectShot(i);
        EXPECT_TRUE(fs::exists(platform::localPath(lists.ShotPath()))) << lists.ShotPath();
    }
    EXPECT_EQ(lists.ShotLabel(false), "Les [b]");
    EXPECT_EQ(lists.ShotLabel(true), "Les [b] - [INVALID FILE FORMAT]");
}

TEST_F(ManagerListsTest, ReReadsKeepTheIndexNotTheName)
{
    selectGroup("Film_Group");
    selectProject("Scene.2_Project");
    lists.SelectShot(3);
    ASSERT_EQ(names(lists.Shots())[3], "Film.zot");
    // A new entry sorting first moves every name one down; the index stays.
    std::ofstream(home.scene / "Alpha.zot").put('x');
    lists.ReadShots();
    EXPECT_EQ(lists.ShotIndex(), 3);
    EXPECT_EQ(names(lists.Shots())[3], "Broken.zot");
    // Re-reading the groups keeps all three indexes.
    const int32_t group = lists.GroupIndex();
    const int32_t project = lists.ProjectIndex();
    lists.ReadGroups();
    EXPECT_EQ(lists.GroupIndex(), group);
    EXPECT_EQ(lists.ProjectIndex(), project);
    EXPECT_EQ(lists.ShotIndex(), 3);
    // An index past the end of the re-read list selects nothing.
    lists.SelectShot(7);
    fs::remove(home.scene / "Tanec.tape");
    fs::remove(home.scene / "Alpha.zot");
    lists.ReadShots();
    EXPECT_EQ(lists.ShotIndex(), -1);
    EXPECT_EQ(lists.ShotPath(), "");
    // With nothing selected the next re-read starts at the first entry.
    lists.ReadShots();
    EXPECT_EQ(lists.ShotIndex(), 0);
}

TEST_F(ManagerListsTest, AGroupWithoutProjectsGivesEmptyListsAndLabels)
{
    selectGroup("Film._Group");
    EXPECT_TRUE(lists.Projects().empty());
    EXPECT_TRUE(lists.Shots().empty());
    EXPECT_EQ(lists.ProjectPath(), "");
    EXPECT_EQ(lists.ProjectLabel(), "");
    EXPECT_EQ(lists.ShotLabel(true), "");
}

TEST(ManagerListsEmpty, MissingOrEmptyProjectsFolderGivesEmptyLists)
{
    const fs::path root = platform::localPath(engine::HomeDir());
    fs::remove_all(root / "Projects");
    for (bool create : { false, true }) {
        if (create)
            fs::create_directories(root / "Projects");
        TManagerLists lists(engine::ProjectsDir());
        lists.ReadGroups();
        EXPECT_TRUE(lists.Groups().empty());
        EXPECT_EQ(lists.GroupIndex(), -1);
        EXPECT_EQ(lists.GroupLabel(), "");
        EXPECT_TRUE(lists.Shots().empty());
        lists.SelectGroup(3);
        lists.ReadShots();
        EXPECT_EQ(lists.ShotPath(), "");
    }
}

TEST(ManagerListsEmpty, AGroupThatVanishedLeavesTheLastOneSelected)
{
    const fs::path projects = platform::localPath(engine::HomeDir()) / "Projects";
    fs::remove_all(projects);
    for (const char* g : { "A_Group", "B_Group", "C_Group" })
        fs::create_directories(projects / g);
    TManagerLists lists(engine::ProjectsDir());
    lists.ReadGroups();
    lists.SelectGroup(2);
    fs::remove_all(projects / "C_Group");
    lists.ReadGroups();
    EXPECT_EQ(lists.GroupIndex(), 1);
    EXPECT_EQ(lists.GroupLabel(), "B_Group");
}

}

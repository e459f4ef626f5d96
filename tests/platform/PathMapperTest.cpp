#include "platform/codepage/Cp1250.h"
#include "platform/paths/FolderList.h"
#include "platform/paths/PathMapper.h"
#include "platform/settings/Settings.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace platform;

namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

// Stored form of a name written here in UTF-8.
std::string cp(const char* s)
{
    return toCp1250(u8(s));
}

void touch(const std::filesystem::path& file)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

std::filesystem::path fsPath(const char* utf8)
{
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8)));
}

}

TEST(PathMapper, StoredPathsOntoLocalFolders)
{
    const std::vector<DriveMapping> map {
        { "c:\\zota\\", "/home/u/zota/" },
        { "d:\\", "/mnt/d/" },
        { "D:/Filmy", "/srv/filmy/" },
    };
    struct Case {
        std::string stored;
        QString local;
    } cases[] = {
        { "c:\\zota\\\\Projects\\Les._Group", "/home/u/zota/Projects/Les._Group" },
        { "C:\\ZOTA\\bin\\animator.exe", "/home/u/zota/bin/animator.exe" },
        { "c:\\zota", "/home/u/zota" },
        { "c:\\zota\\", "/home/u/zota" },
        { "d:\\filmy\\a.tape", "/srv/filmy/a.tape" },  // the longer prefix wins
        { "d:\\filmyx\\a.tape", "/mnt/d/filmyx/a.tape" },
        { "D:\\X\\Props_Cat\\Tree.act", "/mnt/d/X/Props_Cat/Tree.act" },
        { "d:", "/mnt/d" },
        { cp("d:\\Scény\\Kůň.act"), u8("/mnt/d/Scény/Kůň.act") },
        { "c:\\zotax\\a", "" },  // c: itself is not mapped
        { "e:\\a.tape", "" },
        { "/home/u/zota/Projects\\x.tape", "/home/u/zota/Projects/x.tape" },
        { "Walk_Shot\\CAM.TCA", "Walk_Shot/CAM.TCA" },
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(mapStoredPath(c.stored, map), c.local) << c.stored;
}

TEST(PathMapper, ComponentsFoundIgnoringCase)
{
    testsupport::TempDir dir;
    const QString root = QString::fromStdString(dir.path().string());
    touch(dir.path() / fsPath("SCÉNY/Les._group/Walk_SHOT/cam.tca"));
    touch(dir.path() / fsPath("SCÉNY/kůň.ACT"));
    touch(dir.path() / "amb/Tree.act");
    touch(dir.path() / "amb/TREE.act");
    const std::vector<DriveMapping> map { { "d:\\", root } };

    struct Case {
        std::string stored;
        QString local;  // under root
    } cases[] = {
        { cp("d:\\Scény\\Les._Group\\Walk_Shot\\CAM.TCA"), u8("/SCÉNY/Les._group/Walk_SHOT/cam.tca") },
        { cp("D:\\SCÉNY\\KŮŇ.act"), u8("/SCÉNY/kůň.ACT") },
        { cp("d:\\scény\\"), u8("/SCÉNY") },
        // A new file lands in the folder that exists, under the given name.
        { cp("d:\\scény\\Nový.act"), u8("/SCÉNY/Nový.act") },
        { cp("d:\\scény\\chybí\\les._group"), u8("/SCÉNY/chybí/les._group") },
        // The exact name first; between two names differing in case only,
        // no guess.
        { "d:\\amb\\TREE.act", "/amb/TREE.act" },
        { "d:\\amb\\tree.act", "/amb/tree.act" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveCase(mapStoredPath(c.stored, map)), root + c.local) << c.stored;
}

class PathSettingsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(m_config.path().string()));
        m_root = QString::fromStdString(m_drive.path().string());
        Settings::setValue("DriveMap", QStringList { "d:\\=" + m_root });
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", m_oldConfig); }

    testsupport::TempDir m_config, m_drive;
    QString m_root;
    QByteArray m_oldConfig;
};

TEST_F(PathSettingsTest, LocalPathUsesDriveMapSetting)
{
    touch(m_drive.path() / fsPath("Filmy/Žába.TAPE"));
    EXPECT_EQ(localPath(cp("D:\\filmy\\žába.tape")).native(), (m_drive.path() / fsPath("Filmy/Žába.TAPE")).native());
    EXPECT_EQ(localPath("q:\\filmy").native(), "");
}

TEST(FolderOrder, LowerCasedThenBytes)
{
    struct Case {
        std::vector<std::string> sorted;
    } cases[] = {
        { { "a", "A_1", "AB", "B" } },
        // Czech letters fold with their capitals but sort by code, after z.
        { { "cap", "Dum", cp("dům"), "Zebra", cp("Šíp"), cp("Čáp"), cp("čáp") } },
        { { "", "Shot", "shot", "Shot 01", "shot.tape" } },
    };
    for (const Case& c : cases) {
        std::vector<std::string> names = c.sorted;
        std::reverse(names.begin(), names.end());
        std::sort(names.begin(), names.end(), nameLess);
        EXPECT_EQ(names, c.sorted);
        std::rotate(names.begin(), names.begin() + 1, names.end());
        std::stable_sort(names.begin(), names.end(), nameLess);
        EXPECT_EQ(names, c.sorted);
    }
}

TEST(FolderOrder, SuffixMasks)
{
    struct Case {
        std::string name, masks;
        bool match;
    } cases[] = {
        { "Les_GROUP", "*_Group", true },
        { "Les._Group", "*_Group", true },
        { "Les_Group.bak", "*_Group", false },
        { "x.tapex", "*.tape", false },
        { "Walk_shot", "*_Shot;*.zpj;*.zot;*.tape;*.avi", true },
        { "film.ZOT", "*_Shot;*.zpj;*.zot;*.tape;*.avi", true },
        { "film.zo", "*_Shot;*.zpj;*.zot;*.tape;*.avi", false },
        { "a.b", "?.?", true },
        { "ab.b", "?.?", false },
        { "abcbc", "a*bc", true },
        { "ab", "a*b*c", false },
        { "CAM.TCA", "", true },
        { "x", ";;x", true },
        { cp("ŽLUŤ.act"), cp("žluť*.ACT"), true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchesMask(c.name, c.masks), c.match) << c.name << " ~ " << c.masks;
}

TEST_F(PathSettingsTest, ListingPicksMasksAndSorts)
{
    const std::filesystem::path project = m_drive.path() / "G_Group/P_Project";
    for (const char* name : { "B.tape", "a.tape", "A_1.zpj", "AB.ZOT", "notes.txt", ".hidden.tape", "Čáp.tape",
                              "中.tape", "film.avi", "back\\slash.tape" })
        touch(project / fsPath(name));
    std::filesystem::create_directories(project / "Walk_Shot");
    std::filesystem::create_directories(project / "old.tape");

    const std::string masks = "*_Shot;*.zpj;*.zot;*.tape;*.avi";
    auto names = [](const std::vector<FolderEntry>& entries) {
        std::vector<std::pair<std::string, bool>> out;
        for (const FolderEntry& e : entries)
            out.emplace_back(e.name, e.isFolder);
        return out;
    };
    using Named = std::vector<std::pair<std::string, bool>>;
    // A name the code page cannot hold is listed in the form that opens it.
    const std::string chinese = "\x81" "4E2D;.tape";
    EXPECT_EQ(names(listFolder("D:\\g_group\\p_project\\", masks)),
              (Named { { "a.tape", false }, { "A_1.zpj", false }, { "AB.ZOT", false }, { "B.tape", false },
                       { "film.avi", false }, { "old.tape", true }, { "Walk_Shot", true }, { chinese, false },
                       { cp("Čáp.tape"), false } }));
    EXPECT_EQ(names(listFolder("d:\\G_Group\\P_Project", "*.tape", EntryKinds::Files)),
              (Named { { "a.tape", false }, { "B.tape", false }, { chinese, false }, { cp("Čáp.tape"), false } }));
    EXPECT_EQ(localPath("d:\\g_group\\P_PROJECT\\" + chinese), project / fsPath("中.tape"));
    EXPECT_EQ(names(listFolder("d:\\G_Group", "*_Project", EntryKinds::Folders)), (Named { { "P_Project", true } }));
    EXPECT_TRUE(listFolder("d:\\missing", masks).empty());
    EXPECT_TRUE(listFolder("q:\\G_Group", masks).empty());
}

// Inside a lookup scope a path and a folder are found on disk once: what
// changes meanwhile is seen only once the scope has gone, and an inner scope
// shares the outer one's findings.
TEST_F(PathSettingsTest, ALookupScopeRemembersWhatItFound)
{
    const std::filesystem::path folder = m_drive.path() / "Les_Shot";
    touch(folder / "Kocka.trc");
    const auto listing = [] {
        std::vector<std::string> names;
        for (const FolderEntry& e : listFolder("d:\\les_shot", "", EntryKinds::Files))
            names.push_back(e.name);
        return names;
    };
    {
        const PathLookupScope scope;
        EXPECT_EQ(localPath("d:\\LES_SHOT\\kocka.trc"), folder / "Kocka.trc");
        EXPECT_EQ(listing(), std::vector<std::string> { "Kocka.trc" });
        std::filesystem::rename(folder / "Kocka.trc", folder / "KOCKA.trc");
        touch(folder / "Pes.trc");
        // The drive map is taken when the scope starts.
        Settings::setValue("DriveMap", QStringList { "d:\\=/elsewhere" });
        {
            const PathLookupScope inner;
            EXPECT_EQ(localPath("d:\\LES_SHOT\\kocka.trc"), folder / "Kocka.trc");
            EXPECT_EQ(listing(), std::vector<std::string> { "Kocka.trc" });
        }
        EXPECT_EQ(localPath("d:\\les_shot\\KOCKA.TRC"), folder / "Kocka.trc");
    }
    Settings::setValue("DriveMap", QStringList { "d:\\=" + m_root });
    EXPECT_EQ(localPath("d:\\LES_SHOT\\kocka.trc"), folder / "KOCKA.trc");
    EXPECT_EQ(listing(), (std::vector<std::string> { "KOCKA.trc", "Pes.trc" }));
}

#include "engine/core/files/ZoFiles.h"
#include "platform/codepage/Cp1250.h"
#include "platform/paths/PathMapper.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <filesystem>
#include <fstream>

using namespace engine;

TEST(FileKind, NamesInAnyCaseAndWebForms)
{
    struct Case {
        const char* name;
        TFileKind kind;
    } cases[] = {
        { "Les_Group", fkGroup },
        { "les_GROUP", fkGroup },
        { "Film._project", fkProject },
        { "  a_shot", fkShot },
        { "C:\\zota\\Projects\\G_Group\\P_Project\\Walk_SHOT", fkShot },
        { "clips.ZPJ", fkClipList },
        { "C:\\A_Shot\\B.trc", fkTrack },
        { "film.zot", fkCassette },
        { "WWW.server.cz/film.ZOT", fkCassetteUrl },
        { "http://server.cz/film.zot", fkCassetteUrl },
        { "  www.server.cz/film.zot", fkCassetteUrl },
        { "c:\\www.zot", fkCassette },  // only the beginning of the whole name is web
        { "Tree.Act", fkActor },
        { "props_cat", fkCatalog },
        { "Shot.Tape", fkTape },
        { "SHOT.TAPE", fkTape },
        { "shot.tape", fkTape },
        { "list.zpl", fkPlaylist },
        { "HTTP:list.zpl", fkPlaylistUrl },
        { "www.list.ZPL", fkPlaylistUrl },
        { "out.AVI", fkVideo },
        { "Canone", fkNoneName },
        { "NONE", fkNoneName },
        { "a", fkNone },
        { "", fkNone },
        { "shot.tape.bak", fkNone },
        { "Props.S", fkNone },
        { "_Shot ", fkNone },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileKindOfName(c.name), c.kind) << c.name;
}

TEST(PathHelpers, JoinReplaceForceAndStrip)
{
    struct Join {
        const char* dir;
        const char* name;
        const char* result;
    } joins[] = {
        // Brackets are part of real names and stay.
        { "c:\\a\\\\b\\", "x[1].act", "c:\\a\\bx[1].act" },
        { "c:\\a\\b\\", "\\x.act", "c:\\a\\b\\x.act" },
        { "c:\\a\\b  ", "\\", "c:\\a\\b\\" },
        { "c:\\a\\b", "\\\\\\", "c:\\a\\b\\" },
        { "c:\\", "", "c:" },
        { "c:", "", "c:" },
        { "\\\\server\\share\\", "", "\\server\\share" },
        { "/home/u/zota/", "\\Projects", "/home/u/zota\\Projects" },
        { "", "", "" },
    };
    for (const Join& j : joins)
        EXPECT_EQ(JoinPath(j.dir, j.name), j.result) << j.dir << " + " << j.name;

    EXPECT_EQ(ReplaceFileName("c:\\a\\b.trc", "\\CAM.TCA"), "c:\\a\\CAM.TCA");
    EXPECT_EQ(ReplaceFileName("c:\\a\\b.trc", ""), "c:\\a");
    EXPECT_EQ(ReplaceFileName("c:\\a\\P_Project\\", ""), "c:\\a");  // one level up
    EXPECT_EQ(ReplaceFileName("b.trc", ""), "");

    struct Force {
        const char* path;
        const char* ext;
        const char* result;
    } forces[] = {
        { "c:\\zota\\\\Projects\\\\Les", "_Group", "c:\\zota\\Projects\\Les._Group" },
        { "c:\\g\\Shot 01", ".Tape", "c:\\g\\Shot 01.Tape" },
        { "c:\\g\\Shot 01.TAPE", ".Tape", "c:\\g\\Shot 01.TAPE" },
        // The suffix elsewhere in the path does not count, only at its end.
        { "c:\\old.tape_Group\\P._Project\\Shot 01", ".Tape", "c:\\old.tape_Group\\P._Project\\Shot 01.Tape" },
        { "c:\\zota\\bin\\animator.EXE", ".exe", "c:\\zota\\bin\\animator.EXE" },
        { "c:\\a\\\\b.tape", "", "c:\\a\\b.tape" },
    };
    for (const Force& f : forces)
        EXPECT_EQ(ForceExt(f.path, f.ext), f.result) << f.path << " , " << f.ext;

    struct Strip {
        const char* path;
        const char* result;
    } strips[] = {
        { "c:\\zota\\Projects\\Les._Group", "Les" },
        { "c:\\a.b\\clip.v2.zpj", "clip.v2" },
        { "c:\\a\\Walk_Shot", "Walk_Shot" },
        { "c:\\a\\.hidden", ".hidden" },
        { "c:\\a\\name.", "name." },
        { "/home/u/zota/Projects/x.tape", "x" },
        { "c:\\a\\", "" },
    };
    for (const Strip& s : strips)
        EXPECT_EQ(FileNameNoExt(s.path), s.result) << s.path;
}

TEST(TextHelpers, ReplacePadAndTime)
{
    struct Replace {
        std::string s, oldPattern, newPattern, result;
    } replaces[] = {
        { "banana", "a", "aa", "baanaanaa" },
        { "D:\\X\\Props.S\\Tree.act", ".s\\", "_Cat\\", "D:\\X\\Props_Cat\\Tree.act" },
        { "  Les_GROUP  ", "_group", "", "  Les  " },
        { "aaa", "aa", "b", "ba" },
        { "abc", "", "x", "abc" },
        // Czech letters match in either case: "ŽLUŤ" in "žluťoučký".
        { "\x9Elu\x9Dou\xE8k\xFD", "\x8ELU\x8D", "X", "Xou\xE8k\xFD" },
    };
    for (const Replace& r : replaces)
        EXPECT_EQ(ReplaceText(r.s, r.oldPattern, r.newPattern), r.result) << r.s;

    EXPECT_EQ(PadNumber(7, 3, '0'), "007");
    EXPECT_EQ(PadNumber(12345, 3, '0'), "12345");
    EXPECT_EQ(PadNumber(5, 2, ' '), " 5");

    struct Time {
        int32_t frames, perSecond;
        const char* text;
    } times[] = {
        { 123, 0, "123" },
        { 5, 5, "00:01.0" },
        { 0, 5, "00:00.0" },
        { 7, 5, "00:01.4" },
        { 18007, 5, "1:00:01.4" },
        { 300, 5, "01:00.0" },
        { 180000 * 5 + 3, 5, "50:00:00.6" },
        { 1, 4, "00:00.2" },   // 2.5 tenths round to even
        { 19, 20, "00:01.0" },  // 9.5 tenths round to 10 and carry
    };
    for (const Time& t : times)
        EXPECT_EQ(FramesToTime(t.frames, t.perSecond), t.text) << t.frames << "/" << t.perSecond;
    EXPECT_EQ(FramesToTime(INT32_MIN, -1), "596523:14:08.0");
}

// The home folder is stored as "c:\zota\" and found through the HomeDir
// setting, so both programs see the same tree.
TEST(HomeFolder, ProjectsDirOpensUnderHomeSetting)
{
    testsupport::TempDir home;
    const QByteArray oldHome = qgetenv("ZOTA_HOME");
    qputenv("ZOTA_HOME", QByteArray::fromStdString(home.path().string()));
    std::filesystem::create_directories(home.file("projects/Les._Group"));

    EXPECT_EQ(ProjectsDir(), "c:\\zota\\\\Projects\\");
    EXPECT_EQ(platform::localPath(JoinPath(ProjectsDir(), "")).native(), home.file("projects").native());
    const std::string group = ForceExt(ProjectsDir() + "\\" + "les", "_Group");
    EXPECT_EQ(group, "c:\\zota\\Projects\\les._Group");
    EXPECT_TRUE(QDir(platform::localPath(group)).exists());

    qputenv("ZOTA_HOME", oldHome);
}

// A track names its actor by a stored path of the old catalogue layout; the
// rewrite and the mapper together find the actor in the catalogue folder.
TEST(HomeFolder, CatalogueRewriteThenMapper)
{
    testsupport::TempDir drive;
    std::filesystem::create_directories(drive.file("x/props_CAT"));
    std::ofstream(drive.file("x/props_CAT/TREE.ACT")) << "actor";

    const std::string stored = ReplaceText("D:\\X\\Props.S\\Tree.act", ".s\\", "_Cat\\");
    const std::vector<platform::DriveMapping> map { { "d:\\", QString::fromStdString(drive.path().string()) } };
    EXPECT_EQ(platform::resolveCase(platform::mapStoredPath(stored, map)),
              QString::fromStdString(drive.file("x/props_CAT/TREE.ACT").string()));
}

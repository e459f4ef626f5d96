// The folder operations on temporary trees: what they copy and remove, what
// they report, and that no source byte is ever lost (copies onto or into
// themselves, links, a full disk).

#include "manager/FolderOps.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

std::string bytes(size_t n, char seed)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(seed + i * 7 % 251);
    return s;
}

void put(const fs::path& file, const std::string& content)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

std::string get(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every entry below root (links not followed) with its content or target.
std::map<std::string, std::string> snapshot(const fs::path& root)
{
    std::map<std::string, std::string> m;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = fs::relative(it->path(), root).string();
        if (it->is_symlink())
            m[rel] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            m[rel] = "<dir>";
        else
            m[rel] = get(it->path());
    }
    return m;
}

struct LogLine {
    std::string text;
    int32_t percent;
    int32_t flag;
    bool operator==(const LogLine&) const = default;
};

std::ostream& operator<<(std::ostream& os, const LogLine& l)
{
    return os << '"' << l.text << "\" " << l.percent << ' ' << l.flag;
}

class FolderOpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path().toStdString();
        manager::FolderLog = [this](const std::string& t, int32_t p, int32_t f) { logged.push_back({t, p, f}); };
        manager::FolderMessage = [this](const std::string& t) { messages.push_back(t); };
    }
    void TearDown() override
    {
        manager::FolderLog = manager::NoFolderLog;
        manager::FolderMessage = nullptr;
        manager::FolderCopyRead = nullptr;
    }
    std::string at(const std::string& rel) const { return (root / rel).string(); }
    // A source tree: plain files, one named "!x", a subfolder with a file.
    fs::path source()
    {
        const fs::path s = root / "src";
        put(s / "a.trc", bytes(100, 'a'));
        put(s / "!x", bytes(20, '!'));
        put(s / "sub" / "b.act", bytes(9000, 'b'));
        return s;
    }

    QTemporaryDir dir;
    fs::path root;
    std::vector<LogLine> logged;
    std::vector<std::string> messages;
};

TEST(FolderOpsStrip, BlanksAndTabsGoButOneCharacterStays)
{
    const struct { std::string in, left, right, both; } cases[] = {
        {"  a\t ", "a\t ", "  a", "a"},
        {"   ", " ", " ", " "},
        {"", "", "", ""},
        {"\t", "\t", "\t", "\t"},
        {" a b ", "a b ", " a b", "a b"},
    };
    for (const auto& c : cases) {
        std::string l = c.in, r = c.in, b = c.in;
        manager::StripLeft(l);
        manager::StripRight(r);
        manager::Strip(b);
        EXPECT_EQ(l, c.left) << '"' << c.in << '"';
        EXPECT_EQ(r, c.right) << '"' << c.in << '"';
        EXPECT_EQ(b, c.both) << '"' << c.in << '"';
    }
}

TEST_F(FolderOpsTest, CopyTreeCopiesEveryNameAndRemoveTreeRemovesIt)
{
    const fs::path s = source();
    const auto before = snapshot(s);
    ASSERT_TRUE(manager::CopyTree(s.string(), at("dst")));
    EXPECT_EQ(snapshot(root / "dst"), before);
    EXPECT_EQ(snapshot(s), before);
    EXPECT_TRUE(messages.empty());
    // No temporary file is left beside the copies.
    EXPECT_EQ(snapshot(root / "dst").size(), 4u);

    EXPECT_TRUE(manager::RemoveTree(at("dst")));
    EXPECT_FALSE(fs::exists(root / "dst"));
}

TEST_F(FolderOpsTest, NothingIsCopiedOntoOrIntoItself)
{
    const fs::path s = source();
    const auto before = snapshot(s);
    const struct { const char* what; std::string dest; } cases[] = {
        {"itself", s.string()},
        {"itself with a trailing separator", s.string() + "/"},
        {"a subfolder", (s / "sub").string()},
        {"a new folder below it", (s / "sub" / "copy").string()},
    };
    for (const auto& c : cases) {
        logged.clear();
        EXPECT_FALSE(manager::CopyTree(s.string(), c.dest)) << c.what;
        EXPECT_EQ(snapshot(s), before) << c.what;
        ASSERT_EQ(logged.size(), 1u) << c.what;
        EXPECT_EQ(logged[0], (LogLine{"Copy directory: " + s.string() + " into itself >Error", 100, 0}));
    }
    // The files of a folder copied onto themselves fail one by one.
    logged.clear();
    EXPECT_TRUE(manager::CopyFolder(s.string(), s.string()));
    EXPECT_EQ(snapshot(s), before);
    EXPECT_EQ(logged.size(), 3u);
    for (const LogLine& l : logged)
        EXPECT_TRUE(l.text.ends_with(" >Error")) << l;
    EXPECT_FALSE(manager::CopyFileTo((s / "a.trc").string(), s.string()));
    EXPECT_FALSE(manager::CopyFileTo((s / "a.trc").string(), (s / "a.trc").string()));
    EXPECT_EQ(snapshot(s), before);
}

TEST_F(FolderOpsTest, LinksAreCopiedAndRemovedAsLinks)
{
    const fs::path s = root / "src";
    put(s / "f", "data");
    put(root / "outside" / "keep", "outside");
    fs::create_directory_symlink(".", s / "loop");
    fs::create_directory_symlink(root / "outside", s / "out");
    fs::create_symlink("f", s / "flink");
    fs::create_symlink("missing", s / "dangling");
    const auto before = snapshot(s);

    ASSERT_TRUE(manager::CopyTree(s.string(), at("dst")));
    EXPECT_EQ(snapshot(root / "dst"), before);

    EXPECT_TRUE(manager::RemoveTree(at("dst")));
    EXPECT_FALSE(fs::exists(root / "dst"));
    EXPECT_TRUE(manager::RemoveTree(s.string()));
    EXPECT_EQ(get(root / "outside" / "keep"), "outside");
    // A link to a folder is no folder to remove.
    fs::create_directory_symlink(root / "outside", root / "olink");
    EXPECT_FALSE(manager::RemoveTree(at("olink")));
    EXPECT_EQ(get(root / "outside" / "keep"), "outside");
}

TEST_F(FolderOpsTest, CopyFileToReadsThroughTheBuffer)
{
    const struct { size_t size; std::vector<int64_t> reads; } cases[] = {
        {16384, {8192, 8192, 0}},
        {10000, {8192, 1808}},
        {0, {0}},
    };
    for (const auto& c : cases) {
        const std::string content = bytes(c.size, 'k');
        put(root / "in" / "f.zot", content);
        std::vector<int64_t> reads;
        manager::FolderCopyRead = [&](int64_t n) { reads.push_back(n); };
        fs::create_directories(root / "out");
        ASSERT_TRUE(manager::CopyFileTo(at("in/f.zot"), at("out")));
        EXPECT_EQ(reads, c.reads) << c.size;
        EXPECT_EQ(get(root / "out" / "f.zot"), content);
        fs::remove_all(root / "out");
    }
}

TEST_F(FolderOpsTest, CopyFileToTargetsAndRefusals)
{
    put(root / "a.zpj", "new");
    put(root / "d" / "a.zpj", "old");
    put(root / "d" / "b.zpj", "other");

    // Into a folder that does not exist: the one message box, nothing made.
    EXPECT_FALSE(manager::CopyFileTo(at("a.zpj"), at("none/x")));
    EXPECT_EQ(messages, std::vector<std::string>{"Cannot create file " + at("none/x") + "\\a.zpj"});
    EXPECT_FALSE(fs::exists(root / "none"));

    // Without overwriting, an existing file stays as it is.
    EXPECT_FALSE(manager::CopyFileTo(at("a.zpj"), at("d"), false));
    EXPECT_EQ(get(root / "d" / "a.zpj"), "old");
    // With it, it is replaced whole; to a file name, that name is used.
    EXPECT_TRUE(manager::CopyFileTo(at("a.zpj"), at("d")));
    EXPECT_EQ(get(root / "d" / "a.zpj"), "new");
    EXPECT_TRUE(manager::CopyFileTo(at("a.zpj"), at("d/b.zpj")));
    EXPECT_EQ(get(root / "d" / "b.zpj"), "new");
    EXPECT_EQ(snapshot(root / "d").size(), 2u);
    // A missing source copies nothing.
    EXPECT_FALSE(manager::CopyFileTo(at("gone"), at("d")));
}

TEST_F(FolderOpsTest, AFullDiskLeavesNoPartialCopyAndTheOldFileWhole)
{
    put(root / "in" / "big.zot", bytes(40000, 'z'));
    put(root / "out" / "big.zot", "previous");
    put(root / "tree" / "big.zot", bytes(40000, 'z'));
    put(root / "tree" / "small", "s");
    // A file-size limit stands in for a full file system: writes past it fail.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 20000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool copied = manager::CopyFileTo(at("in/big.zot"), at("out"));
    const bool tree = manager::CopyTree(at("tree"), at("treecopy"));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(copied);
    EXPECT_EQ(get(root / "out" / "big.zot"), "previous");
    EXPECT_EQ(snapshot(root / "out").size(), 1u);
    EXPECT_TRUE(tree);
    EXPECT_EQ(snapshot(root / "treecopy"), (std::map<std::string, std::string>{{"small", "s"}}));
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Cannot write file " + at("out") + "\\big.zot");
    EXPECT_EQ(logged.back(), (LogLine{"Copy file: " + at("tree") + "\\small > OK", 100, -1}));
    EXPECT_EQ(logged[logged.size() - 2], (LogLine{"Copy file: " + at("tree") + "\\big.zot >Error", 75, -1}));
}

TEST_F(FolderOpsTest, LogTextsAndPercentages)
{
    const fs::path s = source();
    const std::string S = s.string();
    ASSERT_TRUE(manager::CopyFolder(S, at("flat")));
    // Five search entries ("." and ".." first), 20 % each; the subfolder is
    // no file to copy.
    const std::vector<LogLine> copy = {
        {"Copy file: " + S + "\\!x > OK", 60, -1},
        {"Copy file: " + S + "\\a.trc > OK", 80, -1},
        {"Copy file: " + S + "\\sub >Error", 100, -1},
    };
    EXPECT_EQ(logged, copy);
    EXPECT_FALSE(fs::exists(root / "flat" / "sub"));

    logged.clear();
    ASSERT_TRUE(manager::RemoveTree(S));
    const std::vector<LogLine> remove = {
        {"Delete file: " + S + "\\!x > OK", 60, -1},
        {"Delete file: " + S + "\\a.trc > OK", 80, -1},
        {"Delete file: " + S + "\\sub >Error", 100, -1},
        {"Delete file: " + S + "\\sub\\b.act > OK", 100, -1},
        {"Remove directory: " + S + "\\sub > OK", 100, 0},
        {"Remove directory: " + S + " > OK", 100, 0},
    };
    EXPECT_EQ(logged, remove);
}

TEST_F(FolderOpsTest, DeleteFilesTakesTheMaskAndKeepsFolders)
{
    put(root / "d" / "a.zpj", "1");
    put(root / "d" / "b.ZPJ", "2");
    put(root / "d" / "c.zot", "3");
    fs::create_directories(root / "d" / "e.zpj");
    manager::DeleteFiles(at("d") + "\\", "*.zpj");
    EXPECT_EQ(snapshot(root / "d"), (std::map<std::string, std::string>{{"c.zot", "3"}, {"e.zpj", "<dir>"}}));
}

TEST_F(FolderOpsTest, MissingOrEmptyFoldersDoNothing)
{
    for (const std::string& folder : {std::string(), std::string("  "), at("missing")}) {
        manager::DeleteFiles(folder, "*.*");
        EXPECT_FALSE(manager::RemoveTree(folder)) << folder;
        EXPECT_FALSE(manager::CopyFolder(folder, at("x"))) << folder;
        EXPECT_FALSE(manager::CopyTree(folder, at("x"))) << folder;
    }
    EXPECT_FALSE(fs::exists(root / "x"));
    EXPECT_TRUE(logged.empty());
}

TEST_F(FolderOpsTest, AReadOnlySubfolderIsNotCopied)
{
    const fs::path s = source();
    put(s / "ro" / "f", "r");
    fs::permissions(s / "ro", fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_TRUE(manager::HasAttr((s / "ro").string(), manager::faDirectory | manager::faReadOnly));
    EXPECT_TRUE(manager::HasAttr(at("missing"), 0xFFFF));
    EXPECT_TRUE(manager::CopyTree(s.string(), at("dst")));
    fs::permissions(s / "ro", fs::perms::owner_write, fs::perm_options::add);
    EXPECT_FALSE(fs::exists(root / "dst" / "ro"));
    EXPECT_TRUE(fs::exists(root / "dst" / "sub" / "b.act"));
}

}

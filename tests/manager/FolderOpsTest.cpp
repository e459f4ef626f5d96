// The folder operations on temporary trees: what they copy and remove, what
// they report, and that no source byte is ever lost (copies onto or into
// themselves, links, a full disk).

#include "manager/FolderOps.h"
#include "manager/ItemOps.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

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

// Runs work on a thread of its own that sees a 2 MB tmpfs mounted at `at`, in
// a mount namespace of that thread alone: nobody else sees the file system,
// and it goes with the thread. Needs the right to mount; the reason why not
// comes back otherwise, and then work does not run.
std::string onSmallFileSystem(const fs::path& at, const std::function<void()>& work)
{
    std::string error;
    std::thread worker([&] {
        if (::unshare(CLONE_NEWNS) != 0) {
            error = std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
            return;
        }
        // Mounts made here must not reach the namespace this one came from.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            error = std::string("private mounts: ") + std::strerror(errno);
            return;
        }
        if (::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=2m") != 0) {
            error = std::string("mount tmpfs: ") + std::strerror(errno);
            return;
        }
        work();
        ::umount2(at.c_str(), MNT_DETACH);
    });
    worker.join();
    return error;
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
        hooks.FolderLog = [this](const std::string& t, int32_t p, int32_t f) { logged.push_back({t, p, f}); };
        hooks.FolderMessage = [this](const std::string& t) { messages.push_back(t); };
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
    manager::TFolderHooks hooks;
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
    ASSERT_TRUE(manager::CopyTree(s.string(), at("dst"), hooks));
    EXPECT_EQ(snapshot(root / "dst"), before);
    EXPECT_EQ(snapshot(s), before);
    EXPECT_TRUE(messages.empty());
    // No temporary file is left beside the copies.
    EXPECT_EQ(snapshot(root / "dst").size(), 4u);

    EXPECT_TRUE(manager::RemoveTree(at("dst"), hooks));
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
        EXPECT_FALSE(manager::CopyTree(s.string(), c.dest, hooks)) << c.what;
        EXPECT_EQ(snapshot(s), before) << c.what;
        ASSERT_EQ(logged.size(), 1u) << c.what;
        EXPECT_EQ(logged[0], (LogLine{"Copy directory: " + s.string() + " into itself >Error", 100, 0}));
    }
    // The files of a folder copied onto themselves: the first one fails, and
    // with it the copy.
    logged.clear();
    EXPECT_FALSE(manager::CopyFolder(s.string(), s.string(), hooks));
    EXPECT_EQ(snapshot(s), before);
    EXPECT_EQ(logged, (std::vector<LogLine>{{"Copy file: " + s.string() + "\\!x >Error", 60, -1}}));
    EXPECT_FALSE(manager::CopyFileTo((s / "a.trc").string(), s.string(), hooks));
    EXPECT_FALSE(manager::CopyFileTo((s / "a.trc").string(), (s / "a.trc").string(), hooks));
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

    ASSERT_TRUE(manager::CopyTree(s.string(), at("dst"), hooks));
    EXPECT_EQ(snapshot(root / "dst"), before);

    EXPECT_TRUE(manager::RemoveTree(at("dst"), hooks));
    EXPECT_FALSE(fs::exists(root / "dst"));
    EXPECT_TRUE(manager::RemoveTree(s.string(), hooks));
    EXPECT_EQ(get(root / "outside" / "keep"), "outside");
    // A link to a folder is no folder to remove.
    fs::create_directory_symlink(root / "outside", root / "olink");
    EXPECT_FALSE(manager::RemoveTree(at("olink"), hooks));
    EXPECT_EQ(get(root / "outside" / "keep"), "outside");
}

TEST_F(FolderOpsTest, CopyFileToReadsThroughTheBuffer)
{
    // Read until a read finds the end: a short read is no end.
    const struct { size_t size; std::vector<ssize_t> reads; } cases[] = {
        {16384, {8192, 8192, 0}},
        {10000, {8192, 1808, 0}},
        {0, {0}},
    };
    for (const auto& c : cases) {
        const std::string content = bytes(c.size, 'k');
        put(root / "in" / "f.zot", content);
        std::vector<ssize_t> reads;
        hooks.FolderRead = [&](int fd, void* buffer, size_t count) {
            EXPECT_EQ(count, size_t{manager::CopyBufferSize});
            reads.push_back(::read(fd, buffer, count));
            return reads.back();
        };
        fs::create_directories(root / "out");
        ASSERT_TRUE(manager::CopyFileTo(at("in/f.zot"), at("out"), hooks));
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
    EXPECT_FALSE(manager::CopyFileTo(at("a.zpj"), at("none/x"), hooks));
    EXPECT_EQ(messages, std::vector<std::string>{"Cannot create file " + at("none/x") + "\\a.zpj"});
    EXPECT_FALSE(fs::exists(root / "none"));

    // Without overwriting, an existing file stays as it is.
    EXPECT_FALSE(manager::CopyFileTo(at("a.zpj"), at("d"), hooks, false));
    EXPECT_EQ(get(root / "d" / "a.zpj"), "old");
    // With it, it is replaced whole; to a file name, that name is used.
    EXPECT_TRUE(manager::CopyFileTo(at("a.zpj"), at("d"), hooks));
    EXPECT_EQ(get(root / "d" / "a.zpj"), "new");
    EXPECT_TRUE(manager::CopyFileTo(at("a.zpj"), at("d/b.zpj"), hooks));
    EXPECT_EQ(get(root / "d" / "b.zpj"), "new");
    EXPECT_EQ(snapshot(root / "d").size(), 2u);
    // A missing source copies nothing.
    EXPECT_FALSE(manager::CopyFileTo(at("gone"), at("d"), hooks));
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
    const bool copied = manager::CopyFileTo(at("in/big.zot"), at("out"), hooks);
    const bool tree = manager::CopyTree(at("tree"), at("treecopy"), hooks);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(copied);
    EXPECT_EQ(get(root / "out" / "big.zot"), "previous");
    EXPECT_EQ(snapshot(root / "out").size(), 1u);
    // The tree copy fails with its file, and nothing of it is left.
    EXPECT_FALSE(tree);
    EXPECT_FALSE(fs::exists(root / "treecopy"));
    EXPECT_EQ(messages, (std::vector<std::string>{"Cannot write file " + at("out") + "\\big.zot",
                                                  "Cannot write file " + at("treecopy") + "\\big.zot"}));
    EXPECT_EQ(logged.back(), (LogLine{"Copy file: " + at("tree") + "\\big.zot >Error", 75, -1}));
}

TEST_F(FolderOpsTest, LogTextsAndPercentages)
{
    const fs::path s = source();
    const std::string S = s.string();
    ASSERT_TRUE(manager::CopyFolder(S, at("flat"), hooks));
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
    ASSERT_TRUE(manager::RemoveTree(S, hooks));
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
    manager::DeleteFiles(at("d") + "\\", "*.zpj", hooks);
    EXPECT_EQ(snapshot(root / "d"), (std::map<std::string, std::string>{{"c.zot", "3"}, {"e.zpj", "<dir>"}}));
}

TEST_F(FolderOpsTest, MissingOrEmptyFoldersDoNothing)
{
    for (const std::string& folder : {std::string(), std::string("  "), at("missing")}) {
        manager::DeleteFiles(folder, "*.*", hooks);
        EXPECT_FALSE(manager::RemoveTree(folder, hooks)) << folder;
        EXPECT_FALSE(manager::CopyFolder(folder, at("x"), hooks)) << folder;
        EXPECT_FALSE(manager::CopyTree(folder, at("x"), hooks)) << folder;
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
    EXPECT_TRUE(manager::CopyTree(s.string(), at("dst"), hooks));
    fs::permissions(s / "ro", fs::perms::owner_write, fs::perm_options::add);
    EXPECT_FALSE(fs::exists(root / "dst" / "ro"));
    EXPECT_TRUE(fs::exists(root / "dst" / "sub" / "b.act"));
}

// A real full disk: the copy of a project onto a 2 MB file system fails at
// the file that does not fit, says so, and leaves none of itself behind,
// also in a folder that was there before; the paste counts it as failed.
TEST_F(FolderOpsTest, ACopyOntoAFullFileSystemFailsAndLeavesNothing)
{
    const fs::path s = root / "Noc_Project";
    put(s / "a.zpj", bytes(100000, 'a'));
    put(s / "b.zot", bytes(500000, 'b'));
    put(s / "Take_Shot" / "CAM.TCA", bytes(1000, 'c'));
    put(s / "Take_Shot" / "big.trc", bytes(3 << 20, 'd'));
    put(s / "Z_Shot" / "z.trc", "z");
    const auto before = snapshot(s);
    const fs::path small = root / "small";
    fs::create_directories(small);
    const std::string group = (small / "Film_Group").string();
    const std::map<std::string, std::string> home = {
        {"Film_Group", "<dir>"}, {"Film_Group/Old_Project", "<dir>"}, {"Film_Group/Old_Project/keep.zpj", "keep"}};

    struct Result {
        bool copied = true;
        std::map<std::string, std::string> left;
        std::vector<std::string> messages;
    };
    std::map<std::string, Result> results;
    manager::TPasteOutcome paste;
    std::map<std::string, std::string> afterPaste;
    const std::string error = onSmallFileSystem(small, [&] {
        put(small / "Film_Group" / "Old_Project" / "keep.zpj", "keep");
        for (const char* dest : {"Noc_Project", "Old_Project"}) {
            messages.clear();
            Result& r = results[dest];
            r.copied = manager::CopyTree(s.string(), group + "/" + dest, hooks);
            r.left = snapshot(small);
            r.messages = messages;
        }
        paste = manager::PasteFiles(manager::TPasteInto::Groups, {s.string()}, group, "", hooks);
        afterPaste = snapshot(small);
    });
    if (!error.empty())
        GTEST_SKIP() << "no small file system to fill here: " << error;

    for (const auto& [dest, r] : results) {
        EXPECT_FALSE(r.copied) << dest;
        EXPECT_EQ(r.left, home) << dest;
        EXPECT_EQ(r.messages, std::vector<std::string>{"Cannot write file " + group + "/" + dest + "\\Take_Shot\\big.trc"})
            << dest;
    }
    EXPECT_EQ(paste.Copied, 0);
    EXPECT_EQ(paste.Failed, std::vector<std::string>{s.string()});
    EXPECT_EQ(afterPaste, home);
    EXPECT_EQ(snapshot(s), before);
}

// A read may return fewer bytes than asked for, or be interrupted, long
// before the end of the file; the copy goes on until a read finds the end.
TEST_F(FolderOpsTest, ShortAndInterruptedReadsStillCopyEveryByte)
{
    const std::string content = bytes(30000, 'r');
    put(root / "in" / "f.zot", content);
    using Read = std::function<ssize_t(int fd, void* buffer, size_t count, int call)>;
    const struct { const char* what; Read read; } cases[] = {
        {"short", [](int fd, void* b, size_t n, int) { return ::read(fd, b, std::min<size_t>(n, 1000)); }},
        {"interrupted",
         [](int fd, void* b, size_t n, int call) -> ssize_t {
             if (call % 2 == 0) {
                 errno = EINTR;
                 return -1;
             }
             return ::read(fd, b, n);
         }},
        {"short and interrupted",
         [](int fd, void* b, size_t n, int call) -> ssize_t {
             if (call % 3 == 1) {
                 errno = EINTR;
                 return -1;
             }
             return ::read(fd, b, std::min<size_t>(n, 777));
         }},
    };
    for (const auto& c : cases) {
        int call = 0;
        hooks.FolderRead = [&](int fd, void* buffer, size_t count) { return c.read(fd, buffer, count, call++); };
        fs::remove_all(root / "out");
        fs::create_directories(root / "out");
        EXPECT_TRUE(manager::CopyFileTo(at("in/f.zot"), at("out"), hooks)) << c.what;
        EXPECT_EQ(get(root / "out" / "f.zot"), content) << c.what;
        EXPECT_TRUE(manager::CopyTree(at("in"), at("tree"), hooks)) << c.what;
        EXPECT_EQ(get(root / "tree" / "f.zot"), content) << c.what;
        fs::remove_all(root / "tree");
    }
    EXPECT_TRUE(messages.empty());
}

// A read that fails fails the copy: no file and no tree is left that looks
// whole, an old target stays as it was, and the user is told which file.
TEST_F(FolderOpsTest, AReadErrorFailsTheCopyAndLeavesNothing)
{
    const fs::path s = source();
    const auto before = snapshot(s);
    put(root / "out" / "b.act", "previous");
    // Files larger than 5000 bytes cannot be read (sub/b.act has 9000).
    hooks.FolderRead = [](int fd, void* buffer, size_t count) -> ssize_t {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_size > 5000) {
            errno = EIO;
            return -1;
        }
        return ::read(fd, buffer, count);
    };
    EXPECT_FALSE(manager::CopyTree(s.string(), at("dst"), hooks));
    EXPECT_FALSE(fs::exists(root / "dst"));
    EXPECT_FALSE(manager::CopyFileTo((s / "sub" / "b.act").string(), at("out"), hooks));
    EXPECT_EQ(snapshot(root / "out"), (std::map<std::string, std::string>{{"b.act", "previous"}}));
    const std::string failed = "Cannot read file " + s.string() + "\\sub\\b.act";
    EXPECT_EQ(messages, (std::vector<std::string>{failed, "Cannot read file " + (s / "sub" / "b.act").string()}));
    EXPECT_EQ(snapshot(s), before);
}

// What is neither a file, a link nor a folder is passed over: opening a FIFO
// would wait for a writer that never comes, and a device may never end.
TEST_F(FolderOpsTest, FifosSocketsAndDevicesInAPastedProjectAreSkipped)
{
    const fs::path s = root / "Noc_Project";
    put(s / "a.zpj", "clips");
    put(s / "Take_Shot" / "CAM.TCA", "cam");
    const std::vector<fs::path> fifos = {s / "pipe.zpj", s / "Take_Shot" / "x.trc"};
    for (const fs::path& f : fifos)
        ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0) << f;
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (s / "sock.zot").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // A device where this process may make one (a null device, as root).
    const bool device = ::mknod((s / "dev.tape").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    const std::string group = (root / "Film_Group").string();
    const std::string project = group + "/Les_Project";
    fs::create_directories(project);

    // On a worker, so that a copy stuck in a FIFO can be let go and reported.
    // The project as a whole, then the FIFO alone into another project.
    auto pasted = std::async(std::launch::async, [&] {
        return std::pair(manager::PasteFiles(manager::TPasteInto::Groups, {s.string()}, group, "", hooks),
                         manager::PasteFiles(manager::TPasteInto::Shots, {fifos[0].string()}, group, project, hooks));
    });
    bool stuck = false;
    for (auto start = std::chrono::steady_clock::now();
         pasted.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready;) {
        if (std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
            continue;
        stuck = true;
        for (const fs::path& f : fifos) {
            const int writer = ::open(f.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
    }
    const auto [out, alone] = pasted.get();
    ::close(sock);
    EXPECT_FALSE(stuck) << "the paste waited in a FIFO";
    EXPECT_EQ(out.Copied, 1);
    EXPECT_TRUE(out.Failed.empty());
    EXPECT_EQ(alone.Copied, 0);
    EXPECT_EQ(alone.Failed, std::vector<std::string>{fifos[0].string()});
    EXPECT_TRUE(fs::is_empty(project));
    EXPECT_EQ(snapshot(root / "Film_Group" / "Noc_Project"),
              (std::map<std::string, std::string>{{"Take_Shot", "<dir>"}, {"Take_Shot/CAM.TCA", "cam"}, {"a.zpj", "clips"}}));
    const std::string S = s.string();
    std::vector<std::string> skips = {S + "\\pipe.zpj", S + "\\sock.zot", S + "\\Take_Shot\\x.trc"};
    if (device)
        skips.push_back(S + "\\dev.tape");
    for (const std::string& skipped : skips) {
        const bool found = std::any_of(logged.begin(), logged.end(),
                                       [&](const LogLine& l) { return l.text == "Copy file: " + skipped + " >Skipped"; });
        EXPECT_TRUE(found) << skipped;
    }
    EXPECT_TRUE(messages.empty());
}

}

#include "platform/stream/AtomicFile.h"
#include "tests/support/TempDir.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace platform;

namespace {

std::vector<fs::path> entries(const fs::path& folder)
{
    std::vector<fs::path> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t modeOf(const fs::path& path)
{
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

}

TEST(AtomicFile, LinksPlantedAtNamesNearTheTargetAreNeverFollowed)
{
    testsupport::TempDir dir;
    const fs::path target = dir.file("Film.zpj");
    const fs::path precious = dir.file("precious");
    writeFileAtomically(precious, { 7, 7 });
    writeFileAtomically(target, { 1 });
    // The names older writers used, and the ones ours could take.
    for (const char* name : { "Film.zpj.tmp~", ".Film.zpj.tmp~", "Film.zpj.tmp", ".Film.zpj.", "Film.zpj~" })
        fs::create_symlink(precious, dir.file(name));

    for (int i = 0; i < 20; ++i)
        writeFileAtomically(target, { 2, 3 });
    EXPECT_EQ(readWholeFile(precious), (std::vector<uint8_t> { 7, 7 }));
    EXPECT_EQ(readWholeFile(target), (std::vector<uint8_t> { 2, 3 }));
    EXPECT_FALSE(fs::is_symlink(target));

    // A link in the target's own place is replaced by the file, not written through.
    fs::remove(target);
    fs::create_symlink(precious, target);
    writeFileAtomically(target, { 4 });
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(readWholeFile(precious), (std::vector<uint8_t> { 7, 7 }));
    EXPECT_EQ(entries(dir.path()).size(), 7u) << "no temporary file stays behind";
}

TEST(AtomicFile, KeepsTheTargetsPermissionsAndGivesANewFileTheUmasks)
{
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        int existing;  // -1: no file yet
        mode_t umask;
        mode_t expected;
    };
    const Case cases[] = {
        { "private.zpj", 0600, 022, 0600 },
        { "group.zpj", 0640, 077, 0640 },
        { "shared.zot", 0664, 022, 0664 },
        { "new.zpj", -1, 022, 0644 },
        { "new-private.zpj", -1, 077, 0600 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir.file(c.name);
        if (c.existing >= 0) {
            writeFileAtomically(path, { 1 });
            ::chmod(path.c_str(), static_cast<mode_t>(c.existing));
        }
        const mode_t old = ::umask(c.umask);
        writeFileAtomically(path, { 9, 9 });
        ::umask(old);
        EXPECT_EQ(modeOf(path), c.expected);
    }
}

TEST(AtomicFile, NothingChangesUntilCommitAndAFailureLeavesTheTargetWhole)
{
    testsupport::TempDir dir;
    const fs::path target = dir.file("Film.zot");
    writeFileAtomically(target, { 1, 2, 3 });
    {
        AtomicFile file(target);
        file.stream().WriteBuffer("abcd", 4);
        EXPECT_EQ(readWholeFile(target), (std::vector<uint8_t> { 1, 2, 3 }));
        EXPECT_EQ(file.temporaryPath().parent_path(), dir.path());
        EXPECT_EQ(file.temporaryPath().filename().string().rfind(atomicTemporaryPrefix(target), 0), 0u);
        EXPECT_TRUE(fs::exists(file.temporaryPath()));
    }
    EXPECT_EQ(readWholeFile(target), (std::vector<uint8_t> { 1, 2, 3 }));
    EXPECT_EQ(entries(dir.path()), std::vector<fs::path> { "Film.zot" }) << "an uncommitted file is removed";

    // A folder in the target's place: the commit fails and removes its file.
    fs::create_directory(dir.file("Folder"));
    writeFileAtomically(dir.file("Folder/keep"), { 5 });
    AtomicFile onFolder(dir.file("Folder"));
    onFolder.stream().WriteBuffer("x", 1);
    EXPECT_THROW(onFolder.Commit(), IoError);
    EXPECT_EQ(readWholeFile(dir.file("Folder/keep")), std::vector<uint8_t> { 5 });
    EXPECT_EQ(entries(dir.path()), (std::vector<fs::path> { "Film.zot", "Folder" }));
}

TEST(AtomicFile, ANewItemNeverReplacesWhatExists)
{
    testsupport::TempDir dir;
    const fs::path taken = dir.file("Taken.tape");
    writeFileAtomically(taken, { 1 });
    fs::create_symlink(dir.file("nowhere"), dir.file("Dangling.tape"));
    for (const char* name : { "Taken.tape", "Dangling.tape" }) {
        SCOPED_TRACE(name);
        AtomicFile file(dir.file(name), ReplaceTarget::Never);
        file.stream().WriteBuffer("new", 3);
        EXPECT_THROW(file.Commit(), IoError);
    }
    EXPECT_EQ(readWholeFile(taken), std::vector<uint8_t> { 1 });
    EXPECT_FALSE(fs::exists(dir.file("nowhere")));

    AtomicFile fresh(dir.file("Fresh.tape"), ReplaceTarget::Never);
    fresh.stream().WriteBuffer("new", 3);
    fresh.Commit();
    EXPECT_EQ(readWholeFile(dir.file("Fresh.tape")).size(), 3u);
    EXPECT_EQ(entries(dir.path()).size(), 3u);
}

// A writer killed while it wrote leaves its work file; the next clean-up for
// that target removes it, and only it: a writer still at work (another
// program's or this one's) keeps its file, and nothing else in the folder is
// touched or followed.
TEST(AtomicFile, OnlyAKilledWritersFileIsRemovedAfterwards)
{
    testsupport::TempDir dir;
    const fs::path target = dir.file("Film.avi");
    writeFileAtomically(target, { 1 });
    const auto temporaries = [&] {
        std::set<fs::path> found;
        for (const fs::path& name : entries(dir.path()))
            if (name.string().rfind(atomicTemporaryPrefix(target), 0) == 0 && !fs::is_symlink(dir.path() / name))
                found.insert(name);
        return found;
    };
    const auto startWriting = [&](QProcess& child) {
        const std::set<fs::path> before = temporaries();
        child.start(QStringLiteral(ZOTA_WRITER_CHILD), { QStringLiteral("avi"), QString::fromStdString(target.string()) });
        EXPECT_TRUE(child.waitForReadyRead(20000));
        EXPECT_EQ(child.readLine(), "writing\n");
        std::set<fs::path> after = temporaries();
        for (const fs::path& name : before)
            after.erase(name);
        EXPECT_EQ(after.size(), 1u);
        return after.empty() ? fs::path() : *after.begin();
    };

    QProcess killed, live;
    const fs::path killedFile = startWriting(killed);
    killed.kill();
    killed.waitForFinished();
    const fs::path liveFile = startWriting(live);
    AtomicFile here(target);
    here.stream().WriteBuffer("x", 1);

    // Not a killed writer's file of this target: another target's, a name
    // of another length, and links (to a file, and dangling).
    const std::vector<uint8_t> precious { 7, 7 };
    writeFileAtomically(dir.file("precious"), precious);
    const std::vector<std::string> others { ".Other.avi.abcdefghijkl~", ".Film.avi.short~" };
    for (const std::string& name : others)
        writeFileAtomically(dir.file(name), precious);
    fs::create_symlink(dir.file("precious"), dir.file(".Film.avi.abcdefghijkl~"));
    fs::create_symlink(dir.file("nowhere"), dir.file(".Film.avi.mnopqrstuvwx~"));

    EXPECT_EQ(removeAbandonedTemporaries(target), 1);
    EXPECT_FALSE(fs::exists(dir.path() / killedFile));
    EXPECT_TRUE(fs::exists(dir.path() / liveFile));
    EXPECT_TRUE(fs::exists(here.temporaryPath()));
    for (const std::string& name : others)
        EXPECT_EQ(readWholeFile(dir.file(name)), precious) << name;
    EXPECT_TRUE(fs::is_symlink(dir.file(".Film.avi.abcdefghijkl~")));
    EXPECT_TRUE(fs::is_symlink(dir.file(".Film.avi.mnopqrstuvwx~")));
    EXPECT_EQ(readWholeFile(dir.file("precious")), precious);
    EXPECT_FALSE(fs::exists(dir.file("nowhere")));
    EXPECT_EQ(readWholeFile(target), std::vector<uint8_t> { 1 });

    // The live writer gives up by itself and takes its file with it; what
    // was written here still commits.
    live.closeWriteChannel();
    EXPECT_TRUE(live.waitForFinished(20000));
    EXPECT_EQ(live.exitCode(), 0);
    EXPECT_FALSE(fs::exists(dir.path() / liveFile));
    here.Commit();
    EXPECT_EQ(readWholeFile(target), std::vector<uint8_t> { 'x' });
    EXPECT_EQ(temporaries(), std::set<fs::path> { ".Film.avi.short~" });
}

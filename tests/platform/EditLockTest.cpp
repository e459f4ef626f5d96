// An editor's hold on a file: one holder per file however it is spelt, none
// carried along by a copy of its folder, and none without a private folder.

#include "platform/ipc/EditLock.h"
#include "tests/support/TempDir.h"

#include <QDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::EditLock;
using Outcome = platform::EditLock::Outcome;

namespace {

QString text(const fs::path& Path) { return QString::fromStdString(Path.string()); }

}

TEST(EditLock, OneHolderPerFileHoweverItIsSpelt)
{
    testsupport::TempDir dir;
    const fs::path project = dir.path() / "Film_Project";
    fs::create_directories(project / "x");
    std::ofstream(project / "Film.zpj") << "clips";
    fs::copy(project, dir.path() / "Copy_Project", fs::copy_options::recursive);
    std::ofstream(project / "film.zpj") << "another file";
    fs::create_directory_symlink(project, dir.path() / "Link");

    EditLock editor(text(project / "Film.zpj"));
    ASSERT_EQ(editor.tryHold(), Outcome::Held);
    EXPECT_EQ(editor.tryHold(), Outcome::Held) << "a holder asking again still holds";

    struct Case {
        const char* what;
        fs::path path;
        Outcome outcome;
    };
    const Case cases[] = {
        {"the same path", project / "Film.zpj", Outcome::HeldElsewhere},
        {"through a folder and back", project / "x" / ".." / "Film.zpj", Outcome::HeldElsewhere},
        {"through a link to its folder", dir.path() / "Link" / "Film.zpj", Outcome::HeldElsewhere},
        {"a copy of its folder", dir.path() / "Copy_Project" / "Film.zpj", Outcome::Held},
        {"a name in other letter case", project / "film.zpj", Outcome::Held},
    };
    for (const Case& c : cases) {
        EditLock other(text(c.path));
        EXPECT_EQ(other.tryHold(), c.outcome) << c.what;
        if (c.outcome == Outcome::HeldElsewhere) {
            EXPECT_EQ(other.holder(), ::getpid()) << c.what;
        }
    }
    // The hold lies in the private folder: the project's folder holds only
    // its files.
    EXPECT_EQ(QDir(text(project)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);

    editor.release();
    EXPECT_FALSE(editor.isHeld());
    EditLock next(text(project / "Film.zpj"));
    EXPECT_EQ(next.tryHold(), Outcome::Held);
}

TEST(EditLock, ALockFileLeftByAnEndedHolderIsTakenOver)
{
    testsupport::TempDir dir;
    const fs::path project = dir.path() / "Film.zpj";
    std::ofstream(project) << "clips";
    const fs::path lockFile = EditLock::lockFileOf(text(project)).toStdString();
    // What a holder that was killed leaves: its file, naming it, unlocked.
    std::ofstream(lockFile) << "999999999";
    EditLock editor(text(project));
    ASSERT_EQ(editor.tryHold(), Outcome::Held);
    std::ifstream named(lockFile);
    int64_t pid = 0;
    named >> pid;
    EXPECT_EQ(pid, ::getpid());
    editor.release();
    EXPECT_FALSE(fs::exists(lockFile)) << "a hold let go leaves nothing behind";
}

TEST(EditLock, AFileMadeAfterItsHoldMeetsTheSameHold)
{
    testsupport::TempDir dir;
    fs::create_directories(dir.path() / "Film_Project");
    fs::create_directory_symlink(dir.path() / "Film_Project", dir.path() / "Link");
    EditLock editor(text(dir.path() / "Link" / "New.zpj"));
    ASSERT_EQ(editor.tryHold(), Outcome::Held);
    std::ofstream(dir.path() / "Film_Project" / "New.zpj") << "clips";
    EditLock other(text(dir.path() / "Film_Project" / "New.zpj"));
    EXPECT_EQ(other.tryHold(), Outcome::HeldElsewhere);
}

TEST(EditLock, NoPrivateFolderMeansNoHold)
{
    testsupport::TempDir runtime;
    fs::create_directory(runtime.path() / "zota");
    fs::permissions(runtime.path() / "zota", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                                                 | fs::perms::others_read | fs::perms::others_exec);
    const QByteArray old = qgetenv("XDG_RUNTIME_DIR");
    const bool hadOld = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.path().string()));
    EditLock editor(text(runtime.path() / "Film.zpj"));
    EXPECT_EQ(editor.tryHold(), Outcome::NoLock);
    EXPECT_FALSE(editor.error().isEmpty());
    EXPECT_FALSE(editor.isHeld());
    if (hadOld)
        qputenv("XDG_RUNTIME_DIR", old);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}

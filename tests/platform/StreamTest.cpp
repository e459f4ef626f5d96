#include "platform/stream/Stream.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace platform;

TEST(MemoryStream, ReadsShortAtEndAndGrowsOnWrite)
{
    MemoryStream s;
    s.WriteBuffer("abcdef", 6);
    EXPECT_EQ(s.Size(), 6);
    s.SetPosition(4);
    char buf[8] = {};
    EXPECT_EQ(s.Read(buf, 8), 2);
    EXPECT_EQ(std::string(buf, 2), "ef");
    EXPECT_EQ(s.Read(buf, 1), 0);
    s.SetPosition(10);
    s.WriteBuffer("x", 1);
    EXPECT_EQ(s.Size(), 11);
    EXPECT_EQ(s.bytes()[7], 0);
}

TEST(FileStream, AtomicWriteReplacesWholeFileAndReadsBack)
{
    testsupport::TempDir dir;
    auto path = dir.file("a.bin");
    writeFileAtomically(path, { 1, 2, 3 });
    writeFileAtomically(path, { 9, 8 });
    EXPECT_EQ(readWholeFile(path), (std::vector<uint8_t> { 9, 8 }));

    FileStream f(path, FileMode::OpenReadWrite);
    f.Seek(0, SeekOrigin::End);
    f.WriteBuffer("\x07", 1);
    EXPECT_EQ(f.Size(), 3);
    EXPECT_EQ(f.Position(), 3);
}

TEST(FileStream, MissingFileAndFolderThrowWithPath)
{
    testsupport::TempDir dir;
    EXPECT_THROW(FileStream(dir.file("none"), FileMode::OpenRead), IoError);
    EXPECT_THROW(FileStream(dir.path(), FileMode::OpenRead), IoError);
    // A FIFO is refused at once, not waited on.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    for (FileMode mode : { FileMode::OpenRead, FileMode::OpenReadWrite })
        EXPECT_THROW(FileStream(dir.file("fifo"), mode), IoError);
    EXPECT_THROW(readWholeFile(dir.file("fifo")), IoError);
    EXPECT_THROW(writeFileAtomically(dir.file("no/such/folder"), { 1 }), IoError);
}

TEST(FileStream, PrivateFileIsEmptiedOnlyWhenItIsTheUsersOwnRegularFile)
{
    testsupport::TempDir dir;
    auto path = dir.file("frames.tmp");
    writeFileAtomically(path, { 1, 2, 3 });
    std::filesystem::permissions(path, std::filesystem::perms(0644));
    {
        FileStream f(path, FileMode::CreatePrivate);
        EXPECT_EQ(f.Size(), 0);
        f.WriteBuffer("ab", 2);
    }
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0600));
    EXPECT_EQ(readWholeFile(path).size(), 2u);

    // A link in the file's place is not followed and its target keeps its bytes.
    auto target = dir.file("precious");
    writeFileAtomically(target, { 7, 7 });
    std::filesystem::create_symlink(target, dir.file("link.tmp"));
    EXPECT_THROW(FileStream(dir.file("link.tmp"), FileMode::CreatePrivate), IoError);
    EXPECT_EQ(readWholeFile(target), (std::vector<uint8_t> { 7, 7 }));

    FileStream fresh(dir.file("new.tmp"), FileMode::CreatePrivate);
    EXPECT_EQ(std::filesystem::status(dir.file("new.tmp")).permissions(), std::filesystem::perms(0600));
}

#include "engine/core/film/uclipFilm.h"

#include "engine/core/files/ReadFailure.h"
#include "engine/core/geometry/VectCnst.h"
#include "platform/stream/Endian.h"
#include "platform/stream/Stream.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <optional>
#include <spawn.h>
#include <sys/wait.h>

using namespace testsupport;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

std::unique_ptr<TClip> clipOf(const std::string& path, int32_t start, int32_t stop, const std::string& mask)
{
    auto clip = CreateClip(path);
    clip->StartFrame = start;
    clip->StopFrame = stop;
    std::copy(mask.begin(), mask.end(), clip->TrackMask.begin());
    return clip;
}

// Starts the test writer saving a film of the given number of clips to file,
// saves times over.
pid_t startSaving(const fs::path& file, int clips, int saves)
{
    std::string clipCount = std::to_string(clips), saveCount = std::to_string(saves);
    std::vector<char*> argv { const_cast<char*>(ZOTA_WRITER_CHILD), const_cast<char*>("film"), const_cast<char*>(file.c_str()),
        clipCount.data(), saveCount.data(), nullptr };
    pid_t pid = -1;
    EXPECT_EQ(::posix_spawn(&pid, ZOTA_WRITER_CHILD, nullptr, nullptr, argv.data(), environ), 0);
    return pid;
}

// The child's exit status; -1 while it runs (or when it did not end by itself).
int exitStatus(pid_t pid, int options = 0)
{
    int status = 0;
    if (::waitpid(pid, &status, options) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::vector<std::string> paths(const TFilm& film)
{
    std::vector<std::string> p;
    for (int32_t i = 0; i < film.ClipCount(); ++i)
        p.push_back(film.GetClip(i)->ShotPath);
    return p;
}

}

// The film's file without a widget: written in the stored layout, read back
// whole, its reserved bytes kept.
TEST(Film, ProjectFileRoundTrips)
{
    TempDir dir;
    TFilm film;
    film.FileName = dir.file("Film.zpj").string();
    for (size_t i = 0; i < film.Reserved.size(); ++i)
        film.Reserved[i] = static_cast<uint8_t>(i * 3 + 1);
    film.AddClip(clipOf("c:\\zota\\Projects\\Les_Shot", 2, 19, "X0X"));
    film.AddClip(clipOf("c:\\zota\\" + std::string(246, 'a'), -7, 70000, std::string(255, 'X')));
    film.SaveToFile();

    const Bytes bytes = platform::readWholeFile(dir.file("Film.zpj"));
    ASSERT_EQ(bytes.size(), kClipListHeaderSize + 2 * kClipEntrySize);
    EXPECT_EQ(bytes, film.FileBytes());
    EXPECT_EQ(platform::getU32(bytes.data()), ClipListMagic);
    EXPECT_EQ(platform::getU32(bytes.data() + 4), ClipListVersion);
    EXPECT_EQ(bytes[8], 1);
    EXPECT_EQ(platform::getI32(bytes.data() + 536), 2);
    // Entry 1: its index, the path's length byte, the path twice, the cut.
    const size_t entry = kClipListHeaderSize + kClipEntrySize;
    EXPECT_EQ(platform::getI32(bytes.data() + entry), 1);
    EXPECT_EQ(bytes[entry + 4], 254);
    EXPECT_EQ(bytes[entry + 4 + 255], 254);
    EXPECT_EQ(platform::getI32(bytes.data() + entry + 4 + 510), -7);
    EXPECT_EQ(platform::getI32(bytes.data() + entry + 4 + 514), 70000);

    TFilm again;
    EXPECT_TRUE(again.LoadFromFile(dir.file("Film.zpj").string()));
    EXPECT_EQ(again.FileName, dir.file("Film.zpj").string());
    EXPECT_EQ(again.Reserved, film.Reserved);
    ASSERT_EQ(again.ClipCount(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(again.GetClip(i)->ShotPath, film.GetClip(i)->ShotPath);
        EXPECT_EQ(again.GetClip(i)->StartFrame, film.GetClip(i)->StartFrame);
        EXPECT_EQ(again.GetClip(i)->StopFrame, film.GetClip(i)->StopFrame);
        EXPECT_EQ(again.GetClip(i)->TrackMask, film.GetClip(i)->TrackMask);
    }
    EXPECT_EQ(again.FileBytes(), bytes);
    EXPECT_EQ(again.GetTotalLength(), 17 + 70007);

    // A cut file keeps the whole entries before the cut and says so; a
    // foreign one leaves the film as it was.
    Bytes cut = bytes;
    cut.resize(entry + 100);
    platform::writeFileAtomically(dir.file("Cut.zpj"), cut);
    EXPECT_THROW(again.LoadFromFile(dir.file("Cut.zpj").string()), engine::ReadFailure);
    EXPECT_EQ(paths(again), std::vector<std::string> { "c:\\zota\\Projects\\Les_Shot" });
    Bytes foreign = bytes;
    foreign[0] ^= 1;
    platform::writeFileAtomically(dir.file("Foreign.zpj"), foreign);
    EXPECT_FALSE(again.LoadFromFile(dir.file("Foreign.zpj").string()));
    EXPECT_EQ(again.ClipCount(), 1);
}

TEST(Film, ListEdits)
{
    TFilm film;
    for (const char* name : { "a", "b", "c" })
        film.AddClip(CreateClip(name));
    film.AddClip(nullptr);
    film.InsertClip(-2, CreateClip("first"));
    film.InsertClip(99, CreateClip("last"));
    EXPECT_EQ(paths(film), (std::vector<std::string> { "first", "a", "b", "c", "last" }));
    EXPECT_EQ(film.NextClipName(), "Clip_005");

    film.MoveClip(0, 3);
    EXPECT_EQ(paths(film), (std::vector<std::string> { "a", "b", "c", "first", "last" }));
    film.MoveClip(4, 99);
    film.MoveClip(4, 0);
    EXPECT_EQ(paths(film), (std::vector<std::string> { "last", "a", "b", "c", "first" }));
    TClip* b = film.GetClip(2);
    EXPECT_EQ(film.IndexOf(b), 2);
    EXPECT_EQ(film.TakeClip(2).get(), b);
    EXPECT_EQ(film.IndexOf(b), -1);
    EXPECT_EQ(film.TakeClip(7), nullptr);
    film.Clear();
    EXPECT_EQ(film.ClipCount(), 0);
}

namespace {

std::string damagedAt(size_t at, size_t size)
{
    return std::string(engine::kReadFailedText) + "\n\rSoubor je poškozen nebo má neplatný formát\r[P:" + std::to_string(at)
        + " S:" + std::to_string(size) + "]";
}

}

// A clip project cut at every byte: shorter than its header it is no film
// and the clips stay; cut in an entry it keeps the whole entries before it
// and gives the read error at the entry's start.
TEST(Film, ProjectFileCutAtEveryByte)
{
    TempDir dir;
    TFilm film;
    film.FileName = dir.file("Film.zpj").string();
    film.AddClip(clipOf("c:\\zota\\A_Shot", 1, 5, "X"));
    film.AddClip(clipOf("c:\\zota\\B_Shot", 0, 3, "0X"));
    const Bytes whole = film.FileBytes();
    const std::string cutFile = dir.file("Cut.zpj").string();

    for (size_t size = 0; size <= whole.size(); ++size) {
        SCOPED_TRACE(size);
        platform::writeFileAtomically(cutFile, Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(size)));
        TFilm cut;
        cut.AddClip(clipOf("c:\\zota\\Old_Shot", 0, 1, "X"));
        std::optional<engine::ReadFailure> failure;
        bool read = false;
        try {
            read = cut.LoadFromFile(cutFile);
        } catch (const engine::ReadFailure& e) {
            failure = e;
        }
        EXPECT_EQ(cut.FileName, cutFile);
        if (size < kClipListHeaderSize) {
            EXPECT_FALSE(read);
            EXPECT_FALSE(failure);
            EXPECT_EQ(paths(cut), std::vector<std::string> { "c:\\zota\\Old_Shot" });
            continue;
        }
        const size_t wholeEntries = (size - kClipListHeaderSize) / kClipEntrySize;
        ASSERT_EQ(cut.ClipCount(), int32_t(wholeEntries));
        for (int32_t i = 0; i < cut.ClipCount(); ++i) {
            EXPECT_EQ(cut.GetClip(i)->ShotPath, film.GetClip(i)->ShotPath);
            EXPECT_EQ(cut.GetClip(i)->StopFrame, film.GetClip(i)->StopFrame);
            EXPECT_EQ(cut.GetClip(i)->TrackMask, film.GetClip(i)->TrackMask);
        }
        if (size == whole.size()) {
            EXPECT_TRUE(read);
            EXPECT_FALSE(failure);
            continue;
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->what(), damagedAt(kClipListHeaderSize + wholeEntries * kClipEntrySize, size));
        EXPECT_EQ(failure->record(), "clip project");
        EXPECT_EQ(failure->ReadError(), -2);
    }
}

// A clip record cut anywhere is the read error at the end of the stream,
// where it leaves the stream; nothing is made of it.
TEST(Film, ClipRecordCutAtEveryByte)
{
    platform::MemoryStream stored;
    clipOf("c:\\zota\\" + std::string(246, 'a'), -7, 70000, std::string(255, 'X'))->SaveToStream(&stored);
    const Bytes whole = stored.bytes();
    ASSERT_EQ(whole.size(), kClipRecordSize);
    for (size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        platform::MemoryStream s(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(size)));
        try {
            TClip::CreateFromStream(&s);
            ADD_FAILURE() << "no read error";
        } catch (const engine::ReadFailure& e) {
            EXPECT_EQ(e.what(), damagedAt(size, size));
            EXPECT_EQ(e.record(), "TClip");
            EXPECT_EQ(e.ReadError(), -2);
        }
        EXPECT_EQ(s.Position(), s.Size());
    }
    platform::MemoryStream s(whole);
    const std::unique_ptr<TClip> clip = TClip::CreateFromStream(&s);
    EXPECT_EQ(clip->StartFrame, -7);
    EXPECT_EQ(clip->StopFrame, 70000);
    EXPECT_EQ(s.Position(), s.Size());
}

// Two programs saving one clip project (two editor windows on one film):
// whoever reads it meanwhile always finds one of the two films whole, never
// an empty, cut or mixed file, and no save fails.
TEST(Film, TwoProgramsSavingOneProjectLeaveOneWholeFilmAtEveryRead)
{
    // In memory where the system has a folder there: flushing to disk is
    // not what this checks, and 2,000 flushes would take their time.
    const QTemporaryDir dir(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/zota-XXXXXX") : QDir::tempPath() + QStringLiteral("/zota-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const auto file = [&](const std::string& name) { return fs::path(dir.path().toStdString()) / name; };
    // What a whole save of each program's film holds.
    std::vector<Bytes> wholeFilms;
    for (int clips : { 3, 5 }) {
        const fs::path alone = file("alone" + std::to_string(clips) + ".zpj");
        ASSERT_EQ(exitStatus(startSaving(alone, clips, 1)), 0);
        wholeFilms.push_back(platform::readWholeFile(alone));
        fs::remove(alone);
    }
    ASSERT_NE(wholeFilms[0], wholeFilms[1]);

    const fs::path shared = file("Film.zpj");
    platform::writeFileAtomically(shared, wholeFilms[0]);
    const pid_t writers[] = { startSaving(shared, 3, 1000), startSaving(shared, 5, 1000) };
    int status[] = { -1, -1 };
    int reads = 0, damaged = 0;
    while (status[0] < 0 || status[1] < 0) {
        const Bytes bytes = platform::readWholeFile(shared);
        ++reads;
        if (bytes != wholeFilms[0] && bytes != wholeFilms[1] && damaged++ == 0)
            ADD_FAILURE() << "a read found " << bytes.size() << " bytes of neither film";
        for (int i = 0; i < 2; ++i)
            if (status[i] < 0)
                status[i] = exitStatus(writers[i], WNOHANG);
    }
    EXPECT_EQ(damaged, 0) << "of " << reads << " reads";
    EXPECT_EQ(status[0], 0) << "every save of the first program succeeded";
    EXPECT_EQ(status[1], 0) << "every save of the second program succeeded";
    const Bytes last = platform::readWholeFile(shared);
    EXPECT_TRUE(last == wholeFilms[0] || last == wholeFilms[1]);
    EXPECT_EQ(std::distance(fs::directory_iterator(shared.parent_path()), fs::directory_iterator()), 1) << "no temporary file left";
}

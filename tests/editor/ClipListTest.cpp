#include "editor/uclip.h"

#include "engine/controls/FramePointer.h"
#include "engine/controls/Graph3D.h"
#include "engine/core/files/ReadFailure.h"
#include "engine/core/geometry/VectCnst.h"
#include "platform/codepage/Cp1250.h"
#include "platform/stream/Stream.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/DemoHome.h"
#include "tests/support/Pictures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace testsupport;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// The clip project file spelled out byte by byte.
void le32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

struct Entry {
    std::string path;  // Windows-1250
    int32_t start = 0;
    int32_t stop = 0;
    std::string mask;  // the first mask bytes; the rest are 0
};

Bytes pathField(const std::string& path)
{
    Bytes field(255, 0);
    field[0] = static_cast<uint8_t>(path.size());
    std::copy(path.begin(), path.end(), field.begin() + 1);
    return field;
}

Bytes recordBytes(const Entry& e)
{
    Bytes b = pathField(e.path);
    const Bytes copy = pathField(e.path);
    b.insert(b.end(), copy.begin(), copy.end());
    le32(b, static_cast<uint32_t>(e.start));
    le32(b, static_cast<uint32_t>(e.stop));
    Bytes mask(256, 0);
    std::copy(e.mask.begin(), e.mask.end(), mask.begin());
    b.insert(b.end(), mask.begin(), mask.end());
    return b;
}

Bytes projectBytes(const std::vector<Entry>& entries, const Bytes& reserved = Bytes(528, 0), std::optional<int32_t> count = {})
{
    Bytes b { 0x33, 0x85, 0xFA, 0x00, 0xB6, 0xC9, 0x12, 0xAA };
    b.insert(b.end(), reserved.begin(), reserved.end());
    le32(b, static_cast<uint32_t>(count.value_or(static_cast<int32_t>(entries.size()))));
    for (size_t i = 0; i < entries.size(); ++i) {
        le32(b, static_cast<uint32_t>(i));
        const Bytes r = recordBytes(entries[i]);
        b.insert(b.end(), r.begin(), r.end());
    }
    return b;
}

std::string czech(const char16_t* text) { return platform::toCp1250(QString::fromUtf16(text)); }

std::unique_ptr<TClip> clipOf(const Entry& e)
{
    auto clip = CreateClip(e.path);
    clip->StartFrame = e.start;
    clip->StopFrame = e.stop;
    std::copy(e.mask.begin(), e.mask.end(), clip->TrackMask.begin());
    return clip;
}

Entry entryOf(const TClip& clip)
{
    Entry e { clip.ShotPath, clip.StartFrame, clip.StopFrame, {} };
    for (uint8_t b : clip.TrackMask)
        if (b)
            e.mask.push_back(static_cast<char>(b));
    return e;
}

std::vector<std::string> paths(const tcliplist& list)
{
    std::vector<std::string> p;
    for (int32_t i = 0; i < list.ClipCount(); ++i)
        p.push_back(list.GetClip(i)->ShotPath);
    return p;
}

Bytes readFile(const fs::path& path) { return platform::readWholeFile(path); }
void writeFile(const fs::path& path, const Bytes& bytes) { platform::writeFileAtomically(path, bytes); }

const std::vector<Entry> kThreeClips {
    { "c:\\zota\\Projects\\Les_Group\\Hon_Project\\Prochazka_Shot", 0, 19, "XXX" },
    { czech(u"c:\\zota\\Projects\\Les_Group\\Hon_Project\\Večerní ulice.tape"), 3, 9, "X0X" },
    { "c:\\zota\\" + std::string(246, 'a'), -7, 70000, std::string(255, 'X') },
};

}

TEST(ClipProjectFile, ThreeClipsAreWrittenByteForByteAndReadBack)
{
    ASSERT_EQ(kThreeClips[2].path.size(), 254u);
    TempDir dir;
    const fs::path file = dir.file("Film.zpj");
    tcliplist list;
    list.FileName = file.string();
    for (const Entry& e : kThreeClips)
        list.AddClip(clipOf(e));
    list.SaveToFile();

    const Bytes bytes = readFile(file);
    ASSERT_EQ(bytes.size(), 2874u);
    EXPECT_EQ(bytes, projectBytes(kThreeClips));
    // Entry 1 begins at 1318 with its index.
    EXPECT_EQ(Bytes(bytes.begin() + 1318, bytes.begin() + 1322), (Bytes { 1, 0, 0, 0 }));

    tcliplist again;
    again.LoadFromFile(file.string());
    EXPECT_EQ(again.FileName, file.string());
    ASSERT_EQ(again.ClipCount(), 3);
    EXPECT_EQ(again.GetClipIndex(), -1);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Entry e = entryOf(*again.GetClip(i));
        EXPECT_EQ(e.path, kThreeClips[size_t(i)].path);
        EXPECT_EQ(e.start, kThreeClips[size_t(i)].start);
        EXPECT_EQ(e.stop, kThreeClips[size_t(i)].stop);
        EXPECT_EQ(e.mask, kThreeClips[size_t(i)].mask);
        EXPECT_TRUE(again.GetClip(i)->Thumbnail.isNull());
    }
}

TEST(ClipProjectFile, ReservedBytesAreKeptAsRead)
{
    TempDir dir;
    const fs::path file = dir.file("Film.zpj");
    Bytes reserved(528);
    for (size_t i = 0; i < reserved.size(); ++i)
        reserved[i] = static_cast<uint8_t>(i * 7 + 1);
    const Bytes original = projectBytes({ kThreeClips[0] }, reserved);
    writeFile(file, original);

    tcliplist list;
    list.LoadFromFile(file.string());
    EXPECT_EQ(Bytes(list.Reserved.begin(), list.Reserved.end()), reserved);
    list.SaveToFile();
    EXPECT_EQ(readFile(file), original);
}

TEST(ClipProjectFile, ReadCases)
{
    const Entry one = kThreeClips[0];
    const Entry two = kThreeClips[1];
    Bytes wrongIndex = projectBytes({ one, two });
    wrongIndex[540 + 778] = 5;
    Bytes wrongMagic = projectBytes({ one });
    wrongMagic[0] = 0x34;
    Bytes wrongVersion = projectBytes({ one });
    wrongVersion[7] = 0xAB;
    Bytes cut = projectBytes({ one, two, one });
    cut.resize(540 + 2 * 778 + 400);
    Bytes shortHeader = projectBytes({ one });
    shortHeader.resize(539);
    Bytes longLength = projectBytes({ { std::string(254, 'b'), 11, 22, "X" } });
    longLength[544] = 255;  // the path's length byte

    const std::string old = "c:\\zota\\old_Shot";
    struct Case {
        const char* name;
        std::optional<Bytes> file;  // none: no file at all
        std::vector<std::string> clips;  // what the list holds afterwards
        bool readError;
    };
    const Case cases[] = {
        { "missing file", std::nullopt, { old }, false },
        { "empty file", Bytes {}, { old }, false },
        { "shorter than the header", shortHeader, { old }, false },
        { "foreign magic", wrongMagic, { old }, false },
        { "foreign version", wrongVersion, { old }, false },
        { "count 0", projectBytes({}), { old }, false },
        { "count below 0", projectBytes({ one }, Bytes(528, 0), -1), { old }, false },
        { "second entry numbered 5", wrongIndex, { one.path }, false },
        { "cut inside the third entry", cut, { one.path, two.path }, true },
        { "count beyond the entries", projectBytes({ one, two }, Bytes(528, 0), 1000), { one.path, two.path }, true },
        { "path length byte 255", longLength, { std::string(254, 'b') }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.file("Film.zpj");
        if (c.file)
            writeFile(file, *c.file);
        tcliplist list;
        list.AddClip(CreateClip(old));
        bool failed = false;
        try {
            list.LoadFromFile(file.string());
        } catch (const engine::ReadFailure& e) {
            failed = true;
            EXPECT_EQ(std::string(e.what()).rfind("Chyba při načítání souboru.", 0), 0u) << e.what();
        }
        EXPECT_EQ(failed, c.readError);
        EXPECT_EQ(paths(list), c.clips);
        EXPECT_EQ(list.FileName, file.string());
        EXPECT_EQ(list.GetClipIndex(), -1);
        if (c.clips.size() == 1 && c.clips[0] == std::string(254, 'b')) {
            EXPECT_EQ(list.GetClip(0)->StartFrame, 11);
            EXPECT_EQ(list.GetClip(0)->StopFrame, 22);
        }

        // Whatever was read, the list goes on working and saves whole.
        list.AddClip(CreateClip("c:\\zota\\new_Shot"));
        list.SaveToFile();
        tcliplist again;
        again.LoadFromFile(file.string());
        EXPECT_EQ(paths(again), paths(list));
    }
}

TEST(ClipProjectFile, EmptyProjectSavesTheWholeFormat)
{
    TempDir dir;
    const fs::path file = dir.file("New.zpj");
    writeFile(file, {});
    tcliplist list;
    list.LoadFromFile(file.string());
    EXPECT_EQ(list.ClipCount(), 0);
    list.SaveToFile();
    EXPECT_EQ(readFile(file), projectBytes({}));
    EXPECT_EQ(readFile(file).size(), 540u);
}

TEST(ClipProjectFile, FailedSaveLeavesTheOldFileWhole)
{
    TempDir dir;
    const fs::path file = dir.file("Film.zpj");
    const Bytes old = projectBytes(kThreeClips);
    writeFile(file, old);

    tcliplist list;
    list.LoadFromFile(file.string());
    list.AddClip(CreateClip("c:\\zota\\fourth_Shot"));
    {
        FileSizeLimit full(1000);
        EXPECT_THROW(list.SaveToFile(), platform::IoError);
    }
    EXPECT_EQ(readFile(file), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "no temporary file left";

    list.FileName = dir.file("missing/Film.zpj").string();
    EXPECT_THROW(list.SaveToFile(), platform::IoError);
    list.FileName.clear();
    EXPECT_THROW(list.SaveToFile(), platform::IoError);
}

TEST(ClipProjectFile, ShotPathsTheFileCannotHoldAreRefused)
{
    EXPECT_EQ(StoredShotPath(QString::fromUtf16(u"/home/jana/Večerní ulice.tape")), czech(u"/home/jana/Večerní ulice.tape"));
    EXPECT_EQ(StoredShotPath(QString(254, u'a')), std::string(254, 'a'));
    for (const QString& path : { QString::fromUtf16(u"/home/jana/夜.tape"), QString::fromUtf16(u"/home/jana/€ → ∞.tape"), QString(255, u'a') }) {
        SCOPED_TRACE(path.toStdString());
        try {
            StoredShotPath(path);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Záběr nelze přidat", 0), 0u) << e.what();
        }
    }
}

TEST(ClipList, NamesAndLengths)
{
    tcliplist list;
    const std::pair<int, const char*> names[] = { { 0, "Clip_000" }, { 7, "Clip_007" }, { 12, "Clip_012" }, { 1234, "Clip_1234" } };
    for (const auto& [count, name] : names) {
        while (list.ClipCount() < count)
            list.AddClip(CreateClip("x"));
        EXPECT_EQ(list.NextClipName(), name);
    }

    tcliplist film;
    const std::pair<int32_t, int32_t> cuts[] = { { 0, 10 }, { 10, 10 }, { 5, 20 }, { 30, 25 } };
    for (const auto& [start, stop] : cuts) {
        auto clip = CreateClip("x");
        clip->StartFrame = start;
        clip->StopFrame = stop;
        film.AddClip(std::move(clip));
    }
    const int32_t lengths[] = { 10, 0, 15, -5 };
    const int32_t upTo[] = { 10, 10, 25, 20 };
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(film.GetClip(i)->GetLength(), lengths[i]);
        EXPECT_EQ(film.GetLengthUpTo(i), upTo[i]);
    }
    EXPECT_EQ(film.GetLengthUpTo(-1), 0);
    EXPECT_EQ(film.GetLengthUpTo(99), 20);
    EXPECT_EQ(film.GetTotalLength(), 20);

    // Frames from a file may lie anywhere; lengths wrap, nothing overflows.
    auto far = CreateClip("x");
    far->StartFrame = INT32_MIN;
    far->StopFrame = INT32_MAX;
    EXPECT_EQ(far->GetLength(), -1);
}

TEST(ClipList, SelectionIsClampedAndEveryChangeIsReported)
{
    tcliplist list;
    int changes = 0;
    int clicks = 0;
    list.OnChange = [&](QObject*) { ++changes; };
    list.OnClick = [&](QObject*) { ++clicks; };

    list.SetClipIndex(2);
    EXPECT_EQ(list.GetClipIndex(), -1);
    EXPECT_EQ(changes + clicks, 0) << "an empty list does nothing at all";

    list.AddClip(nullptr);
    EXPECT_EQ(list.ClipCount(), 0);
    EXPECT_EQ(changes, 1);
    for (const char* name : { "a", "b", "c" })
        list.AddClip(CreateClip(name));
    list.InsertClip(-4, CreateClip("first"));
    list.InsertClip(99, CreateClip("last"));
    EXPECT_EQ(paths(list), (std::vector<std::string> { "first", "a", "b", "c", "last" }));
    EXPECT_EQ(changes, 6);

    changes = 0;
    const std::pair<int32_t, int32_t> indexes[] = { { -3, 0 }, { 99, 4 }, { 2, 2 }, { 2, 2 } };
    for (const auto& [asked, got] : indexes) {
        list.SetClipIndex(asked);
        EXPECT_EQ(list.GetClipIndex(), got);
        EXPECT_EQ(list.SelectedClip(), list.GetClip(got));
    }
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(clicks, 4);

    changes = 0;
    list.DeleteClip(1);
    EXPECT_EQ(changes, 2);
    list.DeleteClip(7);
    EXPECT_EQ(changes, 2);
    list.RemoveClip(list.GetClip(0));
    EXPECT_EQ(paths(list), (std::vector<std::string> { "b", "c", "last" }));
    list.ClearClips();
    EXPECT_EQ(list.ClipCount(), 0);
    EXPECT_EQ(list.GetClipIndex(), -1);
}

// The list as the film editor shows it: 163 pixels wide, 76-pixel items on
// a dark blue, bold Arial in aqua, thumbnails made through a hidden display.
TEST(ClipList, ItemsShowNameTimesThumbnailAndNumber)
{
    TempDir home;
    const QByteArray oldHome = qgetenv("ZOTA_HOME");
    qputenv("ZOTA_HOME", QByteArray::fromStdString(home.path().string()));
    const DemoHomePaths demo = writeDemoHome(home.path(), "c:\\zota\\");

    engine::TFramePtr framePtr;
    engine::TDisplay display;
    engine::TDisplay thumbs;
    engine::TTapeServer tape;
    tape.SetFramePtr(&framePtr);
    tape.SetDisplay(&display);
    thumbs.VirtualDisplay = true;
    thumbs.Composer().SetActive(true);
    thumbs.Composer().SetAAlias(1);

    tcliplist list;
    list.Settape(&tape);
    list.SetItemHeight(76);
    list.resize(163, 320);
    QPalette palette = list.palette();
    palette.setColor(QPalette::Base, QColor(0x0B, 0x09, 0x04));
    palette.setColor(QPalette::Text, Qt::cyan);
    list.setPalette(palette);
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    list.setFont(font);

    const std::string project = "c:\\zota\\Projects\\Demo_Group\\Demo_Project\\";
    const std::pair<const char*, std::pair<int32_t, int32_t>> shots[] = {
        { "Prochazka_Shot", { 0, 19 } }, { "Tanec.tape", { 4, 15 } }, { "Ulice.tape", { 2, 2 } }
    };
    for (const auto& [name, cut] : shots) {
        auto clip = CreateClip(project + name);
        clip->StartFrame = cut.first;
        clip->StopFrame = cut.second;
        clip->TrackMask.fill('X');
        list.AddClip(std::move(clip));
    }
    for (int32_t i = 0; i < list.ClipCount(); ++i)
        list.RenderThumbnail(i, 78, &thumbs, 56);
    EXPECT_EQ(thumbs.Composer().ActorList, nullptr);
    // Each shot drawn with its own background, under the camera key in
    // effect at the cut's start (the street's frame 2 lies between keys).
    EXPECT_NE(list.GetClip(0)->Thumbnail, list.GetClip(1)->Thumbnail);
    EXPECT_NE(list.GetClip(1)->Thumbnail, list.GetClip(2)->Thumbnail);
    EXPECT_EQ(thumbs.Composer().Camera, (engine::TCameraPart { 0, -150, 500, 300, 0, 0 }));
    // The tape server keeps the last clip's shot at its start frame.
    EXPECT_EQ(tape.CurrentFrame, 2);
    EXPECT_EQ(framePtr.Position(), 2);
    EXPECT_EQ(framePtr.ClipStart(), 2);

    list.SetClipIndex(0);
    list.DragFrom = 2;
    list.DragTo = 0;
    list.show();
    const QImage picture = list.grab().toImage();
    savePicture(picture, "cliplist_items");
    qputenv("ZOTA_HOME", oldHome);

    const QPoint origin = list.viewport()->mapTo(&list, QPoint(0, 0));
    const auto at = [&](int item, int x, int y) { return picture.pixelColor(origin.x() + x, origin.y() + item * 76 + y); };
    // Backgrounds: the selected item in the highlight, the dragged one teal,
    // the other in the list's colour.
    EXPECT_EQ(at(0, 4, 40), list.palette().color(QPalette::Highlight));
    EXPECT_EQ(at(1, 4, 40), QColor(0x0B, 0x09, 0x04));
    EXPECT_EQ(at(2, 4, 40), QColor(0x00, 0x80, 0x80));
    // Each item carries its thumbnail at (8, 16): the demo meadow's green
    // at the bottom of the picture.
    for (int item = 0; item < 3; ++item) {
        const QColor grass = at(item, 8 + 39, 16 + 52);
        EXPECT_GT(grass.green(), grass.blue()) << item << " " << grass.name().toStdString();
    }
    // Silver, yellow and aqua texts are there in each item.
    for (int item = 0; item < 3; ++item) {
        int silver = 0, yellow = 0, aqua = 0;
        for (int y = 0; y < 76; ++y) {
            for (int x = 0; x < picture.width() - origin.x(); ++x) {
                const QColor c = at(item, x, y);
                silver += c == QColor(0xC0, 0xC0, 0xC0);
                yellow += c == QColor(0xFF, 0xFF, 0x00);
                aqua += c == QColor(0x00, 0xFF, 0xFF);
            }
        }
        EXPECT_GT(silver, 20) << item;
        EXPECT_GT(yellow, 10) << item;
        EXPECT_GT(aqua, 10) << item;
    }
}

TEST(ClipList, AnUnderscoreInAClipsNameIsDrawn)
{
    // The same name with an underscore and with a blank: only the name
    // strip at the item's top differs, by the underscore's ink.
    tcliplist list;
    list.SetItemHeight(76);
    list.resize(163, 200);
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    list.setFont(font);
    for (const char* name : { "Prochazka_Shot", "Prochazka Shot" })
        list.AddClip(CreateClip(std::string("c:\\zota\\Projects\\") + name));
    list.show();
    const QImage picture = list.grab().toImage();
    const QPoint origin = list.viewport()->mapTo(&list, QPoint(0, 0));
    int silver[2] = {};
    for (int item = 0; item < 2; ++item)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 150; ++x)
                silver[item] += picture.pixelColor(origin.x() + x, origin.y() + item * 76 + y) == QColor(0xC0, 0xC0, 0xC0);
    EXPECT_GE(silver[0] - silver[1], 5) << silver[0] << " against " << silver[1];
}

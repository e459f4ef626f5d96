#include "editor/uclip.h"
#include "editor/zocompl.h"

#include "engine/controls/FramePointer.h"
#include "engine/controls/TapeServ.h"
#include "engine/controls/TimeEdit.h"
#include "platform/random/Random.h"
#include "platform/stream/Stream.h"
#include "tests/support/CassetteRead.h"
#include "tests/support/DemoHome.h"
#include "tests/support/Pictures.h"
#include "tests/support/TempDir.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

using namespace engine;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// The film editor without its window: the time line, the tape server and
// the clip list.
struct Editor {
    TFramePtr framePtr;
    TTapeServer tape;
    tcliplist clips;

    Editor()
    {
        tape.SetFramePtr(&framePtr);
        clips.Settape(&tape);
    }
};

size_t filesIn(const fs::path& folder) { return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator())); }

}

// The dialog compiles what the editor shows: without the clip list, the tape
// server or its time line it refuses, logs why and counts the error.
TEST(CompilerDialog, RefusesWithoutTheEditorsControls)
{
    TempDir root;
    struct Case {
        const char* name;
        std::function<void(Editor&, TCompiler&)> prepare;
        QString error;
    };
    const Case cases[] = {
        { "no clip list", [](Editor&, TCompiler& d) { d.Clips = nullptr; }, "ERROR - No clip list to compile" },
        { "no tape server", [](Editor&, TCompiler& d) { d.Tape = nullptr; }, "ERROR - No tape server to compile with" },
        { "no time line", [](Editor& e, TCompiler&) { e.tape.SetFramePtr(nullptr); }, "ERROR - The tape server has no time line to read frame events from" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor e;
        TCompiler dialog;
        dialog.CassetteFile = root.file("a.zot").string();
        dialog.Tape = &e.tape;
        dialog.Clips = &e.clips;
        c.prepare(e, dialog);
        EXPECT_FALSE(dialog.Compile());
        EXPECT_EQ(dialog.LErrors->text(), "  1");
        EXPECT_TRUE(dialog.mAddr->toPlainText().startsWith(c.error)) << dialog.mAddr->toPlainText().toStdString();
        EXPECT_EQ(filesIn(root.path()), 0u);
    }
}

// The dialog: figures and log while a compile of the demo film runs, no
// second compile and no way into the clip list meanwhile.
TEST(CompilerDialog, CompilesTheDemoFilmAndShowsItsFigures)
{
    TempDir home;
    const QByteArray oldHome = qgetenv("ZOTA_HOME");
    qputenv("ZOTA_HOME", QByteArray::fromStdString(home.path().string()));
    const DemoHomePaths demo = writeDemoHome(home.path(), "c:\\zota\\");
    Editor e;
    const std::string project = "c:\\zota\\Projects\\Demo_Group\\Demo_Project\\";
    for (const char* name : { "Prochazka_Shot", "Tanec.tape", "Ulice.tape" }) {
        auto clip = CreateClip(project + name);
        e.tape.LoadShot(clip->ShotPath);
        clip->StopFrame = e.tape.GetFrameCount() - 1;
        clip->TrackMask.fill('X');
        e.clips.AddClip(std::move(clip));
    }

    TCompiler dialog;
    dialog.CassetteFile = project + "Demo.zot";
    dialog.Tape = &e.tape;
    dialog.Clips = &e.clips;
    dialog.show();

    // Looks in once the compile has selected a clip.
    bool probed = false;
    bool listEnabled = true;
    bool secondStarted = true;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (probed || e.clips.GetClipIndex() < 0)
            return;
        probed = true;
        listEnabled = e.clips.isEnabled();
        secondStarted = dialog.Compile();
    });
    probe.start();
    EXPECT_TRUE(dialog.Compile()) << dialog.mAddr->toPlainText().toStdString();
    probe.stop();
    EXPECT_TRUE(probed);
    EXPECT_FALSE(listEnabled);
    EXPECT_FALSE(secondStarted);
    EXPECT_TRUE(e.clips.isEnabled());

    const fs::path cassette = demo.project / "Demo.zot";
    ASSERT_TRUE(fs::exists(cassette));
    CassetteRead c;
    ASSERT_NO_FATAL_FAILURE(readCassette(cassette, c));
    EXPECT_EQ(c.header.ClipCount, 3u);
    EXPECT_EQ(c.header.GetTitle(), "Corvanta movie");
    EXPECT_EQ(dialog.LErrors->text(), "  0");
    EXPECT_EQ(dialog.LObjects->text(), "  2");
    EXPECT_EQ(dialog.LClip->text(), "3 / 3");
    EXPECT_EQ(dialog.LSize->text(), "  " + QString::number(fs::file_size(cassette) / 1000.0, 'f', 2) + " kB");
    EXPECT_EQ(dialog.frms->TimeValue(), 19 + 15 + 9);
    EXPECT_EQ(dialog.capt->text(), " c:\\zota\\Projects\\Demo_Group\\Demo_Project\\Demo.zot");
    savePicture(dialog.grab().toImage(), "compiler_dialog");
    qputenv("ZOTA_HOME", oldHome);
}

// The editor's compile (the dialog, the clip list following each clip on the
// tape server and the time line) writes the same cassette as a compile
// without any widget, for the same film and header key.
TEST(CompilerDialog, WritesWhatTheCompileWithoutWidgetsWrites)
{
    TempDir home;
    const QByteArray oldHome = qgetenv("ZOTA_HOME");
    qputenv("ZOTA_HOME", QByteArray::fromStdString(home.path().string()));
    const DemoHomePaths demo = writeDemoHome(home.path(), "c:\\zota\\");
    const std::string project = demoProjectStored("c:\\zota\\");
    TFilm film = demoFilm("c:\\zota\\");
    // A cut inside a shot and a track left out, too.
    auto cut = CreateClip(project + "Tanec.tape");
    cut->StartFrame = 3;
    cut->StopFrame = 11;
    cut->TrackMask.fill('X');
    cut->TrackMask[1] = '0';
    film.AddClip(std::move(cut));
    film.SaveToFile();

    Editor e;
    e.clips.LoadFromFile(film.FileName);
    ASSERT_EQ(e.clips.ClipCount(), 4);
    TCompiler dialog;
    dialog.CassetteFile = project + "Editor.zot";
    dialog.Tape = &e.tape;
    dialog.Clips = &e.clips;
    platform::SetRandSeed(0);
    ASSERT_TRUE(dialog.Compile()) << dialog.mAddr->toPlainText().toStdString();

    TShot shot;
    TCassetteCompiler compiler;
    compiler.Film = &film;
    compiler.Shot = &shot;
    compiler.CassetteFile = project + "Plain.zot";
    platform::SetRandSeed(0);
    ASSERT_TRUE(compiler.Compile());
    qputenv("ZOTA_HOME", oldHome);

    const std::vector<uint8_t> editor = platform::readWholeFile(demo.project / "Editor.zot");
    EXPECT_EQ(editor, platform::readWholeFile(demo.project / "Plain.zot"));
    CassetteRead c;
    ASSERT_NO_FATAL_FAILURE(readCassette(demo.project / "Editor.zot", c));
    EXPECT_EQ(c.clips.size(), 4u);
    // The list followed the compile to its last clip, cut and all.
    EXPECT_EQ(e.clips.GetClipIndex(), 3);
    EXPECT_EQ(e.tape.TapePath, project + "Tanec.tape");
    EXPECT_EQ(e.framePtr.ClipStart(), 3);
    EXPECT_EQ(e.framePtr.ClipStop(), 11);
    EXPECT_EQ(e.tape.CurrentFrame, 3);
}

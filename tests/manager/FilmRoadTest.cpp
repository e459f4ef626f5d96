// The demo film through the programs' widgets (the film editor's clip list,
// tape server and compiler dialog, the manager's player control) gives the
// same pictures as the core alone: the core's test program, which links no
// widget, is run to write its pictures for the comparison.

#include "editor/uclip.h"
#include "editor/zocompl.h"
#include "engine/controls/FramePointer.h"
#include "engine/controls/TapeServ.h"
#include "manager/clipXplayer.h"
#include "platform/stream/Stream.h"
#include "tests/support/DemoHome.h"
#include "tests/support/FilmFrames.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <QPlainTextEdit>
#include <QProcess>
#include <gtest/gtest.h>

using namespace engine;
using namespace testsupport;

TEST(FilmRoad, TheWidgetsShowWhatTheCoreComposesAlone)
{
    TempDir home;
    const QByteArray oldHome = qgetenv("ZOTA_HOME");
    qputenv("ZOTA_HOME", QByteArray::fromStdString(home.path().string()));
    const DemoHomePaths demo = writeDemoHome(home.path(), "c:\\zota\\");
    const std::string project = demoProjectStored("c:\\zota\\");
    demoFilm("c:\\zota\\").SaveToFile();

    TFramePtr framePtr;
    TTapeServer tape;
    tcliplist clips;
    tape.SetFramePtr(&framePtr);
    clips.Settape(&tape);
    clips.LoadFromFile(project + "Demo.zpj");
    ASSERT_EQ(clips.ClipCount(), 3);
    TCompiler dialog;
    dialog.CassetteFile = project + "Demo.zot";
    dialog.Tape = &tape;
    dialog.Clips = &clips;
    const bool compiled = dialog.Compile();
    qputenv("ZOTA_HOME", oldHome);
    ASSERT_TRUE(compiled) << dialog.mAddr->toPlainText().toStdString();

    platform::MemoryStream cassette(platform::readWholeFile(demo.project / "Demo.zot"));
    manager::TZoClipXPlayer control;
    control.resize(kFilmFrameWidth, kFilmFrameHeight);
    control.SetVirtualDisplay(true);
    control.SetActive(true);
    control.SetAAlias(1);
    control.SetStream(&cassette);
    control.SetCassetteFull(true);
    control.Pause();
    ASSERT_TRUE(control.ReadHeader());
    const std::vector<QImage> frames = playFrames([&](int32_t& p) { return control.RenderAt(p); },
                                                  [&] { return control.OutBitmap(); });

    TempDir coreFrames;
    QProcess core;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZOTA_FILM_FRAMES", QString::fromStdString(coreFrames.path().string()));
    core.setProcessEnvironment(env);
    core.start(ZOTA_TEST_CORE, { "--gtest_filter=FilmRoad.*" });
    ASSERT_TRUE(core.waitForFinished(300000));
    ASSERT_EQ(core.exitCode(), 0) << core.readAllStandardOutput().toStdString();

    ASSERT_EQ(frames.size(), size_t(19 + 9 + 15));
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        const QImage coreFrame(QString("%1/frame-%2.png").arg(QString::fromStdString(coreFrames.path().string())).arg(i, 3, 10, QChar('0')));
        ASSERT_FALSE(coreFrame.isNull());
        ASSERT_EQ(coreFrame.convertToFormat(QImage::Format_RGB32), frames[i].convertToFormat(QImage::Format_RGB32));
    }
}

// What the programs load when they start: none of the libraries they use
// only now and then (video, sound, MIDI, downloads), each of which brings
// dozens of others. The dynamic loader lists every library it opens, also
// those opened at run time, until the program's first idle pass.

#include "tests/manager/ManagerHome.h"
#include "tests/support/DemoHome.h"
#include "tests/support/TempDir.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>

namespace {

// The file names of the libraries the program opened up to its first idle
// pass.
std::set<QString> librariesAtStart(const QString& program, const QStringList& arguments, const std::filesystem::path& home)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZOTA_HOME"), QString::fromStdString(home.string()));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((home / "config").string()));
    env.insert(QStringLiteral("ZOTA_EXIT_AT_FIRST_IDLE"), QStringLiteral("1"));
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    const bool ended = process.waitForFinished(120000);
    EXPECT_TRUE(ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << program.toStdString() << " did not end at its first idle pass";
    std::set<QString> names;
    static const QRegularExpression opened(QStringLiteral("file=([^ \\[]+)"));
    const QString log = QString::fromLocal8Bit(process.readAllStandardError());
    for (auto match = opened.globalMatch(log); match.hasNext();)
        names.insert(match.next().captured(1).section(u'/', -1));
    return names;
}

TEST(ProgramStart, LoadsNoneOfTheLibrariesUsedOnlyNowAndThen)
{
    testsupport::TempDir dir;
    const auto demo = testsupport::writeDemoHome(dir.path(), "c:\\zota\\");
    testsupport::writeTestAvi(demo.project / "Video.avi", testsupport::testAviFrames(2));
    const struct {
        const char* program;
        QStringList arguments;
    } programs[] = {
        { ZOTA_CORVANTA, {} },
        { ZOTA_SNIPWRIGHT, { QString::fromStdString(demo.clipProject.string()) } },
    };
    for (const auto& p : programs) {
        const std::set<QString> libraries = librariesAtStart(QString::fromUtf8(p.program), p.arguments, dir.path());
        // The log was read: the widgets came from a library too.
        EXPECT_TRUE(libraries.count(QStringLiteral("libQt6Widgets.so.6"))) << p.program;
        for (const char* seldom : { "libmpv.so", "libavcodec.so", "libSDL2-2.0.so", "libfluidsynth.so", "libcurl.so" }) {
            for (const QString& library : libraries)
                EXPECT_FALSE(library.startsWith(QString::fromLatin1(seldom))) << p.program << " loads " << library.toStdString();
        }
    }
}

}

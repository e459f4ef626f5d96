// Writes the demo home folder: make_demo_home <home folder>. Its clip project
// holds the demo film: each of the three shots cut whole into one clip.

#include "platform/codepage/Cp1250.h"
#include "platform/settings/Settings.h"
#include "tests/support/DemoHome.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_home <home folder>\n");
        return 2;
    }
    try {
        const QString home = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + u'/';
        // Stored paths name the home folder as the programs know it; a home
        // folder elsewhere is named by its own path.
        const std::string stored = home == platform::Settings::homeDir() ? "c:\\zota\\" : platform::toCp1250(home);
        testsupport::writeDemoHome(home.toStdString(), stored);
        testsupport::demoFilm(stored).SaveToFile();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_demo_home: %s\n", e.what());
        return 1;
    }
    return 0;
}

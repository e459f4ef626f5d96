// Test programs run headless: an application on the offscreen platform (a
// widget application only for the programs that test widgets), dummy audio,
// and settings and home folder in a temporary place.

#ifdef ZOTA_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Always a folder of this process's own: test programs run side by side,
    // and tests that change settings must reach neither another test nor the
    // settings of the user who runs them.
    QTemporaryDir scratch;
    setenv("ZOTA_HOME", (scratch.path() + "/home").toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", (scratch.path() + "/config").toLocal8Bit().constData(), 1);
    TestApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

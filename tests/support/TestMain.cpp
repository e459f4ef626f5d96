// Test programs run headless: a widget application on the offscreen platform,
// dummy audio, and settings and home folder in a temporary place.

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    QTemporaryDir scratch;
    if (!std::getenv("ZOTA_HOME"))
        setenv("ZOTA_HOME", (scratch.path() + "/home").toLocal8Bit().constData(), 1);
    if (!std::getenv("XDG_CONFIG_HOME"))
        setenv("XDG_CONFIG_HOME", (scratch.path() + "/config").toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The start-up benchmark's reference: the least a Qt Widgets program does to
// show a window, ending at the same point as the programs it is compared
// with. Given "text", the window is a label showing one line, which adds
// what the first text drawn costs any Qt program (finding and loading a
// font).

#include "platform/app/FirstIdleExit.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::exitAtFirstIdlePassWhenAsked();
    const bool text = argc > 1 && std::strcmp(argv[1], "text") == 0;
    const auto window = text ? std::make_unique<QLabel>(QStringLiteral("Corvanta")) : std::make_unique<QWidget>();
    window->resize(774, 467);
    window->show();
    return QApplication::exec();
}

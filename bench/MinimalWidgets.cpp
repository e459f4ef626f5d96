// The start-up benchmark's reference: the least a Qt Widgets program does to
// show a window, ending at the same point as the programs it is compared
// with.

#include "platform/app/FirstIdleExit.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::exitAtFirstIdlePassWhenAsked();
    QWidget window;
    window.resize(774, 467);
    window.show();
    return QApplication::exec();
}

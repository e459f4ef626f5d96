// Corvanta: the main window, the AVI export window and its frame-size
// dialog; runs until the main window closes.

#include "engine/core/files/ZoFiles.h"
#include "manager/Manager.h"
#include "manager/avic.h"
#include "manager/cssize.h"
#include "platform/app/FirstIdleExit.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvanta"));
    platform::exitAtFirstIdlePassWhenAsked();
    manager::TZOTAManager ZOTAManager(engine::ProjectsDir());
    manager::TCSize CSize;
    manager::TAviConv AviConv(CSize);
    ZOTAManager.OnAviConvert = [&AviConv](const QString& Path) { AviConv.AviConvert(Path); };
    ZOTAManager.show();
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    return app.exec();
}

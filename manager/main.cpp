// Corvanta: the main window, the AVI export window and its frame-size
// dialog; runs until the main window closes.

#include "engine/core/files/ZoFiles.h"
#include "manager/Manager.h"
#include "manager/avic.h"
#include "manager/avicFrames.h"
#include "manager/cssize.h"
#include "platform/app/FirstIdleExit.h"
#include "platform/app/FontPreload.h"
#include "platform/app/HeapPrefault.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv)
{
    platform::HeapPrefault heap(12 << 20);
    platform::FontPreload fonts;
    QApplication app(argc, argv);
    fonts.Wait();
    platform::FontListPreload fontList;
    QApplication::setApplicationName(QStringLiteral("corvanta"));
    platform::exitAtFirstIdlePassWhenAsked();
    // The frames of an export that was killed take no room until the next one.
    manager::AviFrameFile::EmptyAbandoned(manager::AviFrameFile::SettingPath());
    manager::TZOTAManager ZOTAManager(engine::ProjectsDir());
    // The export window and its size dialog are made for the first export
    // and kept, with their settings, for the later ones: the start needs
    // neither.
    std::unique_ptr<manager::TCSize> CSize;
    std::unique_ptr<manager::TAviConv> AviConv;
    ZOTAManager.OnAviConvert = [&CSize, &AviConv](const QString& Path) {
        if (!AviConv) {
            CSize = std::make_unique<manager::TCSize>();
            AviConv = std::make_unique<manager::TAviConv>(*CSize);
        }
        AviConv->AviConvert(Path);
    };
    ZOTAManager.show();
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    return app.exec();
}

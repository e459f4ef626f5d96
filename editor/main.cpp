// Snipwright, the film editor: started with the path of one clip project.

#include "editor/UserAction.h"
#include "editor/objDlg.h"
#include "editor/wrightmain.h"
#include "engine/core/media/ZotaCMDS.h"
#include "platform/app/FirstIdleExit.h"
#include "platform/app/FontPreload.h"
#include "platform/app/HeapPrefault.h"
#include "platform/ipc/Registration.h"
#include "platform/sound/SoundDevice.h"

#include <QApplication>

#include <cstdio>
#include <exception>
#include <memory>

int main(int argc, char** argv)
{
    platform::HeapPrefault heap(12 << 20);
    platform::FontPreload fonts;
    QApplication app(argc, argv);
    fonts.Wait();
    // The clip list draws its texts in Courier New.
    platform::FontListPreload fontList({ "Courier New" });
    platform::exitAtFirstIdlePassWhenAsked();
    int result = 1;
    std::unique_ptr<TForm3> designer;
    try {
        const QStringList arguments = QApplication::arguments();
        const QString first = arguments.value(1);
        // No option is known: an option (--help too) gets the usage only.
        if (first.isEmpty() || first.startsWith(u'-'))
            std::fprintf(stderr, "usage: %s\n", SnipwrightUsage().toLocal8Bit().constData());
        if (first.startsWith(u'-'))
            return 2;
        designer = OpenDesignerWhenAsked(arguments);
        Treelsmith form(first);
        form.show();
        // Started by Corvanta (its token second): the window is announced
        // under the project's path, so that a second request for the project
        // brings this window up instead of a second editor. The editor stays
        // when Corvanta closes: only the animation program is told to quit.
        platform::RegistrationClient manager;
        uint32_t token = 0;
        if (platform::parseToken(arguments.value(2), token) && manager.connectTo(token)) {
            manager.OnRaise = [&form] {
                form.showNormal();
                form.raise();
                form.activateWindow();
            };
            manager.notify(platform::mnRegister, first);
        }
        result = QApplication::exec();
    } catch (const std::exception& e) {
        ShowErrorMessage(nullptr, QString::fromUtf8(e.what()));
    }
    designer.reset();
    engine::StopMusic();
    platform::shutdownSound();
    return result;
}

// Shows the 3D editing screen on a demo shot, served by a tape server, so
// that its camera controls, grid, framing, bone list and edit points can be
// tried: zoscr_demo [--grab <picture.png>]. The demo home is written into a
// temporary folder. With --grab the window is saved as a picture and the
// program ends.

#include "engine/controls/TapeServ.h"
#include "engine/controls/ZoScreen.h"
#include "engine/core/actors/Actors.h"
#include "engine/core/geometry/DrawState.h"
#include "platform/codepage/Cp1250.h"
#include "tests/support/DemoHome.h"
#include "tests/support/PictureFile.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const char* grab = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--grab") == 0 && i + 1 < argc)
            grab = argv[++i];
        else {
            std::fprintf(stderr, "usage: zoscr_demo [--grab <picture.png>]\n");
            return 2;
        }
    }
    try {
        QTemporaryDir home;
        if (!home.isValid()) {
            std::fprintf(stderr, "zoscr_demo: no temporary folder\n");
            return 1;
        }
        const QString homePath = home.path() + u'/';
        const testsupport::DemoHomePaths paths = testsupport::writeDemoHome(homePath.toStdString(), platform::toCp1250(homePath));

        QWidget window;
        window.setWindowTitle(QStringLiteral("Editační obrazovka"));
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        auto* screen = new engine::TZoScr(&window);
        // The editing screen wants the actors' edit points.
        screen->Display()->Composer().Switches.NoHandles = false;
        auto* server = new engine::TTapeServer(&window);
        server->setFixedWidth(180);
        row->addWidget(screen, 1);
        row->addWidget(server);
        window.resize(960, 620);

        server->SetScreen(screen);
        server->AutoRepaint = true;
        screen->SetReadingCam(true);
        server->LoadShot(platform::toCp1250(QString::fromStdString(paths.shots.front().string())));
        // A track clicked makes its actor the screen's, with its edit points.
        screen->OnActorSelect = [server](engine::TZoScr*, engine::tactor* actor) { server->SelectActor(actor); };
        if (server->GetTrackCount() > 0) {
            server->BTape->setCurrentRow(0);
            server->BTapeClick();
        }
        screen->GridClick(50);
        if (engine::tactor* actor = screen->GetActor(); actor && actor->Bones.size() > 2)
            screen->Display()->SetSelvect(dynamic_cast<engine::tvect*>(actor->Bones[2]));
        window.show();

        if (!grab)
            return app.exec();
        for (int i = 0; i < 5; ++i)
            app.processEvents();
        screen->RepaintView();
        app.processEvents();
        testsupport::writePng(grab, window.grab().toImage());
        // The actors go with the server; their edit points first.
        server->ReleaseActors();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zoscr_demo: %s\n", e.what());
        return 1;
    }
    return 0;
}

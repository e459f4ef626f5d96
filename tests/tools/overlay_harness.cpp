// Shows the cassette player with its channel overlay, which Corvanta never
// shows: overlay_harness <cassette, play list or web address> [--png FILE]
// A local play list (".zpl") fills the overlay; anything else is opened by
// the player and plays. With --png the window is rendered after two
// seconds into FILE and the program ends.

#include "engine/core/files/ZoFiles.h"
#include "manager/clipXplayer.h"
#include "platform/codepage/Cp1250.h"
#include "tests/support/PictureFile.h"

#include <QApplication>
#include <QImage>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--png") == 0)) {
        std::fprintf(stderr, "usage: overlay_harness <cassette, play list or web address> [--png FILE]\n");
        return 2;
    }
    const std::string path = platform::toCp1250(QString::fromLocal8Bit(argv[1]));
    manager::TZoClipXPlayer player;
    player.setWindowTitle(QStringLiteral("Channel overlay"));
    player.resize(560, 400);
    player.SetActive(true);
    player.show();
    player.OnError = [](manager::TZoClipXPlayer*, const std::string& m) { std::fprintf(stderr, "overlay_harness: %s\n", m.c_str()); };
    player.OnHttpError = player.OnError;
    try {
        if (engine::FileKindOfName(path) == engine::fkPlaylist) {
            player.WithChanelList([&](manager::tChanelList& list) {
                list.FileName = path;
                list.LoadList();
            });
        } else {
            player.OpenFile(path);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "overlay_harness: %s\n", e.what());
        return 1;
    }
    player.WithChanelList([](manager::tChanelList& list) { list.Visible = true; });
    player.SetPlaying(true);
    if (argc == 4) {
        QTimer::singleShot(2000, [&] {
            QImage picture(player.size(), QImage::Format_RGB32);
            player.RenderTo({ 0, 0, picture.width(), picture.height() }, &picture);
            try {
                testsupport::writePng(argv[3], picture);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "overlay_harness: %s\n", e.what());
            }
            app.quit();
        });
    }
    return app.exec();
}

// Writes the demo home folder: make_demo_home <home folder>. Its clip project
// holds the demo film: each of the three shots cut whole into one clip.

#include "editor/uclip.h"
#include "engine/controls/FramePointer.h"
#include "engine/controls/TapeServ.h"
#include "platform/codepage/Cp1250.h"
#include "platform/settings/Settings.h"
#include "tests/support/DemoHome.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

// The clip list and the tape server are widgets; none is ever shown.
void writeDemoFilm(const std::string& storedProject)
{
    engine::TFramePtr framePtr;
    engine::TTapeServer tape;
    tape.SetFramePtr(&framePtr);
    tcliplist clips;
    clips.Settape(&tape);
    clips.FileName = storedProject + "Demo.zpj";
    for (const char* name : { "Prochazka_Shot", "Ulice.tape", "Tanec.tape" }) {
        auto clip = CreateClip(storedProject + name);
        tape.LoadShot(clip->ShotPath);
        clip->StopFrame = tape.GetFrameCount() - 1;
        clip->TrackMask.fill('X');
        clip->TrackMask.back() = 0;
        clips.AddClip(std::move(clip));
    }
    clips.SaveToFile();
}

}

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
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
        writeDemoFilm(stored + "Projects\\Demo_Group\\Demo_Project\\");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_demo_home: %s\n", e.what());
        return 1;
    }
    return 0;
}

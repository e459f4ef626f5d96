// A writer in a process of its own, for the tests of writers that run side
// by side or are killed:
//   writer_child film <file> <clips> <saves>
//       saves a film of <clips> clips to <file> <saves> times; exits 1 when
//       any save failed
//   writer_child avi <file>
//       starts a video of <file>, says "writing" on its output once its work
//       file is there, and gives it up when its input ends

#include "engine/core/film/uclipFilm.h"
#include "platform/avi/AviFileWriter.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

int saveFilm(const char* file, int clips, int saves)
{
    TFilm film;
    film.FileName = file;
    for (int i = 0; i < clips; ++i) {
        auto clip = CreateClip("c:\\zota\\Projects\\Shot_" + std::to_string(clips) + "_" + std::to_string(i));
        clip->StopFrame = clips * 10 + i;
        film.AddClip(std::move(clip));
    }
    int failed = 0;
    for (int i = 0; i < saves; ++i) {
        try {
            film.SaveToFile();
        } catch (const std::exception& e) {
            if (failed++ == 0)
                std::fprintf(stderr, "writer_child: %s\n", e.what());
        }
    }
    return failed == 0 ? 0 : 1;
}

int holdVideo(const char* file)
{
    platform::AviFileWriter video(file, { 64, 48, 24, 100, 1000, "Corvanta movie" }, nullptr);
    video.writeFrame(std::vector<uint8_t>(static_cast<size_t>(platform::dibRowBytes(64, 24)) * 48, 0x40));
    std::printf("writing\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "film" && argc == 5)
            return saveFilm(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
        if (command == "avi" && argc == 3)
            return holdVideo(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "writer_child: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: writer_child film <file> <clips> <saves> | writer_child avi <file>\n");
    return 2;
}

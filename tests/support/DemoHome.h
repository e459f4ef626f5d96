#pragma once
// The demo home folder: a small but complete tree to try the programs on and
// to feed tests and benchmarks. Under Projects/ one group with one project
// holding an empty clip project and three shots: a shot folder and two tapes
// with walking actors, motors, a moving camera, titles, a wave event and a
// MIDI event. The wave and the MIDI file lie in Media/. And the demo film
// made of those shots.
//
// A library of its own (no test framework), so that the program that writes
// the demo home needs nothing of the tests.

#include "engine/core/film/uclipFilm.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct DemoHomePaths {
    std::filesystem::path projects;
    std::filesystem::path group;
    std::filesystem::path project;
    std::filesystem::path clipProject;          // empty
    std::vector<std::filesystem::path> shots;   // the folder shot first
    std::filesystem::path wave;
    std::filesystem::path midi;
};

// storedHome is the stored path (Windows form, Windows-1250) by which the
// shots' stored paths name home: "c:\zota\" when home is the programs' home
// folder, or home's own local path. Existing files are overwritten.
DemoHomePaths writeDemoHome(const std::filesystem::path& home, const std::string& storedHome);

// The stored path of the demo project folder, with its trailing separator.
std::string demoProjectStored(const std::string& storedHome);
// The demo film: each of the three demo shots cut whole into one clip with
// all its tracks, in the order walk, street, dance; FileName is the clip
// project's "Demo.zpj". The shots are loaded to find their lengths, so the
// demo home must be written and storedHome must reach it.
TFilm demoFilm(const std::string& storedHome);
// The demo film of a demo home written for storedHome compiled headless, as
// Snipwright compiles it, into the demo project's "Demo.zot": whether it
// compiled.
bool compileDemoFilm(const std::string& storedHome);
// The demo film written under a fresh home folder and compiled headless:
// the cassette's bytes, or none when the compile failed.
std::vector<uint8_t> compileDemoCassette();

// A short sine tone as a RIFF WAVE file: 16-bit mono PCM.
std::vector<uint8_t> toneWave(double seconds, double hertz, uint32_t rate = 22050);
// A Standard MIDI File of one track: a tempo, a program change and a few
// notes.
std::vector<uint8_t> tinyMidi();

}

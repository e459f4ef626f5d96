#pragma once
// A home folder for the manager's tests: the demo home plus groups and
// projects with the names that trip the lists up (a dot before the suffix,
// square brackets, Czech letters), every kind of entry, entries that cannot
// be read, and a group without projects.

#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct ManagerHome {
    std::filesystem::path home;
    std::filesystem::path projects;
    // Film_Group\Scene.2_Project: a shot folder, a tape, a clip project, a
    // cassette of CassetteFrames frames, a 24-bit AVI, a damaged cassette, a
    // text file and a folder that is no shot.
    std::filesystem::path scene;
    // Film_Group\Les [1]_Project: a shot folder named with brackets and an AVI.
    std::filesystem::path bracketed;
    std::vector<QImage> aviFrames;  // the frames the AVIs hold
};

inline constexpr int CassetteFrames = 300;

// Writes the tree into home (the programs' home folder, "c:\zota\").
ManagerHome writeManagerHome(const std::filesystem::path& home);

// An AVI of frames (all one size) written by our AVI writer at 24 bits with
// a tone as its sound, or at bits 1, 4 or 8.
void writeTestAvi(const std::filesystem::path& file, const std::vector<QImage>& frames, int bits = 24);
// A few frames with shapes that move, 160 x 120.
std::vector<QImage> testAviFrames(int count);

}

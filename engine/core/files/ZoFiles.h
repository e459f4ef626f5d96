#pragma once
// File kinds of the folder tree, path cleaning and joining, the home and
// projects folders, and small text helpers shared by both programs.
//
// Paths here are Windows-1250 bytes in Windows form; they are opened through
// platform::localPath(), never handed to the file system as they stand.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

enum TFileKind : uint8_t {
    fkNone = 0,
    fkGroup = 1,
    fkProject = 2,
    fkShot = 3,
    fkClipList = 4,
    fkTrack = 5,
    fkCassette = 6,
    fkActor = 7,
    fkCatalog = 8,
    fkTape = 9,
    fkPlaylist = 10,
    fkCassetteUrl = 11,
    fkPlaylistUrl = 12,
    fkVideo = 13,
    fkNoneName = 14,
};

// Entry i is the name ending of kind i; the web kinds repeat the endings of
// the cassette and the play list and are told apart by the name's beginning.
inline constexpr std::array<std::string_view, 15> FileKindSuffixes = {
    "", "_Group", "_Project", "_Shot", ".zpj", ".trc", ".zot", ".act",
    "_Cat", ".tape", ".zpl", ".zot", ".zpl", ".avi", "none",
};

// Only the end of the name counts, in any letter case; cassettes and play
// lists whose name begins "WWW." or "HTTP:" are the web kinds.
TFileKind FileKindOfName(std::string_view Name);

// Drops trailing blanks and separators from Dir (down to 2 characters),
// appends Name, and turns every run of backslashes into one. With an empty
// Name it only cleans Dir.
std::string JoinPath(std::string_view Dir, std::string_view Name);
// The cleaned folder holding Path with NewName appended directly: an empty
// NewName gives the folder, a file name must begin with "\".
std::string ReplaceFileName(std::string_view Path, std::string_view NewName);
// The cleaned Path ending in Ext (a "." is put in front of Ext when it has
// none); Ext is appended unless the path already ends with it, in any case.
std::string ForceExt(std::string_view Path, std::string_view Ext);
// The file-name part of Path without its last extension.
std::string FileNameNoExt(std::string_view Path);

// The home folder in stored form, "c:\zota\". The DriveMap setting maps it
// onto the HomeDir setting, so stored paths built on it stay valid when the
// home folder moves.
std::string HomeDir();
// HomeDir followed by "\Projects\" (the doubled backslash goes when the path
// is cleaned with JoinPath).
std::string ProjectsDir();

// Every occurrence of OldPattern in S, found ignoring letter case (ASCII and
// Central European), replaced by NewPattern, left to right; replaced text is
// not searched again. An empty OldPattern changes nothing.
std::string ReplaceText(std::string_view S, std::string_view OldPattern, std::string_view NewPattern);

// The decimal Number with PadChar in front until it is Width long.
std::string PadNumber(int32_t Number, int32_t Width, char PadChar);

// "[h:]mm:ss.t" for a frame count; the decimal count when PerSecond is 0.
// Tenths that round up to 10 carry into the seconds.
std::string FramesToTime(int32_t Frames, int32_t PerSecond);

}

#pragma once
// The manager's item operations without widgets: the numbered default names,
// new groups, projects, shots and clip projects, renaming and deleting an
// entry, and pasting files into a folder. The main form asks for names and
// shows the results; these do the work on stored paths (Windows form,
// Windows-1250) and say what happened.
//
// A typed name is a plain name: a name that holds a separator or is "." or
// ".." is refused, so nothing is made or renamed outside its folder. Nothing
// existing is replaced. A name the code page cannot hold never gets here:
// the form refuses it while it still has the typed text.

#include "manager/FolderOps.h"

#include <cstdint>
#include <string>
#include <vector>

namespace manager {

// Base in upper case, trailing digits dropped down to four characters, "_"
// and N with at least two digits: Clip, 1 -> CLIP_01.
std::string NumberedName(const std::string& Base, int32_t N);
// Some entry of List has Name as its file-name part, ignoring case.
bool NameTaken(const std::string& Name, const std::vector<std::string>& List);
// Base with the extension Ext when that is free in List, else the first free
// numbered name (the 99th when all are taken).
std::string NextFreeName(const std::string& Base, const std::string& Ext, const std::vector<std::string>& List);
// Path with its extension replaced by Ext (added when it has none).
std::string ChangeFileExt(const std::string& Path, const std::string& Ext);

// Not empty, no "\" or "/", neither "." nor "..".
bool PlainName(const std::string& Name);

enum class TItemResult {
    Done,       // created, renamed or removed
    Nothing,    // an empty name, or no change
    BadName,    // not a plain name
    OutsideCodePage,  // typed with characters the code page lacks (refused before any operation)
    Exists,     // something of the new name exists and stays as it is
    NoFolder,   // no group or project to hold it
    IsFolder,   // a folder, which deletion leaves in place
    Failed,     // the file system refused
    Held,       // a clip project that a running editor holds stays as it is
};

struct TItemOutcome {
    TItemResult Result = TItemResult::Nothing;
    std::string Path;    // the item's stored path
    int64_t Holder = 0;  // Held: the editor's process id (0 when unknown)
};

// The default names the input boxes offer.
std::string DefaultGroupName(size_t GroupCount);
std::string DefaultProjectName(size_t ProjectCount);
std::string DefaultShotName(size_t EntryCount);
std::string DefaultClipsName(const std::vector<std::string>& Entries);

// New items in Folder (the projects folder, a group, a project).
TItemOutcome NewGroup(const std::string& ProjectsFolder, const std::string& Name);
TItemOutcome NewProject(const std::string& GroupPath, const std::string& Name);
// A tape file holding its signature and no tracks.
TItemOutcome NewShot(const std::string& ProjectPath, const std::string& Name);
// An empty clip project.
TItemOutcome NewClips(const std::string& ProjectPath, const std::string& Name);

// Renames the entry at Path to Name, keeping its extension; never onto an
// existing name. A clip project open in an editor is neither renamed nor
// removed.
TItemOutcome RenameEntry(const std::string& Path, const std::string& Name);
// Removes a file. A folder (a shot folder) is left whole: a deletion never
// takes a folder with everything in it.
TItemOutcome DeleteEntry(const std::string& Path);

// Where a paste or a drop copies to: the project list, the shot list or the
// group tabs.
enum class TPasteInto { Projects, Shots, Groups };

struct TPasteOutcome {
    int32_t Copied = 0;
    std::vector<std::string> Skipped;  // files whose name the target holds already
    std::vector<std::string> Failed;
};

// Copies each of Files (stored paths) that the target takes: shot and
// project folders as trees, tapes, clip projects, cassettes and (into the
// shot list) AVI files as files, into the selected project or group. A file
// whose name is taken is skipped; a folder whose name is taken (also a folder
// pasted beside itself) is copied under a free numbered name. The copies
// report to Hooks.
TPasteOutcome PasteFiles(TPasteInto Into, const std::vector<std::string>& Files, const std::string& GroupPath,
                         const std::string& ProjectPath, const TFolderHooks& Hooks);
// Name, or when Folder holds that name (ignoring case), the first free
// numbered name with Name's kind suffix kept; empty when none is free.
std::string FreeFolderName(const std::string& Folder, const std::string& Name);

// The 12 bytes of a new tape file.
std::vector<uint8_t> EmptyTape();

}

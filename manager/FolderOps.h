#pragma once
// File-system operations of the manager's item commands: deleting the files
// of a folder, removing a folder tree, copying the files of a folder, copying
// a folder tree and copying one file through a fixed buffer. Each step is
// reported to the caller's FolderLog hook as an English line with a
// percentage.
//
// Folders and files are given as stored paths (Windows form, Windows-1250)
// and opened through platform::localPath; log lines name them in that form.
//
// Safe on a file system that replaces and empties files without asking:
// a file is written through the atomic writer (platform/stream/AtomicFile.h),
// so its target changes only when every byte is read and written; a copy of
// a folder or a tree that fails part-way (a full disk, a read error) takes
// back what it made and reports the failure. Nothing is copied onto itself or
// into its own subtree; symbolic links are copied and removed as links, never
// followed; FIFOs, sockets and devices are skipped, never opened.
// No widgets: the messages for the user go through the FolderMessage hook.
// The hooks are the caller's (the main form keeps one set); an operation
// only calls them, on the caller's thread.

#include <cstdint>
#include <functional>
#include <string>

#include <sys/types.h>

namespace manager {

using TFolderLog = std::function<void(const std::string& Text, int32_t Percent, int32_t Flag)>;

// The default log: ignores its arguments.
void NoFolderLog(const std::string& Text, int32_t Percent, int32_t Flag);

// What the operations report to and read through.
struct TFolderHooks {
    // The log; NoFolderLog unless the caller sets another.
    TFolderLog FolderLog = NoFolderLog;
    // Shows a failure the user must know of ("Cannot create file ..."); the
    // main form sets a message box. Unset, nothing is shown.
    std::function<void(const std::string& Text)> FolderMessage;
    // The read call of the file copy; unset, ::read (tests watch the
    // buffer's reads, or make them short, interrupted or failing).
    std::function<ssize_t(int Fd, void* Buffer, size_t Count)> FolderRead;
};

inline constexpr int32_t CopyBufferSize = 8192;

// Blanks and tabs off the start, the end or both; a string is never made
// shorter than one character.
void StripLeft(std::string& S);
void StripRight(std::string& S);
void Strip(std::string& S);

// Deletes the entries of Folder that match Mask ("*.*" matches all). A
// symbolic link is deleted as a link; a folder fails and is logged so.
void DeleteFiles(const std::string& Folder, const std::string& Mask, const TFolderHooks& Hooks);
// Deletes Folder with everything in it; true when Folder itself is gone.
bool RemoveTree(const std::string& Folder, const TFolderHooks& Hooks);
// Copies the files directly inside Source into Dest (made when missing);
// false when Source is no folder or a file, link or Dest itself could not be
// made whole, and then what this copy made is removed again.
bool CopyFolder(const std::string& Source, const std::string& Dest, const TFolderHooks& Hooks);
// Copies Source with its subfolders into Dest; false when Source does not
// exist, when Dest is Source or lies inside it, or anything in it failed,
// and then what this copy made is removed again.
bool CopyTree(const std::string& Source, const std::string& Dest, const TFolderHooks& Hooks);
// Copies one file; Dest is a folder (the file keeps its name) or a file.
// Overwrite false: an existing target is left alone and the copy fails.
// On any failure the target stays as it was.
bool CopyFileTo(const std::string& Source, const std::string& Dest, const TFolderHooks& Hooks, bool Overwrite = true);

// The attribute bits of a file as Windows reported them; a missing file has
// every bit set.
inline constexpr uint16_t faReadOnly = 0x01;
inline constexpr uint16_t faDirectory = 0x10;
bool HasAttr(const std::string& FileName, uint16_t Attr);

}

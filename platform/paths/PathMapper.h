#pragma once
// Paths stored in files and built by the model stay Windows-1250 bytes in
// Windows form ("c:\zota\Projects\Les_Group\..."). Every such path is opened
// through localPath(): the bytes become UTF-8 (characters the code page lacks
// read back from their escapes, see toCp1250Path), "\" becomes "/", a drive
// prefix is replaced by its local folder from the DriveMap setting, and each
// component is then looked up on disk ignoring letter case.

#include "platform/settings/Settings.h"

#include <QString>
#include <filesystem>
#include <string_view>
#include <vector>

namespace platform {

// The textual half, without disk access. Of the prefixes that match (ignoring
// case, separators either way round) the longest wins. Runs of "/" become one
// and a trailing "/" is dropped. A path that begins with a drive letter no
// entry covers maps to an empty string, so it never opens relative to the
// working folder. Local paths ("/home/...") and relative ones pass through.
QString mapStoredPath(std::string_view stored, const std::vector<DriveMapping>& driveMap);

// Each component is the exact name when it exists, else the one entry of its
// folder that equals it ignoring case. A component with no such entry, or
// with several that differ only in case, is kept as given and the rest after
// it is not looked up (opening it then fails, or creates it as named).
QString resolveCase(const QString& localPath);

// mapStoredPath with the DriveMap setting, then resolveCase: the local file
// to open for a stored path. Empty for an unmapped drive.
std::filesystem::path localPath(std::string_view stored);

// While one lives on a thread, that thread's localPath() and listFolder()
// remember what they found: the drive map is read once, each component of a
// path is looked up on disk once, each folder is listed once. A compile or a
// shot load holds one for as long as it runs, so that the files it touches
// are looked up once however often it names them. What changes on disk
// meanwhile under names already looked up is not seen. Scopes nest; an inner
// one shares what the outer one found.
class PathLookupScope {
public:
    PathLookupScope();
    ~PathLookupScope();
    PathLookupScope(const PathLookupScope&) = delete;
    PathLookupScope& operator=(const PathLookupScope&) = delete;
};

}

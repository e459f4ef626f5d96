#pragma once
// What a thread's PathLookupScope (PathMapper.h) remembers: the lookups of
// localPath() and resolveCase() and the listings of listFolder(). Internal
// to platform/paths.

#include "platform/paths/FolderList.h"
#include "platform/settings/Settings.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

struct PathLookupCache {
    // The thread's cache while a scope lives, else nullptr.
    static PathLookupCache* current();

    int depth = 1;
    std::vector<DriveMapping> driveMap;
    // Stored path to local path.
    std::unordered_map<std::string, std::filesystem::path> paths;
    // A path whose folder part is already resolved, to the path as found on
    // disk; empty when no entry matched.
    QHash<QString, QString> components;
    // A folder's entries, for matching a name ignoring case.
    QHash<QString, QStringList> entries;
    // listFolder's answers, by stored folder, masks and kinds.
    std::unordered_map<std::string, std::vector<FolderEntry>> listings;
};

}

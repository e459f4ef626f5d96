#include "platform/paths/FolderList.h"

#include "platform/codepage/Cp1250.h"
#include "platform/codepage/Cp1250Case.h"
#include "platform/paths/PathLookupCache.h"
#include "platform/paths/PathMapper.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace platform {

namespace {

int compareBytes(std::string_view a, std::string_view b, bool fold)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(fold ? lowerCp1250(a[i]) : a[i]);
        auto y = static_cast<unsigned char>(fold ? lowerCp1250(b[i]) : b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Both arguments already lower-cased.
bool wildcardMatch(std::string_view name, std::string_view pattern)
{
    size_t n = 0, p = 0;
    size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

}

namespace {

std::vector<FolderEntry> listFolderNow(std::string_view storedFolder, std::string_view masks, EntryKinds kinds);

}

bool nameLess(std::string_view a, std::string_view b)
{
    int folded = compareBytes(a, b, true);
    if (folded != 0)
        return folded < 0;
    return compareBytes(a, b, false) < 0;
}

bool matchesMask(std::string_view name, std::string_view masks)
{
    if (masks.empty())
        return true;
    const std::string lowName = lowerCp1250(name);
    const std::string lowMasks = lowerCp1250(masks);
    std::string_view rest = lowMasks;
    while (true) {
        const size_t semi = rest.find(';');
        const std::string_view mask = rest.substr(0, semi);
        if (!mask.empty() && wildcardMatch(lowName, mask))
            return true;
        if (semi == std::string_view::npos)
            return false;
        rest.remove_prefix(semi + 1);
    }
}

std::vector<FolderEntry> listFolder(std::string_view storedFolder, std::string_view masks, EntryKinds kinds)
{
    PathLookupCache* cache = PathLookupCache::current();
    if (!cache)
        return listFolderNow(storedFolder, masks, kinds);
    std::string key(storedFolder);
    key += '\0';
    key += masks;
    key += static_cast<char>('0' + static_cast<int>(kinds));
    auto found = cache->listings.find(key);
    if (found == cache->listings.end())
        found = cache->listings.emplace(std::move(key), listFolderNow(storedFolder, masks, kinds)).first;
    return found->second;
}

namespace {

std::vector<FolderEntry> listFolderNow(std::string_view storedFolder, std::string_view masks, EntryKinds kinds)
{
    std::vector<FolderEntry> entries;
    const std::filesystem::path folder = localPath(storedFolder);
    if (folder.empty())
        return entries;
    QDir::Filters filters = QDir::NoDotAndDotDot;
    if (static_cast<int>(kinds) & static_cast<int>(EntryKinds::Files))
        filters |= QDir::Files;
    if (static_cast<int>(kinds) & static_cast<int>(EntryKinds::Folders))
        filters |= QDir::Dirs;
    const QFileInfoList infos = QDir(folder).entryInfoList(filters, QDir::Unsorted);
    for (const QFileInfo& info : infos) {
        const QString name = info.fileName();
        // Characters the code page lacks are kept in the stored path form; a
        // "\" inside a name would read as a separator once stored.
        std::string bytes = toCp1250Path(name);
        if (fromCp1250Path(bytes) != name || bytes.find('\\') != std::string::npos || !matchesMask(bytes, masks))
            continue;
        entries.push_back({ std::move(bytes), info.isDir() });
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return nameLess(a.name, b.name); });
    return entries;
}

}

}

#include "platform/paths/FolderList.h"

#include "platform/codepage/Cp1250.h"
#include "platform/codepage/Cp1250Case.h"
#include "platform/paths/PathLookupCache.h"
#include "platform/paths/PathMapper.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace platform {

namespace {

int compareFolded(std::string_view a, std::string_view b)
{
    // Equal bytes fold alike, so the comparison starts where the bytes first
    // differ: names of one folder share long prefixes.
    const size_t n = std::min(a.size(), b.size());
    size_t i = static_cast<size_t>(std::mismatch(a.begin(), a.begin() + static_cast<ptrdiff_t>(n), b.begin()).first - a.begin());
    for (; i < n; ++i) {
        auto x = static_cast<unsigned char>(lowerCp1250(a[i]));
        auto y = static_cast<unsigned char>(lowerCp1250(b[i]));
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

// A mask list lower-cased and split once, for matching many names.
class MaskList {
public:
    explicit MaskList(std::string_view masks)
        : m_lowered(lowerCp1250(masks))
    {
        std::string_view rest = m_lowered;
        while (true) {
            const size_t semi = rest.find(';');
            if (semi != 0 && !rest.empty())
                m_masks.push_back(rest.substr(0, semi));
            if (semi == std::string_view::npos)
                break;
            rest.remove_prefix(semi + 1);
        }
    }
    MaskList(const MaskList&) = delete;
    MaskList& operator=(const MaskList&) = delete;

    bool matches(std::string_view name) const
    {
        if (m_any)
            return true;
        const std::string lowName = lowerCp1250(name);
        return std::any_of(m_masks.begin(), m_masks.end(),
                           [&lowName](std::string_view mask) { return wildcardMatch(lowName, mask); });
    }

private:
    std::string m_lowered;
    bool m_any = m_lowered.empty();
    std::vector<std::string_view> m_masks;  // views into m_lowered
};

bool isAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// What an entry of an open folder is, from its directory record; only a link
// or a file system that leaves the type out costs a lookup. Counted as a
// folder listing of the platform counts them: a link as what it leads to; a
// link to something that is neither file nor folder (a pipe, a device) as
// neither, yet listed whatever kinds were asked, as no folder; a broken link,
// a pipe, a device or a socket not at all.
enum class Kind { None, File, Folder, LinkToOther };

Kind kindOf(int folderFd, const dirent& entry, bool& isLink)
{
    isLink = entry.d_type == DT_LNK;
    switch (entry.d_type) {
    case DT_REG: return Kind::File;
    case DT_DIR: return Kind::Folder;
    case DT_LNK:
    case DT_UNKNOWN: break;
    default: return Kind::None;
    }
    struct stat st {};
    if (entry.d_type == DT_UNKNOWN) {
        if (fstatat(folderFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return Kind::None;
        isLink = S_ISLNK(st.st_mode);
        if (!isLink)
            return S_ISDIR(st.st_mode) ? Kind::Folder : S_ISREG(st.st_mode) ? Kind::File : Kind::None;
    }
    if (fstatat(folderFd, entry.d_name, &st, 0) != 0)
        return Kind::None;
    return S_ISDIR(st.st_mode) ? Kind::Folder : S_ISREG(st.st_mode) ? Kind::File : Kind::LinkToOther;
}

std::vector<FolderEntry> listFolderNow(std::string_view storedFolder, std::string_view masks, EntryKinds kinds)
{
    std::vector<FolderEntry> entries;
    const std::filesystem::path folder = localPath(storedFolder);
    if (folder.empty())
        return entries;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir)
        return entries;
    const bool files = static_cast<int>(kinds) & static_cast<int>(EntryKinds::Files);
    const bool folders = static_cast<int>(kinds) & static_cast<int>(EntryKinds::Folders);
    const MaskList maskList(masks);
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view onDisk(entry->d_name);
        if (onDisk.empty() || onDisk.front() == '.')
            continue;
        // Characters the code page lacks are kept in the stored path form; a
        // "\" inside a name would read as a separator once stored. A name of
        // plain ASCII is its own stored form.
        std::string bytes;
        if (isAscii(onDisk)) {
            bytes = onDisk;
        } else {
            const QString name = QFile::decodeName(entry->d_name);
            bytes = toCp1250Path(name);
            if (fromCp1250Path(bytes) != name)
                continue;
        }
        if (bytes.find('\\') != std::string::npos || !maskList.matches(bytes))
            continue;
        bool isLink = false;
        const Kind kind = kindOf(dirfd(dir.get()), *entry, isLink);
        if ((kind == Kind::File && files) || (kind == Kind::Folder && folders) || kind == Kind::LinkToOther)
            entries.push_back({ std::move(bytes), kind == Kind::Folder, isLink });
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return nameLess(a.name, b.name); });
    return entries;
}

}

bool nameLess(std::string_view a, std::string_view b)
{
    const int folded = compareFolded(a, b);
    if (folded != 0)
        return folded < 0;
    // char_traits<char> orders bytes as unsigned.
    return a.compare(b) < 0;
}

bool matchesMask(std::string_view name, std::string_view masks)
{
    return MaskList(masks).matches(name);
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

}

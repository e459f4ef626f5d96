#include "manager/FolderOps.h"

#include "platform/codepage/Cp1250.h"
#include "platform/paths/FolderList.h"
#include "platform/paths/PathMapper.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace manager {

void NoFolderLog(const std::string&, int32_t, int32_t) {}

TFolderLog FolderLog = NoFolderLog;
std::function<void(const std::string& Text)> FolderMessage;
std::function<void(int64_t Bytes)> FolderCopyRead;

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A folder as both halves: where it is on disk and how the log names it.
struct Place {
    fs::path local;
    std::string stored;

    Place child(const fs::path& name) const
    {
        return {local / name, stored + "\\" + platform::toCp1250(QString::fromStdString(name.string()))};
    }
};

struct Entry {
    fs::path name;
    fs::file_type type = fs::file_type::none;  // of the entry itself, links not followed
};

fs::file_type typeOf(const fs::path& p)
{
    std::error_code ec;
    return fs::symlink_status(p, ec).type();
}

void log(const std::string& text, bool ok, int32_t percent, const char* error = " >Error")
{
    if (FolderLog)
        FolderLog(text + (ok ? " > OK" : error), percent, -1);
}

void message(const std::string& text)
{
    if (FolderMessage)
        FolderMessage(text);
}

void processEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// The entries of a folder that match mask, in one order on every machine,
// and the count that the percentages divide by: the folder's own "." and
// ".." entries are counted where the mask takes them, as a Windows search
// returns them first.
struct Listing {
    std::vector<Entry> entries;
    int32_t dots = 0;
};

Listing list(const fs::path& folder, const std::string& mask)
{
    const std::string masks = mask == "*.*" ? std::string("*") : mask;
    Listing l;
    for (const char* dot : {".", ".."})
        if (platform::matchesMask(dot, masks))
            ++l.dots;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path name = it->path().filename();
        if (!platform::matchesMask(name.string(), masks))
            continue;
        l.entries.push_back({name, typeOf(it->path())});
    }
    std::sort(l.entries.begin(), l.entries.end(),
              [](const Entry& a, const Entry& b) { return platform::nameLess(a.name.string(), b.name.string()); });
    return l;
}

int32_t percentAt(int32_t i, int32_t count)
{
    const double step = 100.0 / std::max(count, 1);
    return static_cast<int32_t>(std::nearbyint(i * step));
}

// The common preparation: the folder stripped, one trailing backslash off;
// nothing when that names no existing folder (a link to one is no folder).
std::optional<Place> prepare(std::string folder)
{
    Strip(folder);
    if (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    if (folder.empty())
        return std::nullopt;
    fs::path local = platform::localPath(folder);
    if (local.empty() || typeOf(local) != fs::file_type::directory)
        return std::nullopt;
    return Place{local, folder};
}

uint16_t attrsOf(const fs::path& p)
{
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0)
        return 0xFFFF;
    uint16_t a = 0;
    if (S_ISDIR(st.st_mode))
        a |= faDirectory;
    if ((st.st_mode & S_IWUSR) == 0)
        a |= faReadOnly;
    return a;
}

void deleteFiles(const Place& folder, const std::string& mask)
{
    const Listing l = list(folder.local, mask);
    const int32_t count = l.dots + static_cast<int32_t>(l.entries.size());
    int32_t i = l.dots;
    for (const Entry& e : l.entries) {
        ++i;
        const Place p = folder.child(e.name);
        // unlink removes a link, never what it points to, and refuses folders.
        const bool ok = e.type != fs::file_type::directory && ::unlink(p.local.c_str()) == 0;
        log("Delete file: " + p.stored, ok, percentAt(i, count));
    }
}

bool removeTree(const Place& folder)
{
    deleteFiles(folder, "*.*");
    for (const Entry& e : list(folder.local, "*").entries)
        if (e.type == fs::file_type::directory)
            removeTree(folder.child(e.name));
    const bool ok = ::rmdir(folder.local.c_str()) == 0;
    if (FolderLog)
        FolderLog("Remove directory: " + folder.stored + (ok ? " > OK" : " >ERROR"), 100, 0);
    return ok;
}

// A temporary name beside target, made and opened exclusively.
int makeTemp(const fs::path& target, fs::path& temp)
{
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0)
        temp = pattern;
    return fd;
}

bool writeAll(int fd, const char* data, ssize_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, data, static_cast<size_t>(n));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += w;
        n -= w;
    }
    return true;
}

bool sameFile(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

// Puts temp in target's place: over an existing file only when overwrite.
bool moveInto(const fs::path& temp, const fs::path& target, bool overwrite)
{
    if (overwrite)
        return std::rename(temp.c_str(), target.c_str()) == 0;
    return ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
}

bool copyFile(const fs::path& source, const fs::path& target, const std::string& storedTarget, bool overwrite)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st {};
    // A copy onto itself would empty the source; a folder is no file.
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode) || sameFile(source, target)
        || (!overwrite && typeOf(target) != fs::file_type::not_found)) {
        ::close(in);
        return false;
    }
    fs::path temp;
    const int out = makeTemp(target, temp);
    if (out < 0) {
        message("Cannot create file " + storedTarget);
        ::close(in);
        return false;
    }
    std::vector<char> buffer(CopyBufferSize);
    bool ok = true;
    ssize_t n = 0;
    do {
        n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (FolderCopyRead)
            FolderCopyRead(n);
        if (n > 0 && !writeAll(out, buffer.data(), n)) {
            ok = false;
            break;
        }
    } while (n == CopyBufferSize);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ok = ::fchmod(out, 0666 & ~mask) == 0 && ok;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok) {
        ::unlink(temp.c_str());
        message("Cannot write file " + storedTarget);
        return false;
    }
    if (!moveInto(temp, target, overwrite)) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// A link copied as a link, replacing what stands at target.
bool copyLink(const fs::path& source, const fs::path& target)
{
    std::error_code ec;
    const fs::path to = fs::read_symlink(source, ec);
    if (ec || sameFile(source, target))
        return false;
    fs::path temp;
    const int fd = makeTemp(target, temp);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(temp.c_str());
    if (::symlink(to.c_str(), temp.c_str()) != 0)
        return false;
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool copyFolder(const Place& source, const Place& dest)
{
    std::error_code ec;
    if (typeOf(dest.local) != fs::file_type::directory)
        fs::create_directories(dest.local, ec);
    const Listing l = list(source.local, "*");
    const int32_t count = l.dots + static_cast<int32_t>(l.entries.size());
    int32_t i = l.dots;
    for (const Entry& e : l.entries) {
        ++i;
        const Place from = source.child(e.name);
        const Place to = dest.child(e.name);
        bool ok = false;
        if (e.type == fs::file_type::symlink)
            ok = copyLink(from.local, to.local);
        else if (e.type == fs::file_type::regular)
            ok = copyFile(from.local, to.local, to.stored, true);
        processEvents();
        log("Copy file: " + from.stored, ok, percentAt(i, count));
    }
    return true;
}

// True when inner is outer or lies inside it (links resolved).
bool within(const fs::path& inner, const fs::path& outer)
{
    std::error_code ec;
    const fs::path o = fs::weakly_canonical(outer, ec);
    const fs::path i = fs::weakly_canonical(inner, ec);
    auto oi = o.begin();
    auto ii = i.begin();
    for (; oi != o.end(); ++oi, ++ii) {
        if (oi->empty() && std::next(oi) == o.end())
            break;  // a trailing separator
        if (ii == i.end() || *oi != *ii)
            return false;
    }
    return true;
}

bool copyTree(const Place& source, const Place& dest)
{
    bool ok = copyFolder(source, dest);
    for (const Entry& e : list(source.local, "*").entries) {
        const Place from = source.child(e.name);
        if (!ok || e.type != fs::file_type::directory || attrsOf(from.local) != faDirectory)
            continue;
        ok = copyTree(from, dest.child(e.name));
    }
    return ok;
}

Place destPlace(const std::string& dest)
{
    return {platform::localPath(dest), dest};
}

}

void StripLeft(std::string& S)
{
    size_t n = 0;
    while (S.size() - n > 1 && isBlank(S[n]))
        ++n;
    S.erase(0, n);
}

void StripRight(std::string& S)
{
    while (S.size() > 1 && isBlank(S.back()))
        S.pop_back();
}

void Strip(std::string& S)
{
    StripLeft(S);
    StripRight(S);
}

void DeleteFiles(const std::string& Folder, const std::string& Mask)
{
    if (const std::optional<Place> folder = prepare(Folder))
        deleteFiles(*folder, Mask);
}

bool RemoveTree(const std::string& Folder)
{
    const std::optional<Place> folder = prepare(Folder);
    return folder && removeTree(*folder);
}

bool CopyFolder(const std::string& Source, const std::string& Dest)
{
    const std::optional<Place> source = prepare(Source);
    return source && copyFolder(*source, destPlace(Dest));
}

bool CopyTree(const std::string& Source, const std::string& Dest)
{
    const std::optional<Place> source = prepare(Source);
    if (!source)
        return false;
    const Place dest = destPlace(Dest);
    // A copy into its own subtree would copy what it has just made, without end.
    if (dest.local.empty() || within(dest.local, source->local)) {
        if (FolderLog)
            FolderLog("Copy directory: " + source->stored + " into itself >Error", 100, 0);
        return false;
    }
    return copyTree(*source, dest);
}

bool CopyFileTo(const std::string& Source, const std::string& Dest, bool Overwrite)
{
    const fs::path source = platform::localPath(Source);
    fs::path target = platform::localPath(Dest);
    std::string stored = Dest;
    if (source.empty() || target.empty())
        return false;
    std::error_code ec;
    const fs::file_type destType = fs::status(target, ec).type();
    if (destType == fs::file_type::directory || destType == fs::file_type::not_found) {
        target /= source.filename();
        stored += "\\" + platform::toCp1250(QString::fromStdString(source.filename().string()));
    }
    while (stored.find("\\\\") != std::string::npos)
        stored.replace(stored.find("\\\\"), 2, "\\");
    return copyFile(source, target, stored, Overwrite);
}

bool HasAttr(const std::string& FileName, uint16_t Attr)
{
    return (attrsOf(platform::localPath(FileName)) & Attr) == Attr;
}

}

#include "manager/FolderOps.h"

#include "platform/codepage/Cp1250.h"
#include "platform/paths/FolderList.h"
#include "platform/paths/PathMapper.h"
#include "platform/stream/AtomicFile.h"

#include <QCoreApplication>
#include <QFile>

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

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string storedName(const fs::path& name)
{
    return platform::toCp1250Path(QFile::decodeName(name.c_str()));
}

// A folder as both halves: where it is on disk and how the log names it.
struct Place {
    fs::path local;
    std::string stored;

    Place child(const fs::path& name) const { return {local / name, stored + "\\" + storedName(name)}; }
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

void log(const TFolderHooks& hooks, const std::string& text, const char* status, int32_t percent, int32_t flag = -1)
{
    if (hooks.FolderLog)
        hooks.FolderLog(text + status, percent, flag);
}

void message(const TFolderHooks& hooks, const std::string& text)
{
    if (hooks.FolderMessage)
        hooks.FolderMessage(text);
}

void processEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// The entries of a folder that match mask, in one order on every machine,
// and the count that the percentages divide by: the folder's own "." and
// ".." entries are counted where the mask takes them, as a Windows search
// returns them first. ok is false when the folder could not be read whole.
struct Listing {
    std::vector<Entry> entries;
    int32_t dots = 0;
    bool ok = true;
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
    l.ok = !ec;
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

void deleteFiles(const TFolderHooks& hooks, const Place& folder, const std::string& mask)
{
    const Listing l = list(folder.local, mask);
    const int32_t count = l.dots + static_cast<int32_t>(l.entries.size());
    int32_t i = l.dots;
    for (const Entry& e : l.entries) {
        ++i;
        const Place p = folder.child(e.name);
        // unlink removes a link, never what it points to, and refuses folders.
        const bool ok = e.type != fs::file_type::directory && ::unlink(p.local.c_str()) == 0;
        log(hooks, "Delete file: " + p.stored, ok ? " > OK" : " >Error", percentAt(i, count));
    }
}

bool removeTree(const TFolderHooks& hooks, const Place& folder)
{
    deleteFiles(hooks, folder, "*.*");
    for (const Entry& e : list(folder.local, "*").entries)
        if (e.type == fs::file_type::directory)
            removeTree(hooks, folder.child(e.name));
    const bool ok = ::rmdir(folder.local.c_str()) == 0;
    log(hooks, "Remove directory: " + folder.stored, ok ? " > OK" : " >ERROR", 100, 0);
    return ok;
}

// What one copy has made that was not there before (folders, files, links),
// in the order made, so that a copy that fails part-way can take it back and
// leave nothing that looks like a whole copy. Files it replaced stay replaced:
// each is a whole copy of its source.
class Made {
public:
    void add(const fs::path& p) { m_paths.push_back(p); }
    void undo()
    {
        for (auto it = m_paths.rbegin(); it != m_paths.rend(); ++it) {
            if (typeOf(*it) == fs::file_type::directory)
                ::rmdir(it->c_str());
            else
                ::unlink(it->c_str());
        }
        m_paths.clear();
    }

private:
    std::vector<fs::path> m_paths;
};

// A temporary name beside target, made and opened exclusively.
int makeTemp(const fs::path& target, fs::path& temp)
{
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0)
        temp = pattern;
    return fd;
}

bool sameFile(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

ssize_t readSome(const TFolderHooks& hooks, int fd, char* buffer, size_t count)
{
    return hooks.FolderRead ? hooks.FolderRead(fd, buffer, count) : ::read(fd, buffer, count);
}

enum class Copied { Done, Skipped, Failed };

enum class Links { Follow, NeverFollow };

// Copies the regular file source to target through the atomic writer: the
// target is replaced (or, without overwrite, made) only once every byte has
// been read and written; on any failure it stays as it was. Anything but a
// regular file (a FIFO, a socket, a device) is never opened: its open or its
// read could block for good.
Copied copyFile(const TFolderHooks& hooks, const fs::path& source, const std::string& storedSource,
                const fs::path& target, const std::string& storedTarget, bool overwrite, Links links)
{
    std::error_code ec;
    const fs::file_status status = links == Links::Follow ? fs::status(source, ec) : fs::symlink_status(source, ec);
    if (status.type() != fs::file_type::regular)
        return Copied::Skipped;
    // A copy onto itself would replace the source by what it reads of itself.
    if (sameFile(source, target) || (!overwrite && typeOf(target) != fs::file_type::not_found))
        return Copied::Failed;
    // Non-blocking and not through a link, in case the entry was replaced
    // since it was looked at; then checked again on what was opened.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == Links::Follow ? 0 : O_NOFOLLOW);
    const FileDescriptor in(::open(source.c_str(), flags));
    struct stat st {};
    if (in.get() < 0 || ::fstat(in.get(), &st) != 0) {
        message(hooks, "Cannot read file " + storedSource);
        return Copied::Failed;
    }
    if (!S_ISREG(st.st_mode))
        return Copied::Skipped;
    std::optional<platform::AtomicFile> out;
    try {
        out.emplace(target, overwrite ? platform::ReplaceTarget::Allowed : platform::ReplaceTarget::Never);
    } catch (const platform::IoError&) {
        message(hooks, "Cannot create file " + storedTarget);
        return Copied::Failed;
    }
    std::vector<char> buffer(CopyBufferSize);
    // Until the end of the file: a read may return fewer bytes than asked
    // for, or be interrupted, long before the end.
    for (;;) {
        const ssize_t n = readSome(hooks, in.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            message(hooks, "Cannot read file " + storedSource);
            return Copied::Failed;
        }
        if (n == 0)
            break;
        if (out->stream().Write(buffer.data(), n) != n) {
            message(hooks, "Cannot write file " + storedTarget);
            return Copied::Failed;
        }
    }
    try {
        out->Commit();
    } catch (const platform::IoError&) {
        message(hooks, "Cannot write file " + storedTarget);
        return Copied::Failed;
    }
    return Copied::Done;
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

// dest as a folder, made with its missing parents (each one noted).
bool makeFolder(const TFolderHooks& hooks, const Place& dest, Made& made)
{
    std::vector<fs::path> missing;
    for (fs::path p = dest.local; !p.empty() && typeOf(p) == fs::file_type::not_found; p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0777) == 0)
            made.add(*it);
        else if (errno != EEXIST)
            break;
    }
    std::error_code ec;
    if (fs::is_directory(dest.local, ec))
        return true;
    message(hooks, "Cannot create directory " + dest.stored);
    return false;
}

// Copies the files directly inside source into dest; false at the first one
// that fails (the rest is not copied). A subfolder is logged as an entry
// that is no file, as the tree copy takes it; what is neither a file, a link
// nor a folder is skipped.
bool copyFolder(const TFolderHooks& hooks, const Place& source, const Place& dest, Made& made)
{
    if (!makeFolder(hooks, dest, made))
        return false;
    const Listing l = list(source.local, "*");
    if (!l.ok) {
        message(hooks, "Cannot read directory " + source.stored);
        return false;
    }
    const int32_t count = l.dots + static_cast<int32_t>(l.entries.size());
    int32_t i = l.dots;
    for (const Entry& e : l.entries) {
        ++i;
        const Place from = source.child(e.name);
        const Place to = dest.child(e.name);
        const bool isNew = typeOf(to.local) == fs::file_type::not_found;
        Copied result = Copied::Skipped;
        if (e.type == fs::file_type::symlink)
            result = copyLink(from.local, to.local) ? Copied::Done : Copied::Failed;
        else if (e.type != fs::file_type::directory)
            result = copyFile(hooks, from.local, from.stored, to.local, to.stored, true, Links::NeverFollow);
        if (result == Copied::Done && isNew)
            made.add(to.local);
        processEvents();
        const bool failed = result == Copied::Failed || e.type == fs::file_type::directory;
        log(hooks, "Copy file: " + from.stored, result == Copied::Done ? " > OK" : failed ? " >Error" : " >Skipped",
            percentAt(i, count));
        if (result == Copied::Failed)
            return false;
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

bool copyTree(const TFolderHooks& hooks, const Place& source, const Place& dest, Made& made)
{
    if (!copyFolder(hooks, source, dest, made))
        return false;
    const Listing l = list(source.local, "*");
    if (!l.ok) {
        message(hooks, "Cannot read directory " + source.stored);
        return false;
    }
    for (const Entry& e : l.entries) {
        const Place from = source.child(e.name);
        if (e.type != fs::file_type::directory || attrsOf(from.local) != faDirectory)
            continue;
        if (!copyTree(hooks, from, dest.child(e.name), made))
            return false;
    }
    return true;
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

void DeleteFiles(const std::string& Folder, const std::string& Mask, const TFolderHooks& Hooks)
{
    if (const std::optional<Place> folder = prepare(Folder))
        deleteFiles(Hooks, *folder, Mask);
}

bool RemoveTree(const std::string& Folder, const TFolderHooks& Hooks)
{
    const std::optional<Place> folder = prepare(Folder);
    return folder && removeTree(Hooks, *folder);
}

bool CopyFolder(const std::string& Source, const std::string& Dest, const TFolderHooks& Hooks)
{
    const std::optional<Place> source = prepare(Source);
    if (!source)
        return false;
    Made made;
    if (copyFolder(Hooks, *source, destPlace(Dest), made))
        return true;
    made.undo();
    return false;
}

bool CopyTree(const std::string& Source, const std::string& Dest, const TFolderHooks& Hooks)
{
    const std::optional<Place> source = prepare(Source);
    if (!source)
        return false;
    const Place dest = destPlace(Dest);
    // A copy into its own subtree would copy what it has just made, without end.
    if (dest.local.empty() || within(dest.local, source->local)) {
        log(Hooks, "Copy directory: " + source->stored, " into itself >Error", 100, 0);
        return false;
    }
    Made made;
    if (copyTree(Hooks, *source, dest, made))
        return true;
    made.undo();
    return false;
}

bool CopyFileTo(const std::string& Source, const std::string& Dest, const TFolderHooks& Hooks, bool Overwrite)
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
        stored += "\\" + storedName(source.filename());
    }
    while (stored.find("\\\\") != std::string::npos)
        stored.replace(stored.find("\\\\"), 2, "\\");
    return copyFile(Hooks, source, Source, target, stored, Overwrite, Links::Follow) == Copied::Done;
}

bool HasAttr(const std::string& FileName, uint16_t Attr)
{
    return (attrsOf(platform::localPath(FileName)) & Attr) == Attr;
}

}

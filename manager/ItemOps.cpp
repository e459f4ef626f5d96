#include "manager/ItemOps.h"

#include "engine/core/files/ZoFiles.h"
#include "manager/FolderOps.h"
#include "platform/codepage/Cp1250.h"
#include "platform/codepage/Cp1250Case.h"
#include "platform/ipc/EditLock.h"
#include "platform/paths/PathMapper.h"
#include "platform/stream/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace manager {

namespace {

std::string fileNamePart(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderPart(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

fs::file_type typeOf(const fs::path& p)
{
    std::error_code ec;
    return fs::symlink_status(p, ec).type();
}

// Something answers to the stored path, ignoring letter case as the lists do.
bool present(const std::string& stored)
{
    const fs::path local = platform::localPath(stored);
    return !local.empty() && typeOf(local) != fs::file_type::not_found;
}

// The local file a new stored name becomes: its folder resolved, the new
// name as typed.
fs::path newLocal(const std::string& stored)
{
    const fs::path folder = platform::localPath(folderPart(stored));
    return folder / platform::fromCp1250Path(fileNamePart(stored)).toStdString();
}

bool existingFolder(const std::string& stored)
{
    if (stored.empty())
        return false;
    const fs::path local = platform::localPath(stored);
    return !local.empty() && typeOf(local) == fs::file_type::directory;
}

TItemOutcome newFolder(const std::string& parent, const std::string& name, const char* suffix, bool makeParents)
{
    if (name.empty())
        return {TItemResult::Nothing, {}};
    if (!PlainName(name))
        return {TItemResult::BadName, {}};
    if (parent.empty() || (!makeParents && !existingFolder(parent)))
        return {TItemResult::NoFolder, {}};
    const std::string path = engine::ForceExt(parent + "\\" + name, suffix);
    if (present(path))
        return {TItemResult::Exists, path};
    std::error_code ec;
    fs::create_directories(newLocal(path), ec);
    return {ec ? TItemResult::Failed : TItemResult::Done, path};
}

TItemOutcome newFile(const std::string& project, const std::string& name, const char* ext,
                     const std::vector<uint8_t>& content)
{
    if (name.empty())
        return {TItemResult::Nothing, {}};
    if (!PlainName(name))
        return {TItemResult::BadName, {}};
    if (!existingFolder(project))
        return {TItemResult::NoFolder, {}};
    const std::string path = engine::ForceExt(project + "\\" + name, ext);
    if (present(path))
        return {TItemResult::Exists, path};
    const fs::path local = newLocal(path);
    // Whole or not at all; a file (or link) that appeared meanwhile is never replaced.
    try {
        platform::AtomicFile file(local, platform::ReplaceTarget::Never);
        file.stream().WriteBuffer(content.data(), static_cast<int64_t>(content.size()));
        file.Commit();
    } catch (const platform::IoError&) {
        return {typeOf(local) != fs::file_type::not_found ? TItemResult::Exists : TItemResult::Failed, path};
    }
    return {TItemResult::Done, path};
}

// Holds a clip project for the span of its rename or removal, so that no
// editor opens it meanwhile; false when a running editor holds it.
bool holdClipProject(const std::string& stored, platform::EditLock& hold)
{
    return engine::FileKindOfName(stored) != engine::fkClipList
        || hold.tryHold() != platform::EditLock::Outcome::HeldElsewhere;
}

}

std::string NumberedName(const std::string& Base, int32_t N)
{
    std::string stem = platform::upperCp1250(Base);
    while (stem.size() > 4 && stem.back() >= '0' && stem.back() <= '9')
        stem.pop_back();
    std::string digits = std::to_string(N);
    if (digits.size() < 2)
        digits.insert(0, 2 - digits.size(), '0');
    return stem + "_" + digits;
}

bool NameTaken(const std::string& Name, const std::vector<std::string>& List)
{
    const std::string name = platform::upperCp1250(Name);
    for (const std::string& entry : List)
        if (platform::upperCp1250(fileNamePart(entry)) == name)
            return true;
    return false;
}

std::string ChangeFileExt(const std::string& Path, const std::string& Ext)
{
    const size_t at = Path.find_last_of(".\\:");
    if (at != std::string::npos && Path[at] == '.')
        return Path.substr(0, at) + Ext;
    return Path + Ext;
}

std::string NextFreeName(const std::string& Base, const std::string& Ext, const std::vector<std::string>& List)
{
    std::string name = ChangeFileExt(Base, Ext);
    if (!NameTaken(name, List))
        return name;
    const std::string stem = engine::FileNameNoExt(name);
    for (int32_t n = 1; n <= 99; ++n) {
        name = ChangeFileExt(NumberedName(stem, n), Ext);
        if (!NameTaken(name, List))
            break;
    }
    return name;
}

bool PlainName(const std::string& Name)
{
    return !Name.empty() && Name != "." && Name != ".." && Name.find_first_of("\\/") == std::string::npos;
}

std::string DefaultGroupName(size_t GroupCount) { return "Group " + std::to_string(GroupCount + 1); }
std::string DefaultProjectName(size_t ProjectCount) { return "Project " + std::to_string(ProjectCount + 1); }
std::string DefaultShotName(size_t EntryCount) { return "Shot 0" + std::to_string(EntryCount + 1); }
std::string DefaultClipsName(const std::vector<std::string>& Entries) { return NextFreeName("Clip", ".zpj", Entries); }

TItemOutcome NewGroup(const std::string& ProjectsFolder, const std::string& Name)
{
    return newFolder(engine::JoinPath(ProjectsFolder, ""), Name, "_Group", true);
}

TItemOutcome NewProject(const std::string& GroupPath, const std::string& Name)
{
    return newFolder(GroupPath, Name, "_Project", false);
}

std::vector<uint8_t> EmptyTape()
{
    return {0xDA, 0xBE, 0x75, 0x05, 0x17, 0x11, 0x57, 0x00, 0, 0, 0, 0};
}

TItemOutcome NewShot(const std::string& ProjectPath, const std::string& Name)
{
    return newFile(ProjectPath, Name, ".Tape", EmptyTape());
}

TItemOutcome NewClips(const std::string& ProjectPath, const std::string& Name)
{
    return newFile(ProjectPath, Name, ".zpj", {});
}

TItemOutcome RenameEntry(const std::string& Path, const std::string& Name)
{
    if (Name.empty())
        return {TItemResult::Nothing, Path};
    if (!PlainName(Name))
        return {TItemResult::BadName, Path};
    const fs::path source = platform::localPath(Path);
    const fs::file_type type = typeOf(source);
    if (source.empty() || type == fs::file_type::not_found)
        return {TItemResult::Failed, Path};
    const std::string file = fileNamePart(Path);
    const size_t dot = file.rfind('.');
    const std::string ext = type == fs::file_type::directory || dot == std::string::npos ? "" : file.substr(dot);
    const std::string newPath = engine::ForceExt(folderPart(Path) + "\\" + Name, ext);
    if (newPath == Path)
        return {TItemResult::Nothing, Path};
    // A name taken ignoring case by another entry is taken; the entry itself
    // may change the case of its name.
    const fs::path existing = platform::localPath(newPath);
    std::error_code ec;
    if (!existing.empty() && typeOf(existing) != fs::file_type::not_found && !fs::equivalent(existing, source, ec))
        return {TItemResult::Exists, newPath};
    const fs::path target = source.parent_path() / platform::fromCp1250Path(fileNamePart(newPath)).toStdString();
    platform::EditLock hold(QString::fromStdString(source.string()));
    if (!holdClipProject(Path, hold))
        return {TItemResult::Held, Path, hold.holder()};
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0)
        return {errno == EEXIST ? TItemResult::Exists : TItemResult::Failed, newPath};
    return {TItemResult::Done, newPath};
}

TItemOutcome DeleteEntry(const std::string& Path)
{
    const fs::path local = platform::localPath(Path);
    const fs::file_type type = typeOf(local);
    if (local.empty() || type == fs::file_type::not_found)
        return {TItemResult::Failed, Path};
    if (type == fs::file_type::directory)
        return {TItemResult::IsFolder, Path};
    platform::EditLock hold(QString::fromStdString(local.string()));
    if (!holdClipProject(Path, hold))
        return {TItemResult::Held, Path, hold.holder()};
    return {::unlink(local.c_str()) == 0 ? TItemResult::Done : TItemResult::Failed, Path};
}

std::string FreeFolderName(const std::string& Folder, const std::string& Name)
{
    if (!present(Folder + "\\" + Name))
        return Name;
    // The number goes before the kind suffix, so the copy stays that kind.
    std::string stem = Name;
    std::string suffix;
    for (const char* kind : {"_Group", "_Project", "_Shot", "_Cat"}) {
        const std::string k = platform::upperCp1250(kind);
        if (platform::upperCp1250(Name).ends_with(k) && Name.size() > k.size()) {
            stem = Name.substr(0, Name.size() - k.size());
            suffix = Name.substr(Name.size() - k.size());
            break;
        }
    }
    if (!stem.empty() && stem.back() == '.' && stem.size() > 1) {
        stem.pop_back();
        suffix.insert(suffix.begin(), '.');
    }
    for (int32_t n = 1; n <= 99; ++n) {
        const std::string name = NumberedName(stem, n) + suffix;
        if (!present(Folder + "\\" + name))
            return name;
    }
    return {};
}

TPasteOutcome PasteFiles(TPasteInto Into, const std::vector<std::string>& Files, const std::string& GroupPath,
                         const std::string& ProjectPath, const TFolderHooks& Hooks)
{
    TPasteOutcome out;
    for (const std::string& file : Files) {
        const engine::TFileKind kind = engine::FileKindOfName(file);
        std::string folder;
        bool tree = false;
        switch (kind) {
        case engine::fkShot:
            if (Into == TPasteInto::Groups)
                continue;
            folder = ProjectPath;
            tree = true;
            break;
        case engine::fkProject:
            if (Into == TPasteInto::Shots)
                continue;
            folder = GroupPath;
            tree = true;
            break;
        case engine::fkTape:
        case engine::fkClipList:
        case engine::fkCassette:
            if (Into == TPasteInto::Groups)
                continue;
            folder = ProjectPath;
            break;
        case engine::fkVideo:
            if (Into != TPasteInto::Shots)
                continue;
            folder = ProjectPath;
            break;
        default: continue;
        }
        if (folder.empty())
            continue;
        std::string source = file;
        while (source.size() > 1 && (source.back() == '\\' || source.back() == '/'))
            source.pop_back();
        const std::string name = fileNamePart(source);
        if (tree) {
            const std::string free = FreeFolderName(folder, name);
            if (!free.empty() && CopyTree(source, folder + "\\" + free, Hooks))
                ++out.Copied;
            else
                out.Failed.push_back(file);
        } else if (present(folder + "\\" + name)) {
            out.Skipped.push_back(file);
        } else if (CopyFileTo(source, folder, Hooks, false)) {
            ++out.Copied;
        } else {
            out.Failed.push_back(file);
        }
    }
    return out;
}

}

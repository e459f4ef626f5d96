#include "manager/ManagerLists.h"

#include "engine/core/files/ZoFiles.h"
#include "platform/paths/FolderList.h"

#include <algorithm>
#include <utility>

namespace manager {

namespace {

// The kept index within a list of count items: a negative one counts as 0,
// one past the end selects nothing.
int32_t keptIndex(int32_t keep, size_t count)
{
    keep = std::max(keep, 0);
    return static_cast<size_t>(keep) < count ? keep : -1;
}

std::vector<TListItem> readFolder(const std::string& folder, const char* masks, platform::EntryKinds kinds)
{
    std::vector<TListItem> items;
    if (folder.empty())
        return items;
    const std::string textFolder = engine::JoinPath(folder, "") + "\\";
    const std::vector<platform::FolderEntry> entries = platform::listFolder(folder, masks, kinds);
    items.reserve(entries.size());
    for (const platform::FolderEntry& e : entries) {
        TListItem item;
        item.Path = engine::JoinPath(folder, "\\" + e.name);
        item.IsFolder = e.isFolder;
        item.IsLink = e.isLink;
        // The shot list shows folders in brackets and sorts by this text.
        item.Text = textFolder + (e.isFolder ? "[" + e.name + "]" : e.name);
        items.push_back(std::move(item));
    }
    return items;
}

std::string pathAt(const std::vector<TListItem>& items, int32_t index)
{
    return index >= 0 && static_cast<size_t>(index) < items.size() ? items[static_cast<size_t>(index)].Path : std::string();
}

}

TManagerLists::TManagerLists(std::string ProjectsFolder)
    : m_projectsFolder(engine::JoinPath(ProjectsFolder, ""))
{
}

void TManagerLists::ReadGroups()
{
    const int32_t keep = std::max(m_groupIndex, 0);
    m_groups = readFolder(m_projectsFolder, GroupMask, platform::EntryKinds::Folders);
    // The tab index cannot point past the tabs: the last group stands in for
    // a lost one, so a projects folder that shrank still shows a group.
    if (m_groups.empty())
        m_groupIndex = -1;
    else
        m_groupIndex = std::min<int32_t>(keep, static_cast<int32_t>(m_groups.size()) - 1);
    ReadProjects();
}

void TManagerLists::ReadProjects()
{
    const int32_t keep = m_projectIndex;
    m_projects = readFolder(GroupPath(), ProjectMask, platform::EntryKinds::FilesAndFolders);
    m_projectIndex = keptIndex(keep, m_projects.size());
    ReadShots();
}

void TManagerLists::ReadShots()
{
    const int32_t keep = m_shotIndex;
    m_shots.clear();
    m_shotIndex = -1;
    const std::string project = ProjectPath();
    if (project.empty())
        return;
    m_shots = readFolder(project, ShotMask, platform::EntryKinds::FilesAndFolders);
    std::stable_sort(m_shots.begin(), m_shots.end(),
                     [](const TListItem& a, const TListItem& b) { return platform::nameLess(a.Text, b.Text); });
    m_shotIndex = keptIndex(keep, m_shots.size());
}

void TManagerLists::SelectGroup(int32_t Index)
{
    m_groupIndex = Index >= 0 && static_cast<size_t>(Index) < m_groups.size() ? Index : -1;
    ReadProjects();
}

void TManagerLists::SelectProject(int32_t Index)
{
    m_projectIndex = Index >= 0 && static_cast<size_t>(Index) < m_projects.size() ? Index : -1;
    ReadShots();
}

void TManagerLists::SelectShot(int32_t Index)
{
    m_shotIndex = Index >= 0 && static_cast<size_t>(Index) < m_shots.size() ? Index : -1;
}

std::string TManagerLists::GroupPath() const { return pathAt(m_groups, m_groupIndex); }
std::string TManagerLists::ProjectPath() const { return pathAt(m_projects, m_projectIndex); }
std::string TManagerLists::ShotPath() const { return pathAt(m_shots, m_shotIndex); }

std::string TManagerLists::GroupLabel() const { return engine::FileNameNoExt(GroupPath()); }
std::string TManagerLists::ProjectLabel() const { return engine::FileNameNoExt(ProjectPath()); }

std::string TManagerLists::ShotLabel(bool Invalid) const
{
    const std::string path = ShotPath();
    std::string label = engine::FileNameNoExt(path);
    if (Invalid && !path.empty())
        label += " - [INVALID FILE FORMAT]";
    return label;
}

std::string TManagerLists::TabText(const std::string& Path)
{
    return engine::ReplaceText("  " + engine::FileNameNoExt(Path) + "  ", "_group", "");
}

std::string TManagerLists::ProjectItemText(const std::string& Path)
{
    return engine::ReplaceText(engine::FileNameNoExt(Path) + "  ", "_project", "");
}

std::string TManagerLists::ShotItemText(const std::string& Path)
{
    return engine::ReplaceText(engine::FileNameNoExt(Path) + "  ", "_shot", "");
}

int32_t TManagerLists::ShotImage(const std::string& Path, bool Open)
{
    switch (engine::FileKindOfName(Path)) {
    case engine::fkShot: return Open ? 5 : 6;
    case engine::fkTape: return Open ? 5 : 0;
    case engine::fkClipList: return 1;
    case engine::fkCassette: return 2;
    case engine::fkVideo: return 6;
    default: return -1;
    }
}

}

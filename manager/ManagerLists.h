#pragma once
// The three lists of the manager's main form as plain data: the groups of the
// projects folder (the tabs), the projects of the selected group and the
// entries of the selected project (the shot list), with the selection of each
// and the texts the form shows. No widgets: the form shows what this holds.
//
// Each item keeps the stored path of its entry apart from the text it shows
// or sorts by, so a name holding "[" or "]" still addresses its folder.
//
// Paths are stored paths (Windows form, Windows-1250 bytes).

#include <cstdint>
#include <string>
#include <vector>

namespace manager {

struct TListItem {
    std::string Path;   // the entry's stored path
    std::string Text;   // the text the list holds and sorts by
    bool IsFolder = false;
    bool IsLink = false;  // a symbolic link: what it leads to lies elsewhere

    bool operator==(const TListItem&) const = default;
};

class TManagerLists {
public:
    static constexpr const char* GroupMask = "*_Group";
    static constexpr const char* ProjectMask = "*_Project";
    static constexpr const char* ShotMask = "*_Shot;*.zpj;*.zot;*.tape;*.avi";

    // ProjectsFolder: the stored projects folder (engine::ProjectsDir()).
    explicit TManagerLists(std::string ProjectsFolder);

    // Each re-reads its list and everything below it, keeping the index
    // numbers (not the names): the entry at the same position is selected
    // afterwards, none when the position is past the end. A missing folder
    // gives an empty list.
    void ReadGroups();
    void ReadProjects();
    void ReadShots();

    // Selecting a group reads its projects and their shots; selecting a
    // project reads its shots.
    void SelectGroup(int32_t Index);
    void SelectProject(int32_t Index);
    void SelectShot(int32_t Index);

    const std::vector<TListItem>& Groups() const { return m_groups; }
    const std::vector<TListItem>& Projects() const { return m_projects; }
    const std::vector<TListItem>& Shots() const { return m_shots; }
    // -1 when nothing is selected.
    int32_t GroupIndex() const { return m_groupIndex; }
    int32_t ProjectIndex() const { return m_projectIndex; }
    int32_t ShotIndex() const { return m_shotIndex; }

    // The stored paths of the selected entries; empty when none.
    std::string GroupPath() const;
    std::string ProjectPath() const;
    std::string ShotPath() const;

    // The header labels: the names of the selected group, project and entry
    // (without their last extension, the suffix kept); an entry that could
    // not be read (Invalid) is marked.
    std::string GroupLabel() const;
    std::string ProjectLabel() const;
    std::string ShotLabel(bool Invalid) const;

    // The texts the lists show for an item's path.
    static std::string TabText(const std::string& Path);
    static std::string ProjectItemText(const std::string& Path);
    static std::string ShotItemText(const std::string& Path);
    // The image of Images1 for an entry of the shot list, -1 for none; Open:
    // a shot whose editor window is announced.
    static int32_t ShotImage(const std::string& Path, bool Open);

private:
    std::string m_projectsFolder;
    std::vector<TListItem> m_groups;
    std::vector<TListItem> m_projects;
    std::vector<TListItem> m_shots;
    int32_t m_groupIndex = -1;
    int32_t m_projectIndex = -1;
    int32_t m_shotIndex = -1;
};

}

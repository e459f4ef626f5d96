#pragma once
// Folder listings for the lists of the folder tree: entries picked by suffix
// masks ignoring letter case, in one sort order, with names as Windows-1250
// bytes so that the model can join them onto its stored paths.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The order of every sorted listing: names compared with ASCII and Central
// European letters lower-cased (unsigned bytes), ties broken by the bytes as
// they are, so that the order is total and the same on every machine.
bool nameLess(std::string_view a, std::string_view b);

// masks: wildcard patterns separated by ";" ("*_Shot;*.zpj;*.tape"), where
// "*" stands for any run of characters and "?" for one; letters match in
// either case. An empty mask list matches every name.
bool matchesMask(std::string_view name, std::string_view masks);

enum class EntryKinds { Files = 1, Folders = 2, FilesAndFolders = 3 };

struct FolderEntry {
    std::string name;  // the name in stored path form (toCp1250Path), no decoration
    bool isFolder = false;
    bool isLink = false;  // a symbolic link: what it leads to lies elsewhere
};

// The entries of a stored folder path (mapped and resolved as localPath()
// does) that match masks, sorted by nameLess. Hidden entries (leading ".")
// are left out, and so are names that contain "\", since no stored path
// could name them. A name with characters the code page lacks is listed in
// the stored path form that localPath() reads back. A missing folder lists
// nothing.
std::vector<FolderEntry> listFolder(std::string_view storedFolder, std::string_view masks,
                                    EntryKinds kinds = EntryKinds::FilesAndFolders);

}

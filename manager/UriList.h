#pragma once
// The file lists Corvanta trades with other programs through the clipboard
// and drag and drop: text/uri-list on the way out and in. Files inside the
// programs are stored paths (Windows-1250); a list from outside names local
// files, which pass through the path mapper unchanged.

#include <QList>
#include <QUrl>

#include <string>
#include <vector>

class QMimeData;

namespace manager {

// The local files of a file list, in its order, as stored paths; entries
// that are no local file are left out. Empty for no data or no file list.
std::vector<std::string> StoredFilesOfUriList(const QMimeData* Data);
// The file list naming Files (stored paths) by their local files.
QList<QUrl> UriListOfStoredFiles(const std::vector<std::string>& Files);

}

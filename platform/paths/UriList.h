#pragma once
// File lists as drops and the clipboard carry them (text/uri-list).

#include <QStringList>

class QMimeData;

namespace platform {

// The local files a file list names, in its order; entries that are no local
// file are left out, and so is a name holding a NUL, which the system would
// take only up to it, so as another file.
QStringList localFilesOfUriList(const QMimeData* data);

}

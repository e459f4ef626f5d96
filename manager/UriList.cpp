#include "manager/UriList.h"

#include "platform/codepage/Cp1250.h"
#include "platform/paths/PathMapper.h"

#include <QMimeData>

namespace manager {

std::vector<std::string> StoredFilesOfUriList(const QMimeData* Data)
{
    std::vector<std::string> files;
    if (!Data || !Data->hasUrls())
        return files;
    for (const QUrl& url : Data->urls()) {
        // No file's name holds a NUL; the system would take such a name
        // only up to it, so another file.
        if (!url.isLocalFile())
            continue;
        const QString local = url.toLocalFile();
        if (!local.contains(QChar(0)))
            files.push_back(platform::toCp1250Path(local));
    }
    return files;
}

QList<QUrl> UriListOfStoredFiles(const std::vector<std::string>& Files)
{
    QList<QUrl> urls;
    for (const std::string& f : Files)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(platform::localPath(f).string())));
    return urls;
}

}

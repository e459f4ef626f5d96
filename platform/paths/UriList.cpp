#include "platform/paths/UriList.h"

#include <QMimeData>
#include <QUrl>

namespace platform {

QStringList localFilesOfUriList(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString local = url.toLocalFile();
        if (!local.contains(QChar(0)))
            files << local;
    }
    return files;
}

}

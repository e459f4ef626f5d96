#include "manager/UriList.h"

#include "platform/codepage/Cp1250.h"
#include "platform/paths/PathMapper.h"
#include "platform/paths/UriList.h"


namespace manager {

std::vector<std::string> StoredFilesOfUriList(const QMimeData* Data)
{
    std::vector<std::string> files;
    for (const QString& local : platform::localFilesOfUriList(Data))
        files.push_back(platform::toCp1250Path(local));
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

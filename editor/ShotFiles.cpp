#include "editor/ShotFiles.h"

#include "engine/core/film/uclipFilm.h"
#include "engine/core/files/ZoFiles.h"
#include "platform/codepage/Cp1250.h"
#include "platform/paths/UriList.h"
#include "platform/settings/Settings.h"

#include <QDir>
#include <QFileInfo>

QStringList LocalFilesOf(const QMimeData* Data)
{
    QStringList files;
    for (const QString& local : platform::localFilesOfUriList(Data))
        files << QDir::cleanPath(QFileInfo(local).absoluteFilePath());
    return files;
}

QString StoredFormOfLocal(const QString& Local)
{
    const QString local = QDir::cleanPath(Local);
    QString stored = local;
    qsizetype longest = -1;
    for (const platform::DriveMapping& mapping : platform::Settings::driveMap()) {
        const QString folder = QDir::cleanPath(mapping.folder) + u'/';
        if (folder.size() > longest && (local + u'/').startsWith(folder)) {
            longest = folder.size();
            QString rest = local.mid(folder.size());
            rest.replace(u'/', u'\\');
            QString prefix = mapping.prefix;
            if (!prefix.endsWith(u'\\'))
                prefix += u'\\';
            stored = prefix + rest;
        }
    }
    return stored;
}

std::string StoredPathOfLocal(const QString& Local)
{
    return StoredShotPath(StoredFormOfLocal(Local));
}

bool IsTapeFile(const QString& Name)
{
    return engine::FileKindOfName(platform::toCp1250(Name)) == engine::fkTape;
}

// A file list (text/uri-list) as the clipboard or a drop brings it to either
// program: Corvanta takes its local files as stored paths and sorts them by
// kind for pasting; Snipwright takes its local files as shots for clips,
// each stored by the form a clip project keeps (or refused with the user's
// message), which must lead back to the file.

#include "editor/ShotFiles.h"
#include "engine/core/files/ZoFiles.h"
#include "manager/UriList.h"
#include "platform/paths/PathMapper.h"
#include "platform/settings/Settings.h"
#include "tests/fuzz/FuzzTarget.h"

#include <QDir>
#include <QMimeData>

#include <stdexcept>

ZOTA_FUZZ_TARGET(urilist)
{
    QMimeData list;
    list.setData(QStringLiteral("text/uri-list"), QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())));

    // A name is passed to the system as it stands: a NUL would end it early.
    for (const std::string& file : manager::StoredFilesOfUriList(&list)) {
        fuzz::check(file.find('\0') == std::string::npos, "no file is named with a NUL");
        engine::FileKindOfName(file);
    }

    const std::vector<platform::DriveMapping> driveMap = platform::Settings::driveMap();
    for (const QString& local : LocalFilesOf(&list)) {
        fuzz::check(local.isEmpty() || QDir::isAbsolutePath(local), "a dropped file is named by its whole path");
        fuzz::check(!local.contains(QChar(0)), "no file is named with a NUL");
        IsTapeFile(local);
        std::string stored;
        try {
            stored = StoredPathOfLocal(local);
        } catch (const std::runtime_error& e) {
            fuzz::refused(e);
            continue;
        }
        // A stored path is in Windows form: a "\" in a local name cannot
        // survive it.
        if (!local.contains(u'\\'))
            fuzz::check(platform::mapStoredPath(stored, driveMap) == local, "a shot's stored path leads back to its file");
    }
}

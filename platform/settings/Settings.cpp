#include "platform/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSettings>
#include <QStandardPaths>

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <optional>

namespace platform {

namespace {

// What tells one state of the settings file from another: a rewrite
// (QSettings saves through a new file) changes the inode, an edit in place
// the time or the size.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};

    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size
            && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

FileStamp stampOf(const QString& path)
{
    FileStamp stamp;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim;
    return stamp;
}

// The settings file as last read, kept until the file (or which file the
// environment names) changes: a lookup costs one stat, not a parse.
struct SettingsCache {
    std::mutex lock;
    QString path;
    FileStamp stamp;
    bool valid = false;
    QHash<QString, QVariant> values;
    // The drive map made from these values, for the environment it was
    // made in (ZOTA_HOME and the user's home folder).
    std::optional<std::vector<DriveMapping>> driveMap;
    QString driveMapHome;
    QString driveMapUserHome;
};

SettingsCache& cache()
{
    static SettingsCache c;
    return c;
}

// Keys as QSettings takes them: no leading, trailing or doubled "/".
QString normalKey(const QString& key)
{
    QString out;
    out.reserve(key.size());
    for (QChar c : key) {
        if (c == '/' && (out.isEmpty() || out.endsWith('/')))
            continue;
        out.append(c);
    }
    if (out.endsWith('/'))
        out.chop(1);
    return out;
}

// Fresh values under the cache's lock.
void refresh(SettingsCache& c)
{
    const QString path = Settings::configFilePath();
    const FileStamp stamp = stampOf(path);
    if (c.valid && path == c.path && stamp == c.stamp)
        return;
    c.values.clear();
    c.driveMap.reset();
    QSettings settings(path, QSettings::IniFormat);
    for (const QString& key : settings.allKeys())
        c.values.insert(key, settings.value(key));
    c.path = path;
    c.stamp = stamp;
    c.valid = true;
}

QString withSlash(QString path)
{
    if (!path.endsWith('/'))
        path += '/';
    return path;
}

QString expandHome(QString path)
{
    if (path.startsWith("~/"))
        path = QDir::homePath() + path.mid(1);
    return path;
}

}

QString Settings::configFilePath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + "/.config";
    return base + "/zota/zota.conf";
}

namespace {

QString homeDirOf(const QString& env, const QHash<QString, QVariant>& values)
{
    if (!env.isEmpty())
        return withSlash(expandHome(env));
    return withSlash(expandHome(values.value("HomeDir", "~/zota/").toString()));
}

}

QString Settings::homeDir()
{
    SettingsCache& c = cache();
    const std::lock_guard guard(c.lock);
    refresh(c);
    return homeDirOf(qEnvironmentVariable("ZOTA_HOME"), c.values);
}

std::vector<DriveMapping> Settings::driveMap()
{
    SettingsCache& c = cache();
    const std::lock_guard guard(c.lock);
    refresh(c);
    const QString env = qEnvironmentVariable("ZOTA_HOME");
    const QString userHome = QDir::homePath();
    if (c.driveMap && c.driveMapHome == env && c.driveMapUserHome == userHome)
        return *c.driveMap;

    std::vector<DriveMapping> map;
    bool homeMapped = false;
    const QStringList entries = c.values.value("DriveMap").toStringList();
    for (const QString& entry : entries) {
        qsizetype eq = entry.indexOf('=');
        if (eq <= 0)
            continue;
        DriveMapping m { entry.left(eq), withSlash(expandHome(entry.mid(eq + 1))) };
        if (m.prefix.compare("c:\\zota\\", Qt::CaseInsensitive) == 0)
            homeMapped = true;
        map.push_back(m);
    }
    if (!homeMapped)
        map.push_back({ "c:\\zota\\", homeDirOf(env, c.values) });
    c.driveMap = map;
    c.driveMapHome = env;
    c.driveMapUserHome = userHome;
    return map;
}

uint64_t Settings::downloadLimit()
{
    constexpr uint64_t kDefault = uint64_t { 1 } << 30;
    bool ok = false;
    const qulonglong limit = value("DownloadLimit", QVariant::fromValue<qulonglong>(kDefault)).toULongLong(&ok);
    return ok && limit > 0 ? limit : kDefault;
}

Settings::DownloadTimeouts Settings::downloadTimeouts()
{
    const auto positive = [](const char* key, int fallback) {
        bool ok = false;
        const qlonglong value = Settings::value(key).toLongLong(&ok);
        if (!ok || value <= 0)
            return fallback;
        return static_cast<int>(std::min<qlonglong>(value, std::numeric_limits<int>::max()));
    };
    const DownloadTimeouts defaults;
    return {
        positive("DownloadConnectTimeout", defaults.connectSeconds),
        positive("DownloadLowSpeedLimit", defaults.lowSpeedBytes),
        positive("DownloadLowSpeedTime", defaults.lowSpeedSeconds),
    };
}

QVariant Settings::value(const QString& key, const QVariant& defaultValue)
{
    SettingsCache& c = cache();
    const std::lock_guard guard(c.lock);
    refresh(c);
    return c.values.value(normalKey(key), defaultValue);
}

void Settings::setValue(const QString& key, const QVariant& value)
{
    SettingsCache& c = cache();
    const std::lock_guard guard(c.lock);
    {
        QSettings settings(configFilePath(), QSettings::IniFormat);
        settings.setValue(key, value);
    }
    // Read back as the file holds it (a value's type may change on the way).
    c.valid = false;
}

}

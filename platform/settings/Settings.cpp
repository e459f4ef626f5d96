#include "platform/settings/Settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace platform {

namespace {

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

QString Settings::homeDir()
{
    QString env = qEnvironmentVariable("ZOTA_HOME");
    if (!env.isEmpty())
        return withSlash(expandHome(env));
    return withSlash(expandHome(value("HomeDir", "~/zota/").toString()));
}

std::vector<DriveMapping> Settings::driveMap()
{
    std::vector<DriveMapping> map;
    bool homeMapped = false;
    const QStringList entries = value("DriveMap").toStringList();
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
        map.push_back({ "c:\\zota\\", homeDir() });
    return map;
}

uint64_t Settings::downloadLimit()
{
    constexpr uint64_t kDefault = uint64_t { 1 } << 30;
    bool ok = false;
    const qulonglong limit = value("DownloadLimit", QVariant::fromValue<qulonglong>(kDefault)).toULongLong(&ok);
    return ok && limit > 0 ? limit : kDefault;
}

QVariant Settings::value(const QString& key, const QVariant& defaultValue)
{
    QSettings settings(configFilePath(), QSettings::IniFormat);
    return settings.value(key, defaultValue);
}

void Settings::setValue(const QString& key, const QVariant& value)
{
    QSettings settings(configFilePath(), QSettings::IniFormat);
    settings.setValue(key, value);
}

}

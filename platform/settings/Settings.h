#pragma once
// The one settings file both programs read: $XDG_CONFIG_HOME/zota/zota.conf
// (INI). The environment variable ZOTA_HOME overrides HomeDir.
//
// The file is parsed once and again only when it changes (another inode, size
// or modification time), so a lookup costs one stat of the file. Any thread.

#include <QString>
#include <QVariant>
#include <cstdint>
#include <utility>
#include <vector>

namespace platform {

struct DriveMapping {
    QString prefix;  // stored Windows prefix, e.g. "c:\zota\" (compared ignoring case)
    QString folder;  // local folder it stands for, ending in '/'
};

class Settings {
public:
    static QString configFilePath();

    // Home folder, always ending in '/'.
    static QString homeDir();
    // DriveMap entries "prefix=folder"; "c:\zota\" always maps to homeDir()
    // unless the settings map it elsewhere.
    static std::vector<DriveMapping> driveMap();

    // Bytes a download held in memory may take (DownloadLimit; default
    // 1 GiB); past them the download stops with an error.
    static uint64_t downloadLimit();

    // How long a download bears with a stalled server: the connection must
    // open within DownloadConnectTimeout seconds (default 30), and fewer
    // than DownloadLowSpeedLimit bytes a second (default 1) over
    // DownloadLowSpeedTime seconds (default 30) end it. A value that is not
    // a positive whole number counts as its default, one past an int as the
    // largest int.
    struct DownloadTimeouts {
        int connectSeconds = 30;
        int lowSpeedBytes = 1;
        int lowSpeedSeconds = 30;
    };
    static DownloadTimeouts downloadTimeouts();

    static QVariant value(const QString& key, const QVariant& defaultValue = {});
    static void setValue(const QString& key, const QVariant& value);
};

}

#pragma once
// A stored drive "d:\" mapped onto a fresh local folder for one test: the
// settings move to a temporary folder whose DriveMap names it, and come back
// when the object goes.

#include "platform/settings/Settings.h"
#include "tests/support/TempDir.h"

#include <QByteArray>
#include <QStringList>

namespace testsupport {

class MappedDrive {
public:
    MappedDrive()
        : m_oldConfig(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(m_config.path().string()));
        platform::Settings::setValue("DriveMap", QStringList { "d:\\=" + QString::fromStdString(m_drive.path().string()) });
    }
    ~MappedDrive() { qputenv("XDG_CONFIG_HOME", m_oldConfig); }
    MappedDrive(const MappedDrive&) = delete;
    MappedDrive& operator=(const MappedDrive&) = delete;

    // The local folder that "d:\" stands for.
    std::filesystem::path root() const { return m_drive.path(); }

private:
    QByteArray m_oldConfig;
    TempDir m_config;
    TempDir m_drive;
};

}

#include "platform/settings/Settings.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace platform;

class SettingsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_oldHome = std::getenv("ZOTA_HOME") ? std::getenv("ZOTA_HOME") : "";
        m_oldConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        setenv("XDG_CONFIG_HOME", m_dir.path().c_str(), 1);
    }
    void TearDown() override
    {
        setenv("ZOTA_HOME", m_oldHome.c_str(), 1);
        setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
    }
    testsupport::TempDir m_dir;
    std::string m_oldHome, m_oldConfig;
};

TEST_F(SettingsTest, EnvironmentOverridesHomeDirSetting)
{
    Settings::setValue("HomeDir", "/srv/films");
    unsetenv("ZOTA_HOME");
    EXPECT_EQ(Settings::homeDir(), "/srv/films/");
    setenv("ZOTA_HOME", "/tmp/elsewhere", 1);
    EXPECT_EQ(Settings::homeDir(), "/tmp/elsewhere/");
}

TEST_F(SettingsTest, DriveMapAlwaysMapsHomePrefix)
{
    setenv("ZOTA_HOME", "/tmp/h", 1);
    Settings::setValue("DriveMap", QStringList { "d:\\=/mnt/d", "bad-entry" });
    auto map = Settings::driveMap();
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map[0].prefix, "d:\\");
    EXPECT_EQ(map[0].folder, "/mnt/d/");
    EXPECT_EQ(map[1].prefix, "c:\\zota\\");
    EXPECT_EQ(map[1].folder, "/tmp/h/");
}

TEST_F(SettingsTest, DownloadLimitIsAPositiveByteCountElseOneGibibyte)
{
    struct Case {
        QVariant value;
        uint64_t limit;
    };
    const Case cases[] = {
        { QVariant(), uint64_t { 1 } << 30 },
        { QVariant(4096), 4096 },
        { QVariant("8589934592"), uint64_t { 8 } << 30 },
        { QVariant(0), uint64_t { 1 } << 30 },
        { QVariant("lots"), uint64_t { 1 } << 30 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        Settings::setValue("DownloadLimit", c.value);
        EXPECT_EQ(Settings::downloadLimit(), c.limit);
    }
}

TEST_F(SettingsTest, DownloadTimeoutsArePositiveWholeNumbersElseTheirDefaults)
{
    struct Case {
        QVariant connect, lowBytes, lowTime;
        int connectSeconds, lowSpeedBytes, lowSpeedSeconds;
    };
    const Case cases[] = {
        { QVariant(), QVariant(), QVariant(), 30, 1, 30 },
        { QVariant(5), QVariant("100"), QVariant(2), 5, 100, 2 },
        { QVariant(0), QVariant(-4), QVariant("soon"), 30, 1, 30 },
        { QVariant("1.5"), QVariant("99999999999"), QVariant(1), 30, INT_MAX, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connect.toString().toStdString());
        Settings::setValue("DownloadConnectTimeout", c.connect);
        Settings::setValue("DownloadLowSpeedLimit", c.lowBytes);
        Settings::setValue("DownloadLowSpeedTime", c.lowTime);
        const Settings::DownloadTimeouts t = Settings::downloadTimeouts();
        EXPECT_EQ(t.connectSeconds, c.connectSeconds);
        EXPECT_EQ(t.lowSpeedBytes, c.lowSpeedBytes);
        EXPECT_EQ(t.lowSpeedSeconds, c.lowSpeedSeconds);
    }
}

// The file is parsed once and again whenever it changes on disk, also when
// another program rewrites it or it is edited in place.
TEST_F(SettingsTest, ChangesOnDiskAreSeen)
{
    Settings::setValue("CompilerAuthor", "Vabo");
    EXPECT_EQ(Settings::value("CompilerAuthor").toString(), "Vabo");
    EXPECT_EQ(Settings::value("/CompilerAuthor/").toString(), "Vabo");
    {
        // Another writer of the same file.
        QSettings other(Settings::configFilePath(), QSettings::IniFormat);
        other.setValue("CompilerAuthor", "Studio Praha");
    }
    EXPECT_EQ(Settings::value("CompilerAuthor").toString(), "Studio Praha");

    // Rewritten in place: same file, another size.
    {
        std::ofstream file(Settings::configFilePath().toStdString(), std::ios::trunc);
        file << "[General]\nCompilerAuthor=Brno\nDriveMap=e:\\\\=/mnt/e\n";
    }
    EXPECT_EQ(Settings::value("CompilerAuthor").toString(), "Brno");
    const std::vector<DriveMapping> map = Settings::driveMap();
    ASSERT_FALSE(map.empty());
    EXPECT_EQ(map[0].folder, "/mnt/e/");

    std::filesystem::remove(Settings::configFilePath().toStdString());
    EXPECT_EQ(Settings::value("CompilerAuthor", "none").toString(), "none");
}

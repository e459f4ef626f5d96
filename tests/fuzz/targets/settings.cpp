// The settings file (zota.conf): the home folder, the drive map, the
// download limit and the texts both programs take from it, read with and
// without ZOTA_HOME as the programs start; stored paths mapped through the
// drive map it gives, and a cassette header made with its texts read back.

#include "engine/core/cassette/CHeader.h"
#include "engine/core/film/zocomplCompile.h"
#include "platform/paths/PathMapper.h"
#include "platform/settings/Settings.h"
#include "platform/stream/Stream.h"
#include "tests/fuzz/FuzzTarget.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// The input as the settings file while it lives; none afterwards, so that
// the targets run after it in one process read no settings of its making.
class SettingsFile {
public:
    explicit SettingsFile(std::span<const uint8_t> data)
        : m_path(platform::Settings::configFilePath().toStdString())
    {
        fs::create_directories(m_path.parent_path());
        {
            platform::FileStream out(m_path, platform::FileMode::Create);
            out.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
        }
        // A new time for every input: two inputs of one size written within
        // one tick of the file system's clock would look alike to the
        // settings' change check.
        static int64_t run = 0;
        fs::last_write_time(m_path, fs::file_time_type(std::chrono::seconds(1'000'000'000 + ++run)));
    }
    ~SettingsFile()
    {
        std::error_code ec;
        fs::remove(m_path, ec);
    }
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

private:
    fs::path m_path;
};

// The process without ZOTA_HOME while it lives, as a program started plainly.
class WithoutHomeVariable {
public:
    WithoutHomeVariable()
    {
        if (const char* value = std::getenv("ZOTA_HOME"))
            m_saved = value;
        unsetenv("ZOTA_HOME");
    }
    ~WithoutHomeVariable()
    {
        if (m_saved)
            setenv("ZOTA_HOME", m_saved->c_str(), 1);
    }
    WithoutHomeVariable(const WithoutHomeVariable&) = delete;
    WithoutHomeVariable& operator=(const WithoutHomeVariable&) = delete;

private:
    std::optional<std::string> m_saved;
};

const char* const kStoredPaths[] = {
    "c:\\zota\\Projects\\Demo_Group\\Demo_Project\\Prochazka_Shot\\CAM.TCA",
    "C:\\ZOTA\\media\\ton.wav",
    "c:\\zota",
    "d:\\filmy\\Scena_Shot\\Kocka.trc",
    "e:\\",
    "\\\\server\\share\\x.tape",
    "relativni\\cesta.zot",
};

void checkDriveMap(const std::vector<platform::DriveMapping>& map, const QString& home)
{
    bool homeMapped = false;
    for (const platform::DriveMapping& m : map) {
        fuzz::check(!m.prefix.isEmpty(), "every drive map entry has a prefix");
        fuzz::check(m.folder.endsWith(u'/'), "every mapped folder ends in a separator");
        homeMapped = homeMapped || m.prefix.compare(QStringLiteral("c:\\zota\\"), Qt::CaseInsensitive) == 0;
    }
    fuzz::check(homeMapped, "c:\\zota\\ is always mapped");
    fuzz::check(home.endsWith(u'/'), "the home folder ends in a separator");
    const QString scratch = QString::fromStdString(fuzz::scratchFolder().string());
    for (const char* stored : kStoredPaths) {
        const QString local = platform::mapStoredPath(stored, map);
        fuzz::check(!local.contains(QStringLiteral("//")), "runs of separators become one");
        fuzz::check(local.size() <= 1 || !local.endsWith(u'/'), "no separator at the end");
        // Looked up on disk only where this process keeps its own files.
        if (local.startsWith(scratch))
            platform::resolveCase(local);
    }
}

}

ZOTA_FUZZ_TARGET(settings)
{
    fuzz::writeDemoHome();
    const SettingsFile file(data);
    {
        const WithoutHomeVariable plain;
        checkDriveMap(platform::Settings::driveMap(), platform::Settings::homeDir());
    }
    checkDriveMap(platform::Settings::driveMap(), platform::Settings::homeDir());
    fuzz::check(platform::Settings::downloadLimit() > 0, "a download may always take some bytes");
    for (const char* key : { "AviFrameFile", "SoundFont", "SampleCassette", "TestCassetteUrl" })
        platform::Settings::value(QString::fromLatin1(key), QString()).toString();

    // A new cassette header takes its link from the settings, the compiler
    // puts the author and info texts in: the header reads back as made.
    engine::TCassetteHeader made;
    made.SetAuthor(CompilerAuthorName());
    made.SetInfo(CompilerAuthorAddress() + CompilerInfoText());
    made.SetTitle(engine::FixedHeaderKey());
    platform::MemoryStream stored;
    made.SaveToStream(stored);
    stored.SetPosition(0);
    engine::TCassetteHeader read;
    read.LoadFromStream(stored);
    fuzz::check(read.GetLink() == made.GetLink() && read.GetAuthor() == made.GetAuthor()
                    && read.GetInfo() == made.GetInfo() && read.GetTitle() == made.GetTitle(),
                "a header made with the settings' texts reads back as made");
}

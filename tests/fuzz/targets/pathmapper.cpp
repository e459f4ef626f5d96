// A stored path (Windows form, code page bytes) as files name other files,
// mapped to a local one; one that lands in the home folder (the demo home) is
// looked up on disk as opening it does.

#include "platform/paths/PathMapper.h"
#include "platform/settings/Settings.h"
#include "tests/fuzz/FuzzTarget.h"

ZOTA_FUZZ_TARGET(pathmapper)
{
    fuzz::writeDemoHome();
    const QString home = platform::Settings::homeDir();
    static const std::vector<platform::DriveMapping> driveMap {
        { "c:\\zota\\", home },
        { "c:\\zota\\Media", home + "Media/" },
        { "d:\\", QString::fromStdString((fuzz::scratchFolder() / "d").string()) + "/" },
    };
    const std::string_view stored(reinterpret_cast<const char*>(data.data()), data.size());
    const QString local = platform::mapStoredPath(stored, driveMap);
    fuzz::check(!local.contains(QStringLiteral("//")), "runs of separators become one");
    fuzz::check(local.size() <= 1 || !local.endsWith(u'/'), "no separator at the end");
    if (local.startsWith(home))
        platform::resolveCase(local);
}

// Every file the programs save, saved over a private file of the user's in a
// folder where links wait at the names that earlier writers used for their
// temporary files (as a project received from someone else can hold them):
// no link is followed, the saved file stays private, nothing is left beside
// it.

#include "editor/uclip.h"
#include "engine/core/shot/UTrack.h"
#include "manager/AviWriter.h"
#include "manager/avicFrames.h"
#include "manager/zotacontrols.h"
#include "platform/codepage/Cp1250.h"
#include "platform/stream/Stream.h"
#include "tests/support/DemoHome.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

std::set<fs::path> entries(const fs::path& folder)
{
    std::set<fs::path> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename());
    return names;
}

// Names with a serial number from 0 to 63 around it.
std::vector<std::string> numbered(const std::string& before, const std::string& after)
{
    std::vector<std::string> names;
    for (int n = 0; n < 64; ++n)
        names.push_back(before + std::to_string(n) + after);
    return names;
}

}

TEST(SavedFiles, NoWriterFollowsALinkOrWidensTheFilesPermissions)
{
    testsupport::TempDir dir;
    const std::string pid = std::to_string(::getpid());
    // The demo project, for a film to compile.
    const fs::path home = dir.file("home");
    fs::create_directories(home);
    const std::string storedHome = platform::toCp1250(QString::fromStdString(home.string() + "/"));
    const testsupport::DemoHomePaths demo = testsupport::writeDemoHome(home, storedHome);

    struct Case {
        const char* what;
        fs::path target;
        std::vector<std::string> oldTemporaries;
        std::function<void(const fs::path&)> save;
    };
    const Case cases[] = {
        { "clip project", dir.file("Film.zpj"), { "Film.zpj.tmp~" },
          [](const fs::path& target) {
              tcliplist list;
              list.FileName = target.string();
              list.AddClip(CreateClip("c:\\zota\\Projects\\Les_Shot"));
              list.SaveToFile();
          } },
        { "track", dir.file("Jana.trc"), { "Jana.trc.tmp~" },
          [](const fs::path& target) {
              engine::TTrack track(0);
              track.TrackPath = target.string();
              track.ActorFile = "c:\\zota\\Jana.act";
              ASSERT_TRUE(track.SaveToFile());
          } },
        { "play list", dir.file("Kino.zpl"), { "Kino.zpl.tmp~" },
          [](const fs::path& target) {
              manager::tChanelList list;
              list.FileName = target.string();
              list.Lines = { "c:\\zota\\Demo.zot|Demo" };
              list.SaveList();
          } },
        { "cassette", demo.project / "Demo.zot", numbered("Demo.zot.~" + pid + "-", ".tmp"),
          [&](const fs::path&) { ASSERT_TRUE(testsupport::compileDemoFilm(storedHome)); } },
        { "video", dir.file("Demo.avi"), numbered("Demo.avi." + pid + "-", ".part"),
          [&](const fs::path& target) {
              manager::AviFrameFile frames(home / "avi.tmp");
              frames.Append(QImage(16, 16, QImage::Format_RGB32));
              manager::TAviWriter avi;
              avi.SetWidth(16);
              avi.SetHeight(16);
              avi.SetFileName(QString::fromStdString(target.string()));
              avi.FrameSource = &frames.Stream();
              avi.SaveAvi();
          } },
    };
    const fs::path precious = dir.file("precious");
    const Bytes old { 1, 2, 3 };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::writeFileAtomically(precious, { 7, 7 });
        platform::writeFileAtomically(c.target, old);
        ::chmod(c.target.c_str(), 0600);
        const fs::path folder = c.target.parent_path();
        for (const std::string& name : c.oldTemporaries)
            fs::create_symlink(precious, folder / name);
        const std::set<fs::path> before = entries(folder);

        c.save(c.target);
        EXPECT_EQ(platform::readWholeFile(precious), (Bytes { 7, 7 }));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.target)));
        EXPECT_NE(platform::readWholeFile(c.target), old);
        struct stat st {};
        ::lstat(c.target.c_str(), &st);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(entries(folder), before) << "no temporary file left";
        for (const std::string& name : c.oldTemporaries)
            fs::remove(folder / name);
    }
}

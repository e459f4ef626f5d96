// Corvanta's main window opening its entries: a shot in the stand-in
// animation program, a clip project in Snipwright, a cassette in the AVI
// export; one program per entry, brought to the front on a second request,
// and the animation programs asked to quit when Corvanta closes.

#include "tests/manager/ManagerHome.h"

#include "engine/controls/TapeServ.h"
#include "engine/controls/ZoPlayer.h"
#include "engine/core/files/ZoFiles.h"
#include "manager/Manager.h"
#include "manager/ManagerNotify.h"
#include "manager/MediaPlayer.h"
#include "platform/codepage/Cp1250.h"
#include "platform/paths/PathMapper.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ProcessAlive.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <map>

namespace fs = std::filesystem;
using manager::TZOTAManager;

namespace {

// The other processes make no events here: a timer wakes the loop to look.
bool waitFor(const std::function<bool()>& Done, int TimeoutMs = 10000)
{
    QTimer poll;
    poll.start(10);
    return testsupport::processEventsUntil(Done, TimeoutMs);
}

// Running processes whose program is File.
std::vector<qint64> processesOf(const QString& File)
{
    std::vector<qint64> pids;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && QString::fromLocal8Bit(cmdline.readAll().split('\0').value(0)) == File
            && testsupport::processAlive(pid))
            pids.push_back(pid);
    }
    return pids;
}

class StartEditorsFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = testsupport::writeManagerHome(platform::localPath(engine::HomeDir()));
        const QString bin = QString::fromStdString((platform::localPath(engine::HomeDir()) / "bin").string());
        QDir().mkpath(bin);
        for (const auto& [name, built] : std::map<QString, QString>{{QStringLiteral("animator"), QStringLiteral(ZOTA_ANIMATOR)},
                                                                   {QStringLiteral("snipwright"), QStringLiteral(ZOTA_SNIPWRIGHT)}}) {
            QFile::remove(bin + u'/' + name);
            ASSERT_TRUE(QFile::copy(built, bin + u'/' + name));
        }
        animatorFile = bin + QStringLiteral("/animator");
        snipwrightFile = bin + QStringLiteral("/snipwright");
        log = QString::fromStdString(dir.file("animator.log").string());
        qputenv("ANIMATOR_LOG", log.toUtf8());
        form = std::make_unique<TZOTAManager>(engine::ProjectsDir());
        form->ShowMessage = [this](const QString& Message) { messages.push_back(Message); };
        form->OnOpenFile = [this](const QString& Path) {
            opened.push_back(Path);
            return true;
        };
        form->MPlayer->SetAudioOutput(QStringLiteral("null"));
        form->show();
        form->TabGroups->setCurrentIndex(2);
        selectRow(form->lbProjects, QStringLiteral("Scene.2_Project"));
    }
    void TearDown() override
    {
        if (form)
            form->close();
        form.reset();
        for (const QString& file : {animatorFile, snipwrightFile})
            for (qint64 pid : processesOf(file))
                ::kill(static_cast<pid_t>(pid), SIGKILL);
        qunsetenv("ANIMATOR_LOG");
    }

    static void selectRow(QListWidget* List, const QString& Name)
    {
        for (int i = 0; i < List->count(); ++i)
            if (platform::fromCp1250(List->item(i)->data(Qt::UserRole).toByteArray().toStdString())
                    .endsWith(QStringLiteral("\\") + Name)) {
                List->setCurrentRow(i);
                return;
            }
        FAIL() << Name.toStdString();
    }
    QString localOf(const QString& Name) const
    {
        return QString::fromStdString((home.scene / Name.toStdString()).string());
    }
    // The stand-ins' log lines, each "<pid> <event>".
    QStringList logLines() const
    {
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    int count(const QString& Event) const
    {
        int n = 0;
        for (const QString& line : logLines())
            if (line.section(u' ', 1) == Event)
                ++n;
        return n;
    }
    bool registered(int Windows) { return waitFor([&] { return int(form->Notify().animators().size()) == Windows; }); }

    testsupport::TempDir dir;
    testsupport::ManagerHome home;
    std::unique_ptr<TZOTAManager> form;
    QString animatorFile, snipwrightFile, log;
    std::vector<QString> messages, opened;
};

}

TEST_F(StartEditorsFormTest, ShotOpensOnceAndTheMarkFollowsTheProgram)
{
    selectRow(form->LbShots, QStringLiteral("Tanec.tape"));
    const QString path = localOf(QStringLiteral("Tanec.tape"));
    form->Player->SetPlaying(true);
    form->LbShotsDblClick();
    ASSERT_TRUE(registered(1));
    // The editor works on the shot: the preview stays stopped.
    EXPECT_FALSE(form->Player->IsPlaying());
    ASSERT_EQ(form->animators->count(), 1);
    EXPECT_TRUE(form->animators->item(0)->text().endsWith(QStringLiteral("\\Tanec.tape")));

    form->Player->SetPlaying(true);
    form->LbShotsDblClick();
    ASSERT_TRUE(waitFor([&] { return count(QStringLiteral("raise")) == 1; }));
    EXPECT_EQ(processesOf(animatorFile).size(), 1u);
    EXPECT_EQ(count(QStringLiteral("start ") + path), 1);
    // Only brought to the front: the shot is loaded again and plays on.
    EXPECT_TRUE(form->Player->IsPlaying());

    for (qint64 pid : processesOf(animatorFile))
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    ASSERT_TRUE(registered(0));
    EXPECT_EQ(form->animators->count(), 0);

    form->LbShotsDblClick();
    ASSERT_TRUE(registered(1));
    EXPECT_EQ(count(QStringLiteral("start ") + path), 2);
    EXPECT_EQ(count(QStringLiteral("raise")), 1);
    EXPECT_EQ(form->animators->count(), 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(StartEditorsFormTest, ShotThatFailedToLoadIsNotOpened)
{
    selectRow(form->LbShots, QStringLiteral("Tanec.tape"));
    // What a load that ended in an exception leaves.
    form->TapeServer->Invalid = -1;
    form->LbShotsDblClick();
    EXPECT_EQ(messages, std::vector<QString>{QString::fromUtf8("Soubor má neplatný formát")});
    testsupport::processEventsFor(200);
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(StartEditorsFormTest, ClipProjectOpensOneSnipwright)
{
    selectRow(form->LbShots, QStringLiteral("Film.zpj"));
    form->LbShotsDblClick();
    ASSERT_TRUE(registered(1));
    EXPECT_EQ(form->Notify().animators()[0].Title, localOf(QStringLiteral("Film.zpj")));
    form->LbShotsDblClick();
    testsupport::processEventsFor(300);
    EXPECT_EQ(processesOf(snipwrightFile).size(), 1u);
    EXPECT_TRUE(messages.empty());
}

TEST_F(StartEditorsFormTest, AClipProjectOpenInSnipwrightIsNeitherRenamedNorRemoved)
{
    selectRow(form->LbShots, QStringLiteral("Film.zpj"));
    form->LbShotsDblClick();
    ASSERT_TRUE(registered(1));
    const std::vector<qint64> editors = processesOf(snipwrightFile);
    ASSERT_EQ(editors.size(), 1u);
    form->AskYes = [](const QString&, const QString&) { return true; };
    form->InputBox = [](const QString&, const QString&, const QString&) { return QStringLiteral("Jiny"); };
    form->Zru1Click();
    selectRow(form->LbShots, QStringLiteral("Film.zpj"));
    form->Pejmenuj1Click();
    ASSERT_EQ(messages.size(), 2u);
    for (const QString& message : messages) {
        EXPECT_TRUE(message.contains(QString::fromUtf8("otevřen ve Snipwrightu (proces %1)").arg(editors[0])))
            << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral("\\Film.zpj"))) << message.toStdString();
    }
    EXPECT_TRUE(fs::exists(home.scene / "Film.zpj"));
    EXPECT_FALSE(fs::exists(home.scene / "Jiny.zpj"));
}

TEST_F(StartEditorsFormTest, CassetteOpensTheExportAndTheNewVideoIsListed)
{
    std::vector<QString> exported;
    form->OnAviConvert = [&](const QString& Path) {
        exported.push_back(Path);
        std::ofstream(home.scene / "Film.avi") << "RIFF";
    };
    selectRow(form->LbShots, QStringLiteral("Film.zot"));
    form->LbShotsDblClick();
    EXPECT_EQ(exported, std::vector<QString>{localOf(QStringLiteral("Film.zot"))});
    selectRow(form->LbShots, QStringLiteral("Film.avi"));
    form->LbShotsDblClick();
    EXPECT_EQ(opened, std::vector<QString>{localOf(QStringLiteral("Film.avi"))});
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(StartEditorsFormTest, ClosingCorvantaEndsTheAnimatorsAndLeavesSnipwrightOpen)
{
    selectRow(form->LbShots, QStringLiteral("Tanec.tape"));
    form->LbShotsDblClick();
    selectRow(form->LbShots, QString::fromUtf8("Chůze_Shot"));
    form->LbShotsDblClick();
    selectRow(form->LbShots, QStringLiteral("Film.zpj"));
    form->LbShotsDblClick();
    ASSERT_TRUE(registered(3));
    const std::vector<qint64> pids = processesOf(animatorFile);
    ASSERT_EQ(pids.size(), 2u);
    const std::vector<qint64> editors = processesOf(snipwrightFile);
    ASSERT_EQ(editors.size(), 1u);
    form->close();
    for (qint64 pid : pids)
        EXPECT_TRUE(waitFor([pid] { return !testsupport::processAlive(pid); }, 1000)) << pid;
    EXPECT_EQ(count(QStringLiteral("quit")), 2);
    // The editor outlives the manager, whose connection is gone.
    form.reset();
    testsupport::processEventsFor(500);
    EXPECT_TRUE(testsupport::processAlive(editors[0]));
}

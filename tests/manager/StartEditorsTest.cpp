// Starting the editors: the command line as text, the start from an argument
// list, and the table of announced windows, with the stand-in animation
// program as the other side.

#include "manager/ManagerNotify.h"
#include "manager/wshell.h"
#include "platform/ipc/Registration.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ProcessAlive.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <vector>

using namespace manager;

namespace {

// The other processes' log lines and exits make no events here: a timer
// wakes the loop to look again.
bool processEventsUntil(const std::function<bool()>& Done, int TimeoutMs = 10000)
{
    QTimer poll;
    poll.start(10);
    return testsupport::processEventsUntil(Done, TimeoutMs);
}

}
using PeerId = TManagerNotify::PeerId;

TEST(MakeCommandLine, Text)
{
    struct Case {
        const char* name;
        const char* argument;
        uint32_t number;
        const char* line;
    };
    for (const Case& c : std::vector<Case>{
             {"animator", "", 0, "c:\\zota\\bin\\animator.exe"},
             {"animator", "c:\\zota\\Projects\\A_Group\\B_Project\\S_Shot", 0x1A,
              "c:\\zota\\bin\\animator.exe \"c:\\zota\\Projects\\A_Group\\B_Project\\S_Shot\" \"0000001A\""},
             {"snipwright", "x.zpj", 0, "c:\\zota\\bin\\snipwright.exe \"x.zpj\""},
             {"snipwright", "", 0xDEADBEEF, "c:\\zota\\bin\\snipwright.exe \"DEADBEEF\""},
             {"Animator.EXE", "", 0, "c:\\zota\\bin\\Animator.EXE"},
             {"\\\\animator", "", 0, "c:\\zota\\bin\\animator.exe"},
         }) {
        EXPECT_EQ(MakeCommandLine(c.name, c.argument, c.number), c.line) << c.name << " " << c.argument;
    }
}

namespace {

// The manager's side with a stand-in program in the home folder's bin/, and
// a log the stand-ins write to.
class StartEditorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString bin = QDir::cleanPath(qEnvironmentVariable("ZOTA_HOME") + QStringLiteral("/bin"));
        QDir().mkpath(bin);
        const QString animator = bin + QStringLiteral("/animator");
        QFile::remove(animator);
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZOTA_ANIMATOR), animator));
        ASSERT_EQ(ProgramFile(QStringLiteral("animator")), QFileInfo(animator).absoluteFilePath());
        m_log = QString::fromStdString(m_dir.file("animator.log").string());
        qputenv("ANIMATOR_LOG", m_log.toUtf8());
        QString error;
        ASSERT_TRUE(m_notify.Listen(&error)) << error.toStdString();
        m_notify.OnChange = [this] { ++m_changes; };
    }
    void TearDown() override
    {
        m_notify.QuitAnimators();
        for (qint64 pid : m_pids)
            waitGone(pid, 5000);
        qunsetenv("ANIMATOR_LOG");
    }

    std::filesystem::path shot(const std::string& name)
    {
        const auto path = m_dir.path() / name;
        std::filesystem::create_directories(path);
        return path;
    }
    qint64 start(const QString& Path)
    {
        qint64 pid = 0;
        QString error;
        EXPECT_TRUE(StartProgram(QStringLiteral("animator"), Path, m_notify.Token(), &error, &pid))
            << error.toStdString();
        m_pids.push_back(pid);
        return pid;
    }
    std::vector<QString> logOf(qint64 Pid) const
    {
        std::vector<QString> lines;
        QFile log(m_log);
        if (!log.open(QIODevice::ReadOnly))
            return lines;
        const QString prefix = QString::number(Pid) + u' ';
        for (const QString& line : QString::fromUtf8(log.readAll()).split(u'\n'))
            if (line.startsWith(prefix))
                lines.push_back(line.mid(prefix.size()));
        return lines;
    }
    static bool waitGone(qint64 Pid, int TimeoutMs)
    {
        return processEventsUntil([Pid] { return !testsupport::processAlive(Pid); }, TimeoutMs);
    }

    testsupport::TempDir m_dir;
    TManagerNotify m_notify;
    QString m_log;
    std::vector<qint64> m_pids;
    int m_changes = 0;
};

}

namespace {

// A name of 300 characters below the test folder, in folders of 60.
std::string longName()
{
    std::string name;
    for (int i = 0; i < 5; ++i)
        name += (i ? "/" : "") + std::string(59, char('a' + i));
    return name + "_Shot";
}

}

TEST_F(StartEditorsTest, OddPathArrivesIntactAndIsListed)
{
    // Quotes, a command substitution, a leading dash and a long name: given
    // as one argument, none of it reaches a shell.
    const std::vector<std::string> names{"-r \"it's\" $(touch pwned) `id` ; x.tape", longName()};
    for (const std::string& name : names) {
        const QString path = QString::fromStdString(shot(name).string());
        const qint64 pid = start(path);
        ASSERT_TRUE(processEventsUntil([&] { return m_notify.IsOpen(path) && logOf(pid).size() >= 2; })) << name;
        const std::vector<QString> log = logOf(pid);
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[0], QStringLiteral("start ") + path);
        EXPECT_EQ(log[1], QStringLiteral("registered 0"));
        EXPECT_EQ(m_notify.animators().back().Title, path);
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "pwned"));
    EXPECT_EQ(m_notify.animators().size(), 2u);
}

TEST_F(StartEditorsTest, KilledProgramLeavesTheListAtOnce)
{
    const QString path = QString::fromStdString(shot("A_Shot").string());
    const qint64 first = start(path);
    ASSERT_TRUE(processEventsUntil([&] { return m_notify.IsOpen(path); }));
    const PeerId window = m_notify.Find(path);
    // A second request for the same shot brings the open one to the front.
    EXPECT_TRUE(m_notify.BringToFront(window));
    ASSERT_TRUE(processEventsUntil([&] { return logOf(first).size() == 3; }));
    EXPECT_EQ(logOf(first).back(), QStringLiteral("raise"));

    ::kill(static_cast<pid_t>(first), SIGKILL);
    ASSERT_TRUE(processEventsUntil([&] { return m_notify.animators().empty(); }));
    EXPECT_FALSE(m_notify.IsOpen(path));
    EXPECT_FALSE(m_notify.BringToFront(window));

    // The next start registers under the same title; the old entry is gone.
    const qint64 second = start(path);
    ASSERT_TRUE(processEventsUntil([&] { return m_notify.IsOpen(path); }));
    ASSERT_EQ(m_notify.animators().size(), 1u);
    EXPECT_NE(m_notify.Find(path), window);
    EXPECT_TRUE(testsupport::processAlive(second));
}

TEST_F(StartEditorsTest, QuitEndsTheAnimatorsWithoutWaitingAndLeavesClipProjects)
{
    // A window announced under a clip project is an editor's, whatever its
    // program: it is not asked to quit.
    std::vector<qint64> pids;
    for (const char* name : {"A_Shot", "B_Shot", "C.tape", "Film.ZPJ"}) {
        const QString path = QString::fromStdString(shot(name).string());
        pids.push_back(start(path));
        ASSERT_TRUE(processEventsUntil([&] { return m_notify.IsOpen(path); }));
    }
    const qint64 editor = pids.back();
    pids.pop_back();
    m_notify.QuitAnimators();
    for (qint64 pid : pids) {
        EXPECT_TRUE(waitGone(pid, 1000)) << pid;
        EXPECT_EQ(logOf(pid).back(), QStringLiteral("quit"));
    }
    testsupport::processEventsFor(300);
    EXPECT_TRUE(testsupport::processAlive(editor));
    EXPECT_EQ(logOf(editor).back(), QStringLiteral("registered 0"));
    ::kill(static_cast<pid_t>(editor), SIGKILL);
}

TEST_F(StartEditorsTest, MissingProgramIsReported)
{
    QString error;
    EXPECT_FALSE(StartProgram(QStringLiteral("nosuchprogram"), QStringLiteral("/x"), m_notify.Token(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("nosuchprogram"))) << error.toStdString();
    // A file that is not executable does not start either.
    const QString plain = QDir::cleanPath(qEnvironmentVariable("ZOTA_HOME") + QStringLiteral("/bin/plain"));
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_FALSE(StartProgram(QStringLiteral("plain"), QStringLiteral("/x"), m_notify.Token(), &error));
}

// The table's rules, messages given directly (window numbers stand for
// connections; none of them is connected, so Find answers nothing).
TEST(ManagerNotifyTable, Messages)
{
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.path() / "Les_Shot");
    std::filesystem::create_directories(dir.path() / "les_shot");
    const QString path = QString::fromStdString((dir.path() / "Les_Shot").string());
    const QString otherCase = QString::fromStdString((dir.path() / "les_shot").string());
    const QString spelledOtherwise = QString::fromStdString((dir.path() / "." / "x" / ".." / "Les_Shot").string());

    TManagerNotify notify;
    int changes = 0;
    notify.OnChange = [&] { ++changes; };
    struct Step {
        PeerId window;
        uint32_t code;
        QString title;
        size_t listed;  // entries afterwards
        int changes;    // OnChange calls so far
    };
    const std::vector<Step> steps{
        {1, platform::mnSetHandle1, path, 0, 0},
        {2, platform::mnSetHandle2, path, 0, 0},
        {3, 12345, path, 0, 0},
        {4, platform::mnUnregister, path, 0, 1},  // nothing listed: no change, still repaints
        {5, platform::mnRegister, path, 1, 2},
        {6, platform::mnRegister, spelledOtherwise, 1, 3},  // same file: keeps window 5
        {7, platform::mnRegister, otherCase, 2, 4},         // another file
        {8, platform::mnRegister, QString(), 2, 5},         // no title: nothing listed
        {9, platform::mnUnregister, QStringLiteral("/no/such/path"), 2, 6},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(notify.WMManagerNotify(s.window, s.code, s.title), 0u) << s.window;
        EXPECT_EQ(notify.animators().size(), s.listed) << s.window;
        EXPECT_EQ(changes, s.changes) << s.window;
    }
    EXPECT_EQ(notify.NotifyHandle1(), 1u);
    EXPECT_EQ(notify.NotifyHandle2(), 2u);
    EXPECT_EQ(notify.animators()[0].Window, 5u);
    EXPECT_EQ(notify.animators()[1].Window, 7u);

    // A window that goes takes its entry and its stored handle with it.
    notify.WindowGone(5);
    ASSERT_EQ(notify.animators().size(), 1u);
    EXPECT_EQ(notify.animators()[0].Title, otherCase);
    EXPECT_EQ(changes, 7);
    notify.WindowGone(1);
    EXPECT_EQ(notify.NotifyHandle1(), 0u);
    EXPECT_EQ(changes, 7);
    // Unregistering by another spelling of the same file.
    notify.WMManagerNotify(7, platform::mnUnregister, otherCase + QStringLiteral("/"));
    EXPECT_TRUE(notify.animators().empty());
}

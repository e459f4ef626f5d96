// One editor per clip project: a second Snipwright on a clip project that
// another one has open shows it read-only and never writes it; the hold of
// an editor that was killed is taken over.

#include "platform/ipc/EditLock.h"
#include "platform/stream/AtomicFile.h"
#include "tests/editor/FilmEditorFixture.h"
#include "tests/support/EventLoop.h"

#include <QFile>
#include <QProcess>
#include <QTimer>

#include <csignal>

using namespace testsupport;

namespace {

class OneEditor : public FilmEditorTest {
protected:
    void TearDown() override
    {
        for (QProcess* program : { &first, &second })
            if (program->state() != QProcess::NotRunning) {
                program->kill();
                program->waitForFinished(10000);
            }
        FilmEditorTest::TearDown();
    }

    void startSnipwright(QProcess& Program)
    {
        Program.setProcessChannelMode(QProcess::ForwardedChannels);
        Program.start(ZOTA_SNIPWRIGHT, { local(projectFile()) });
        ASSERT_TRUE(Program.waitForStarted(30000));
    }

    // The process named in the clip project's lock file; 0 when none is.
    qint64 holderOfProject() const
    {
        QFile lock(platform::EditLock::lockFileOf(local(projectFile())));
        return lock.open(QIODevice::ReadOnly) ? lock.readAll().toLongLong() : 0;
    }

    // The other process makes no events here: a timer wakes the loop.
    bool waitFor(const std::function<bool()>& Done)
    {
        QTimer poll;
        poll.start(10);
        return processEventsUntil(Done, 60000);
    }

    QProcess first, second;
};

}

TEST_F(OneEditor, ASecondSnipwrightOnAnOpenClipProjectNeverWritesIt)
{
    openFilm("ab");
    form->close();
    form.reset();
    const std::vector<uint8_t> saved = fileBytes(projectFile());

    startSnipwright(first);
    ASSERT_TRUE(waitFor([&] { return holderOfProject() == first.processId(); }));

    // A second window on it, here: shown, said so, never saved.
    open(local(projectFile()));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("jen pro čtení"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QString::number(first.processId()))) << messages[0].toStdString();
    EXPECT_TRUE(form->windowTitle().contains(QStringLiteral("jen pro čtení"))) << form->windowTitle().toStdString();
    EXPECT_FALSE(form->CanSave());
    EXPECT_EQ(names(), "ab");
    form->InsertShotFiles({ tape("c") }, -1);
    EXPECT_EQ(names(), "abc");
    form->close();
    form.reset();
    EXPECT_EQ(fileBytes(projectFile()), saved);

    // A second program takes nothing from the first.
    startSnipwright(second);
    processEventsFor(1000);
    EXPECT_EQ(second.state(), QProcess::Running);
    EXPECT_EQ(holderOfProject(), first.processId());

    // The first is killed: its hold goes with it, and the next editor
    // writes the film again.
    ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
    ASSERT_TRUE(first.waitForFinished(30000));
    messages.clear();
    open(local(projectFile()));
    EXPECT_TRUE(messages.isEmpty()) << messages.value(0).toStdString();
    EXPECT_TRUE(form->CanSave());
    form->InsertShotFiles({ tape("d") }, -1);
    form->close();
    form.reset();
    EXPECT_EQ(savedNames(), "abd");
    EXPECT_EQ(fileBytes(projectFile()).size(), saved.size() + 778u);
}

TEST_F(OneEditor, AHeldClipProjectThatCannotBeReadIsNeverOfferedForReplacing)
{
    openFilm("ab");
    form->close();
    form.reset();
    platform::writeFileAtomically(projectFile(), std::vector<uint8_t>(300, 0x5A));
    platform::EditLock other(local(projectFile()));
    ASSERT_EQ(other.tryHold(), platform::EditLock::Outcome::Held);
    answer = true;
    open(local(projectFile()));
    EXPECT_TRUE(questions.isEmpty());
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].contains(QStringLiteral("nelze přečíst"))) << messages[1].toStdString();
    form->InsertShotFiles({ tape("c") }, -1);
    form->close();
    form.reset();
    EXPECT_EQ(fileBytes(projectFile()), std::vector<uint8_t>(300, 0x5A));
}

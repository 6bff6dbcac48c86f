// Running helper programs: their end, their time limit, and what they leave behind when killed.

#include "platform/ProcessRunner.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <signal.h>

namespace {

// Whether process `pid` still runs (a zombie waiting for its parent counts as ended).
bool Running(qint64 pid)
{
    // Signal 0 only probes whether the process exists. A failure means there is no such process,
    // or none this user may signal, and either counts as ended.
    if (::kill(pid_t(pid), 0) != 0)
        return false;
    // Where the /proc entry cannot be opened, the probe above is all there is, so the process is
    // taken as still running.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The state letter follows the ") " that closes the command name. Searching from the end means
    // a ')' inside the name cannot mislead the split; for example, "12 (a) b) Z 1" yields "Z".
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) != "Z";
}

}  // namespace

// Each script records its background child's pid in the file child. The test then waits up to
// three seconds for that child to be gone, and kills the child itself if it is still there.
TEST(ProcessRunner, AProgramOverItsTimeLimitEndsWithEverythingItStarted)
{
    QTemporaryDir dir;
    const struct {
        const char* What;
        QString Program;
        QString Script;
        int Limit;
        TRunResult Result;
    } cases[] = {
        {"ends in time", "sh", "sleep 30 & echo $! > child; kill $!", 10000, TRunResult::Finished},
        {"over the limit, with a child", "sh", "sleep 30 & echo $! > child; wait", 300, TRunResult::TimedOut},
        {"no such program", "/nonexistent/program", "", 1000, TRunResult::NotStarted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Removing the old file keeps a pid from an earlier case from being checked again. The
        // not-started case writes no file, so the loop skips it.
        QFile::remove(dir.filePath("child"));
        EXPECT_EQ(RunAndWait(c.Program, {"-c", c.Script}, dir.path(), c.Limit), c.Result);
        QFile child(dir.filePath("child"));
        if (!child.open(QIODevice::ReadOnly))
            continue;
        const qint64 pid = child.readAll().trimmed().toLongLong();
        ASSERT_GT(pid, 0);
        const QDeadlineTimer deadline(3000);
        while (Running(pid) && !deadline.hasExpired())
            QThread::msleep(20);
        EXPECT_FALSE(Running(pid)) << "the child " << pid << " was left running";
        if (Running(pid))
            ::kill(pid_t(pid), SIGKILL);
    }
}

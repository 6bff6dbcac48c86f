/*
 * Runs a program with its input and output on the null device and its errors forwarded, then waits
 * in a nested event loop that ends when the program finishes, the time limit passes, or
 * StopWaiting is called. The loop's exit code carries the TRunResult back out of exec. RunningWait
 * names the innermost wait, and nested waits save and restore it. On a timeout or a stop the
 * program's whole process group is killed and reaped before returning.
 */
#include "platform/ProcessRunner.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <utility>

#ifdef Q_OS_UNIX
#include <signal.h>
#include <unistd.h>
#endif

namespace {

// The loop of the innermost RunAndWait now waiting; null when none waits.
QEventLoop* RunningWait = nullptr;

// The program runs in a process group of its own, so that ending it also ends what it started.
void StartOwnGroup(QProcess& process)
{
#ifdef Q_OS_UNIX
    // Runs in the child before the program starts; the child's pid becomes its group id, which
    // KillGroup addresses as -pid.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
#else
    Q_UNUSED(process);
#endif
}

void KillGroup(QProcess& process)
{
#ifdef Q_OS_UNIX
    // A negative pid signals the whole group; pid 0 means the process no longer runs.
    if (const qint64 pid = process.processId(); pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
#endif
    process.kill();
}

}  // namespace

TRunResult RunAndWait(const QString& program, const QStringList& arguments, const QString& workFolder,
                      int timeLimit)
{
    QProcess process;
    process.setWorkingDirectory(workFolder);
    process.setStandardInputFile(QProcess::nullDevice());  // a script that reads input gets end of file
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    StartOwnGroup(process);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return TRunResult::NotStarted;

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // Each handler exits the loop with the result as its code, which loop.exec() then returns.
    QObject::connect(&process, &QProcess::finished, &loop, [&loop] { loop.exit(int(TRunResult::Finished)); });
    QObject::connect(&timer, &QTimer::timeout, &loop, [&loop] { loop.exit(int(TRunResult::TimedOut)); });
    if (timeLimit > 0)
        timer.start(timeLimit);
    QEventLoop* outer = std::exchange(RunningWait, &loop);
    // A program that already ended has already emitted finished, so exec would otherwise wait for
    // nothing.
    const auto result =
        process.state() == QProcess::NotRunning ? TRunResult::Finished : TRunResult(loop.exec());
    // Restored before the kill, so a StopWaiting from here on reaches the outer wait.
    RunningWait = outer;
    if (result != TRunResult::Finished) {
        KillGroup(process);
        // Waits until the killed process has ended before QProcess is destroyed.
        process.waitForFinished();
    }
    return result;
}

void StopWaiting()
{
    if (RunningWait)
        RunningWait->exit(int(TRunResult::Stopped));
}

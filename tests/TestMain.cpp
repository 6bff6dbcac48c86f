// The main() of every test executable. Makes each run hermetic: fixed locale and time zone, offscreen
// platform, and settings and user folders inside a fresh temporary folder. Test folders that may use
// widgets are built with TOMEKEEP_TEST_GUI and get the program's application object; the others a
// QCoreApplication.
// A Qt warning printed during a test fails it, unless the test expects it (QtWarnings.h).

#include "QtWarnings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtGlobal>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <utility>
#include <vector>

#ifdef TOMEKEEP_TEST_GUI
#include "app/dGlobal.h"
// The program's own application object, which catches what the model throws during an event.
using TTestApplication = TApplication;
#else
#include <QCoreApplication>
using TTestApplication = QCoreApplication;
#endif

namespace {

// Warnings may come from worker threads (network, processes), hence the lock.
std::mutex ExpectedLock;
std::vector<TExpectQtWarning*> Expected;
// A warning outside any test (start-up, tear-down) fails the program instead.
std::atomic<bool> StrayWarning = false;
QtMessageHandler PreviousHandler = nullptr;

// True when an expectation in scope takes the message.
bool TakeExpected(const QString& message)
{
    const std::lock_guard lock(ExpectedLock);
    for (TExpectQtWarning* expectation : Expected)
        if (message.contains(expectation->Pattern)) {
            ++expectation->Seen;
            return true;
        }
    return false;
}

// The offscreen platform lacks some window-system features (raising, keyboard grabs, size hints) and
// says so whenever one is used; that is the test platform speaking, not the program.
bool IsPlatformNotice(const QString& message)
{
    return message.startsWith(QLatin1String("This plugin does not support "));
}

void FailOnWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (IsPlatformNotice(message))
        return;
    PreviousHandler(type, context, message);
    if (type == QtDebugMsg || type == QtInfoMsg || TakeExpected(message))
        return;
    if (::testing::UnitTest::GetInstance()->current_test_info())
        ADD_FAILURE() << "Qt printed: " << message.toStdString();
    else
        StrayWarning = true;
}

void SetIfUnset(const char* name, const QByteArray& value)
{
    if (qEnvironmentVariableIsEmpty(name))
        qputenv(name, value);
}

}  // namespace

TExpectQtWarning::TExpectQtWarning(QString pattern) : Pattern(std::move(pattern))
{
    const std::lock_guard lock(ExpectedLock);
    Expected.push_back(this);
}

TExpectQtWarning::~TExpectQtWarning()
{
    {
        const std::lock_guard lock(ExpectedLock);
        std::erase(Expected, this);
    }
    EXPECT_GT(Seen, 0) << "Qt printed no warning containing \"" << Pattern.toStdString() << '"';
}

int main(int argc, char* argv[])
{
    ::testing::InitGoogleTest(&argc, argv);

    // Tests pin the time zone and the character set; set before Qt or the C library reads them.
    qputenv("TZ", "UTC");
    ::tzset();
    qputenv("LC_ALL", "C.UTF-8");
    SetIfUnset("QT_QPA_PLATFORM", "offscreen");
#ifdef TOMEKEEP_TESTDATA_DIR
    SetIfUnset("TOMEKEEP_TESTDATA", TOMEKEEP_TESTDATA_DIR);
#endif

    // Everything the code under test writes for "the user" lands in this folder, removed at the end.
    QTemporaryDir home;
    if (!home.isValid()) {
        fprintf(stderr, "TestMain: cannot create a temporary folder: %s\n", qPrintable(home.errorString()));
        return 2;
    }
    const QString root = home.path();
    for (const char* sub : {"config", "data", "cache", "runtime"})
        QDir(root).mkpath(QLatin1String(sub));
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("TOMEKEEP_TEST_TMPDIR", QFile::encodeName(root));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));
    SetIfUnset("XDG_RUNTIME_DIR", QFile::encodeName(root + QStringLiteral("/runtime")));
    SetIfUnset("TOMEKEEP_SETTINGS", QFile::encodeName(root + QStringLiteral("/settings.reg")));

    PreviousHandler = qInstallMessageHandler(FailOnWarning);
    TTestApplication app(argc, argv);
    TTestApplication::setApplicationName(QStringLiteral("Tomekeep"));
    TTestApplication::setOrganizationName(QStringLiteral("Quorvane"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    const int status = RUN_ALL_TESTS();
    if (StrayWarning) {
        fprintf(stderr, "TestMain: Qt printed a warning outside any test (see above)\n");
        return 1;
    }
    return status;
}

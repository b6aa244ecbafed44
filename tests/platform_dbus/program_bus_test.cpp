// The program's interface on the session bus, for real: a private dbus-daemon, this process as
// the running copy, and the built program as the second invocation (`quillon --front`,
// `quillon --roll`).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <cstdlib>
#include <functional>
#include <memory>

#include "platform/dbus/program_bus.h"
#include "support/temp_dir.h"

namespace quillon::platform::dbus {
namespace {

// Handles events until `done` holds, for at most `ms`.
bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
    // Polls done, handling queued events in between, until it holds or ms milliseconds pass;
    // returns whether done held.
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        // The bus calls and the QProcess state changes arrive through this thread's event loop, so
        // without this done would never change.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The program is taken from QUILLON_BUILD_DIR, or the current folder when that is unset, as
// bin/quillon.
QString ProgramPath() {
    const char* build = std::getenv("QUILLON_BUILD_DIR");
    return QString::fromLocal8Bit(build != nullptr ? build : ".") + QStringLiteral("/bin/quillon");
}

// Asks the bus daemon whether any connection owns name.
bool NameHasOwner(const QString& name) {
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value();
}

class ProgramBusTest : public ::testing::Test {
protected:
    // Gives the second invocation this process's bus address, which main pointed at the private
    // daemon, and the offscreen platform so it needs no display.
    static QProcessEnvironment Environment() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }
};

TEST_F(ProgramBusTest, FrontAndRollReachTheActionsOfTheRunningCopy) {
    // This process publishes the service and so plays the running copy.
    ProgramBus bus;
    ASSERT_TRUE(bus.Publish());
    int fronts = 0;
    int rolls = 0;
    // The first callback counts --front, the second --roll.
    bus.SetActions([&] { ++fronts; }, [&] { ++rolls; });

    // Each action runs once per call, after its caller has its answer.
    QProcess second;
    second.setProcessEnvironment(Environment());
    second.start(ProgramPath(), {QStringLiteral("--roll")});
    // The child's exit is awaited first and the roll count on its own afterwards, since the action
    // may run only after the caller has its answer.
    ASSERT_TRUE(WaitFor([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    ASSERT_TRUE(WaitFor([&] { return rolls == 1; }));
    EXPECT_EQ(fronts, 0);

    second.start(ProgramPath(), {QStringLiteral("--front")});
    ASSERT_TRUE(WaitFor([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(WaitFor([&] { return fronts == 1; }));
    EXPECT_EQ(rolls, 1);
}

// No actions are set here, so the copy answers but reports "not open yet", and the second
// invocation still exits 0.
TEST_F(ProgramBusTest, ACopyWithoutItsMainWindowAnswersButDoesNothing) {
    ProgramBus bus;
    ASSERT_TRUE(bus.Publish());
    QProcess second;
    second.setProcessEnvironment(Environment());
    second.start(ProgramPath(), {QStringLiteral("--roll")});
    ASSERT_TRUE(WaitFor([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().contains("not open yet"));
}

TEST_F(ProgramBusTest, RollWithoutARunningCopySaysSoAndFails) {
    // Nothing in this test publishes, so the service name must be free before the run.
    ASSERT_FALSE(NameHasOwner(QString::fromLatin1(kProgramService)));
    QProcess second;
    second.setProcessEnvironment(Environment());
    second.start(ProgramPath(), {QStringLiteral("--roll")});
    ASSERT_TRUE(WaitFor([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains("Quillon is not running"));
}

TEST_F(ProgramBusTest, FrontWithoutARunningCopyStartsTheProgram) {
    ASSERT_FALSE(NameHasOwner(QString::fromLatin1(kProgramService)));
    quillon::testing::TempDir home;
    QProcessEnvironment environment = Environment();
    // Config and data folders point into a temporary folder, so the started program reads and
    // writes nothing outside it.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       QString::fromStdString(home.path().string()));
    environment.insert(QStringLiteral("XDG_DATA_HOME"),
                       QString::fromStdString(home.path().string()));
    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(ProgramPath(), {QStringLiteral("--front")});
    // Started, it holds the name (its connect window waits for the user).
    ASSERT_TRUE(WaitFor([] { return NameHasOwner(QString::fromLatin1(kProgramService)); }))
        << first.readAllStandardError().toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);

    // A copy that runs holds the name: another one does not take it over.
    ProgramBus later;
    // The started program already owns the name, so Publish here fails.
    EXPECT_FALSE(later.Publish());
    first.kill();
    first.waitForFinished();
    // Waits until the bus releases the name after the kill, so later tests start with it free.
    ASSERT_TRUE(WaitFor([] { return !NameHasOwner(QString::fromLatin1(kProgramService)); }));
}

}  // namespace
}  // namespace quillon::platform::dbus

// The test's own session bus: a dbus-daemon of its own, ended with the test.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Without dbus-daemon the tests are skipped and the run reports success.
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
        std::puts("[  SKIPPED ] dbus-daemon is not installed");
        return 0;
    }
    QProcess daemon;
    // --print-address=1 writes the new bus address to standard output, read below; --nofork keeps
    // the daemon this child process, so terminate ends it.
    daemon.start(
        QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"),
         QStringLiteral("--print-address=1"), QStringLiteral("--address=unix:tmpdir=/tmp")});
    if (!daemon.waitForReadyRead(10000)) {
        std::fputs("dbus-daemon did not start\n", stderr);
        return 1;
    }
    // The address is one line; trimmed drops the line break.
    const QByteArray address = daemon.readLine().trimmed();
    // Set before QCoreApplication and any bus connection, so this process and every child it
    // starts use the private daemon.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    int status = 0;
    {
        // The application exists only while the tests run and is gone before the daemon is
        // stopped.
        QCoreApplication app(argc, argv);
        status = RUN_ALL_TESTS();
    }
    daemon.terminate();
    daemon.waitForFinished();
    return status;
}

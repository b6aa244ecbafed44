// The program as a process on a real X server: logged on through its connect window with the
// keyboard, then ended by the session's end (SIGTERM), which saves its layout and ends it at once.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <fstream>
#include <sstream>
#include <string>

#include "support/catalog_server_process.h"
#include "support/temp_dir.h"
#include "support/x11_test_support.h"

namespace quillon::browser {
namespace {

using testing::RunTool;
using testing::WaitUntil;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Program, ASigtermSavesTheLayoutAndEndsAtOnce) {
    std::string error;
    auto server = testing::CatalogServerProcess::Start(
        {"--database", "Orders", "--script",
         testing::CatalogServerProcess::SamplePath("orders.sql").string()},
        error);
    ASSERT_TRUE(server) << error;
    testing::TempDir config;
    std::filesystem::create_directories(config.path() / "Brackwell");
    {
        std::ofstream settings(config.path() / "Brackwell/Quillon.conf");
        settings << "LOGON:SERVER=" << server->ServerValue()
                 << "\nLOGON:DATABASE=Orders\nLOGON:USERNAME=demo\n";
    }

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(config.path()));
    program.setProcessEnvironment(environment);
    program.start(QString::fromStdString(
                      (testing::CatalogServerProcess::BuildDir() / "bin/quillon").string()),
                  {});
    ASSERT_TRUE(program.waitForStarted());
    const auto windowNamed = [](const char* name) {
        return [name] { return RunTool(QStringLiteral("xdotool"), {"search", "--name", name}); };
    };
    // The connect window opens with the focus on the password: type it and press Enter.
    ASSERT_TRUE(WaitUntil(windowNamed("Connect to MS SQL Server")));
    ASSERT_TRUE(RunTool(QStringLiteral("xdotool"),
                        {"search", "--sync", "--name", "Connect to MS SQL Server", "windowactivate",
                         "--sync", "type", "demo"}));
    ASSERT_TRUE(RunTool(QStringLiteral("xdotool"), {"key", "Return"}));
    ASSERT_TRUE(WaitUntil(windowNamed("Quillon 1.7")));
    // The window exists before it is open; it writes the designed column layout once it is.
    const auto settingsFile = config.path() / "Brackwell/Quillon.conf";
    ASSERT_TRUE(
        WaitUntil([&] { return ReadFile(settingsFile).find("LTC_ORIG=") != std::string::npos; }));
    const std::string before = ReadFile(settingsFile);
    EXPECT_EQ(before.find("MAIN:XPOS"), std::string::npos);

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(15000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const std::string after = ReadFile(config.path() / "Brackwell/Quillon.conf");
    for (const char* saved : {"MAIN:XPOS=", "MAIN:HEIGHT=", "LTC_CURRENT=", "SPLIT_YPOS="}) {
        EXPECT_NE(after.find(saved), std::string::npos) << saved << " in\n" << after;
    }
}

}  // namespace
}  // namespace quillon::browser

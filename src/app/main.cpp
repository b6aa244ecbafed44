#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/startup.h"
#include "browser/main_window.h"
#include "platform/dbus/program_bus.h"
#include "platform/desktop/desktop_session.h"
#include "platform/odbc/odbc_client.h"
#include "platform/store/data_folder.h"
#include "platform/store/settings_file_store.h"
#include "platform/window/choosers.h"
#include "platform/window/help.h"
#include "platform/window/qt_message_box.h"
#include "quillon/version.h"
#include "settings/settings_records.h"

namespace {

using quillon::app::RunningCopyRequest;
using quillon::platform::dbus::AskResult;

// --front and --roll: asks the running copy. The exit status, or -1 when this copy is to start
// (--front with no copy running: what the user wanted is Quillon in front of them).
int AskRunningCopy(RunningCopyRequest request, int argc, char** argv) {
    const QCoreApplication bus(argc, argv);
    const AskResult result = quillon::platform::dbus::AskRunningCopy(
        request == RunningCopyRequest::Front ? quillon::platform::dbus::ProgramAction::Front
                                             : quillon::platform::dbus::ProgramAction::Roll);
    switch (result) {
        case AskResult::Done:
            return 0;
        case AskResult::NotReady:
            std::fputs("quillon: Quillon is running, but its main window is not open yet\n",
                       stderr);
            return 0;
        case AskResult::NotRunning:
        case AskResult::NoBus:
            if (request == RunningCopyRequest::Front) {
                return -1;
            }
            std::fputs(result == AskResult::NoBus
                           ? "quillon: no D-Bus session bus to reach a running Quillon on\n"
                           : "quillon: Quillon is not running\n",
                       stderr);
            return 1;
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const quillon::app::CommandLine commandLine = quillon::app::ParseCommandLine(arguments);
    if (commandLine.showHelp) {
        std::fputs(quillon::app::HelpText("quillon").c_str(), stdout);
        return 0;
    }
    if (commandLine.showVersion) {
        std::printf("quillon %s\n", quillon::kVersion);
        return 0;
    }

    if (commandLine.request != quillon::app::RunningCopyRequest::None) {
        const int status = AskRunningCopy(commandLine.request, argc, argv);
        if (status >= 0) {
            return status;
        }
        // --front without a running copy: this copy starts as if called without it.
    }

    // The window engine and the error reporter come first.
    QApplication application(argc, argv);
    quillon::platform::window::QtMessageBox errorReporter;
    // Published before the desktop session: a desktop shortcut may already run --front.
    quillon::platform::dbus::ProgramBus programBus;
    programBus.Publish();
    const auto desktop = quillon::platform::desktop::DesktopSession::Create(errorReporter);

    const quillon::app::StartupEnvironment environment{
        QCoreApplication::applicationDirPath().toStdString(),
        quillon::platform::store::SettingsFileStore::DefaultConfigRoot(),
        [&desktop] { return desktop->Services().ForegroundWindow(); },
        quillon::platform::store::UserDataFolder(),
    };
    const auto program = quillon::app::StartProgram(commandLine, environment, errorReporter);

    // Every connection is encrypted; the settings file may ask for the certificate to be checked.
    const bool verifyCertificate =
        program->settings.ReadValue(quillon::settings::kValueVerifyServerCertificate,
                                    program->globals.GLO_REGISTRYKEY) == "1";
    quillon::platform::odbc::OdbcClient client(quillon::platform::odbc::ConfiguredOdbcDriver(),
                                               {verifyCertificate});
    quillon::platform::window::HelpFile help(
        quillon::platform::window::FindHelpFile(environment.programFolder));
    quillon::platform::window::QtChoosers choosers;
    quillon::dialogs::DialogServices dialogServices{program->ini, help,
                                                    program->globals.negativePositionsAllowed};
    quillon::browser::MainWindowServices services{program->settings,
                                                  program->globals,
                                                  program->dataFiles,
                                                  *desktop,
                                                  client,
                                                  errorReporter,
                                                  help,
                                                  choosers,
                                                  dialogServices};
    const int status =
        quillon::browser::RunMainWindow(services, [&programBus](quillon::browser::MainWindow& w) {
            programBus.SetActions([&w] { w.ToggleFront(); }, [&w] { w.ToggleRoll(); });
        });
    programBus.SetActions({}, {});

    // Shutdown releases the INI file, the data-file managers and the error reporter, in the
    // reverse order of start-up, as `program` and `errorReporter` go out of scope.
    return status;
}

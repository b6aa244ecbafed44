#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/startup.h"
#include "browser/main_window.h"
#include "platform/desktop/desktop_session.h"
#include "platform/odbc/odbc_client.h"
#include "platform/store/data_folder.h"
#include "platform/store/settings_file_store.h"
#include "platform/window/choosers.h"
#include "platform/window/help.h"
#include "platform/window/qt_message_box.h"
#include "quillon/version.h"
#include "settings/settings_records.h"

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

    // The window engine and the error reporter come first.
    QApplication application(argc, argv);
    quillon::platform::window::QtMessageBox errorReporter;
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
    const int status = quillon::browser::RunMainWindow(services);

    // Shutdown releases the INI file, the data-file managers and the error reporter, in the
    // reverse order of start-up, as `program` and `errorReporter` go out of scope.
    return status;
}

// The Windows program: the same start-up as the Linux one, over the Win32 window layer and the
// Win32 desktop services, with the settings in the registry under the current user.

#include "platform/win32/win32_api.h"

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/startup.h"
#include "browser/main_window_logic.h"
#include "platform/desktop/desktop_session.h"
#include "platform/odbc/odbc_client.h"
#include "platform/store/data_folder.h"
#include "platform/win32/html_help.h"
#include "platform/win32/registry_settings_store.h"
#include "platform/win32/win32_choosers.h"
#include "platform/win32/win32_main_window.h"
#include "platform/win32/win32_message_box.h"
#include "platform/win32/win32_process.h"
#include "quillon/version.h"
#include "settings/settings_records.h"

namespace win32 = quillon::platform::win32;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const quillon::app::CommandLine commandLine =
        quillon::app::ParseCommandLine(win32::CommandLineArguments());
    if (commandLine.showHelp) {
        win32::PrintForStarter("Quillon", quillon::app::HelpText("quillon"));
        return 0;
    }
    if (commandLine.showVersion) {
        win32::PrintForStarter("Quillon", std::string("quillon ") + quillon::kVersion + "\n");
        return 0;
    }

    // The window engine needs no object of ours; the error reporter comes first.
    win32::Win32MessageBox errorReporter(nullptr, MB_ICONERROR);
    const auto desktop = quillon::platform::desktop::DesktopSession::Create(errorReporter);

    quillon::app::StartupEnvironment environment{
        win32::ProgramFolder(),
        {},  // no settings file: the registry holds the settings
        [&desktop] { return desktop->Services().ForegroundWindow(); },
        quillon::platform::store::UserDataFolder(),
    };
    environment.settingsStore = [] { return std::make_unique<win32::RegistrySettingsStore>(); };
    const auto program = quillon::app::StartProgram(commandLine, environment, errorReporter);

    // Every connection is encrypted; the settings may ask for the certificate to be checked.
    const bool verifyCertificate =
        program->settings.ReadValue(quillon::settings::kValueVerifyServerCertificate,
                                    program->globals.GLO_REGISTRYKEY) == "1";
    quillon::platform::odbc::OdbcClient client(quillon::platform::odbc::ConfiguredOdbcDriver(),
                                               {verifyCertificate});
    win32::HtmlHelp help(win32::HelpFileBesideProgram());
    win32::Win32Choosers choosers;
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
    const int status = win32::RunWin32MainWindow(services);

    // Shutdown releases the INI file, the data-file managers and the error reporter, in the
    // reverse order of start-up, as `program` and `errorReporter` go out of scope.
    return status;
}

#include <QApplication>
#include <QLabel>
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/startup.h"
#include "db/logon_window.h"
#include "dialogs/logon_dialog.h"
#include "platform/desktop/desktop_session.h"
#include "platform/odbc/odbc_client.h"
#include "platform/window/help.h"
#include "platform/window/qt_message_box.h"
#include "quillon/version.h"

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
    };
    const auto program = quillon::app::StartProgram(commandLine, environment, errorReporter);

    // The main window loads the preferences, then asks for the logon; without a proved logon
    // the program ends before any other window opens.
    auto& globals = program->globals;
    globals.GLO_PREFER =
        quillon::settings::LoadPreferences(program->settings, globals.GLO_REGISTRYKEY);
    quillon::platform::odbc::OdbcClient client;
    quillon::platform::window::HelpFile help(environment.programFolder /
                                             quillon::platform::window::kHelpFileName);
    quillon::dialogs::DialogServices dialogServices{program->ini, help,
                                                    globals.negativePositionsAllowed};
    quillon::db::LogonWindowLogic logon(program->settings, globals.GLO_REGISTRYKEY,
                                        globals.GLO_CONNECTIONSTRING,
                                        program->dataFiles.DBConnections, errorReporter, client);
    if (quillon::dialogs::LogonWindow(logon, program->dataFiles.DBConnections, dialogServices,
                                      globals.GLO_PREFER.FONTNAME) == 0) {
        return 0;
    }

    // Until the main window exists, a plain window stands in for it.
    QLabel placeholder(QStringLiteral("Quillon %1").arg(QString::fromLatin1(quillon::kVersion)));
    placeholder.setWindowTitle(QStringLiteral("Quillon"));
    placeholder.setMinimumSize(240, 120);
    placeholder.setAlignment(Qt::AlignCenter);
    placeholder.show();
    const int status = QApplication::exec();

    // Shutdown releases the INI file, the data-file managers and the error reporter, in the
    // reverse order of start-up, as `program` and `errorReporter` go out of scope.
    return status;
}

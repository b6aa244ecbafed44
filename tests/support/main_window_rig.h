#pragma once

// The program around a main window, for tests and benchmarks: data files and settings in a
// temporary folder, the globals pointing at a catalog-server, the real ODBC client, and fakes of
// the help and the choosers. The desktop session is the caller's.

#include <string>

#include "browser/main_window.h"
#include "db/connection_string.h"
#include "platform/odbc/odbc_client.h"
#include "platform/store/ini_file.h"
#include "platform/store/settings_file_store.h"
#include "settings/data_files.h"
#include "settings/globals.h"
#include "support/fake_choosers.h"
#include "support/fake_help.h"
#include "support/recording_message_box.h"
#include "support/temp_dir.h"

namespace quillon::testing {

struct MainWindowRig {
    // Logs on as demo/demo to database Orders of the server at `serverValue` ("host,port"); the
    // last logon in the settings names the same.
    MainWindowRig(platform::desktop::DesktopSession& session, const std::string& serverValue)
        : services{settings, globals, files, session, client, messages, help, choosers, dialogs} {
        globals.GLO_REGISTRYKEY = settings::kRegistryKey;
        globals.GLO_PREFER = settings::LoadPreferences(settings, globals.GLO_REGISTRYKEY);
        globals.GLO_CONNECTIONSTRING =
            db::BuildConnectionString(serverValue, "Orders", "demo", "demo", false);
        settings::LogonRecord logon{serverValue, "Orders", "demo", 0, 0};
        settings.WriteGroup(logon, globals.GLO_REGISTRYKEY);
    }

    TempDir dir;
    RecordingMessageBox messages;
    settings::DataFiles files{dir.path(), std::string(settings::kFileOwnerPassword), messages};
    platform::store::SettingsFileStore store{dir.path() / "config"};
    settings::RegistrySettings settings{store};
    settings::Globals globals;
    platform::odbc::OdbcClient client;
    FakeHelp help;
    FakeChoosers choosers;
    platform::store::IniFile ini{dir.path() / "quillon.INI"};
    dialogs::DialogServices dialogs{ini, help, false};
    browser::MainWindowServices services;
};

}  // namespace quillon::testing

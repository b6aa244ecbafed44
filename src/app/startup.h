#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "app/command_line.h"
#include "platform/core/message_box.h"
#include "platform/store/ini_file.h"
#include "platform/store/settings_store.h"
#include "settings/data_files.h"
#include "settings/globals.h"
#include "settings/registry_settings.h"

namespace quillon::app {

// Everything the program's windows share, alive from start-up to shutdown. Members are declared
// in start-up order, so they are released in the reverse order.
struct Program {
    settings::Globals globals;
    MessageBox& errorReporter;
    std::filesystem::path dataFolder;  // where the INI file and the data files live
    platform::store::IniFile ini;      // ".\quillon.INI", resolved in the current folder
    settings::DataFiles dataFiles;     // no file opened yet
    std::unique_ptr<platform::store::SettingsStore> settingsStore;
    settings::RegistrySettings settings;

    Program(MessageBox& reporter, std::unique_ptr<platform::store::SettingsStore> store);
};

// What start-up needs of the desktop; the real ones in the program, fakes in tests.
struct StartupEnvironment {
    std::filesystem::path programFolder;  // where the program file lives
    std::filesystem::path configRoot;     // the per-user settings folder of the settings file
    std::function<WindowId()> foregroundWindow;
    std::filesystem::path userDataFolder =
        {};  // for the files when the program's folder is read-only
    // The per-user settings store where the system has one of its own (the registry on
    // Windows); when not given, the settings file under configRoot.
    std::function<std::unique_ptr<platform::store::SettingsStore>()> settingsStore = {};
};

// Start-up steps 2 to 7: INI file, data-file managers, the data folder as the current folder (a
// failure is ignored), the globals. The data folder is the program's folder when it is writable
// (a portable copy), otherwise the user's data folder; it is decided once, here. The window engine
// and the error reporter (step 1) exist before; running the main window and shutdown are the
// caller's.
std::unique_ptr<Program> StartProgram(const CommandLine& commandLine,
                                      const StartupEnvironment& environment,
                                      MessageBox& errorReporter);

}  // namespace quillon::app

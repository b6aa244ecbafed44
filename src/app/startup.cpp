#include "app/startup.h"

#include <system_error>

#include "platform/store/data_folder.h"
#include "platform/store/settings_file_store.h"

namespace quillon::app {

Program::Program(MessageBox& reporter, std::unique_ptr<platform::store::SettingsStore> store)
    : errorReporter(reporter),
      ini("quillon.INI"),
      dataFiles(".", std::string(settings::kFileOwnerPassword), reporter),
      settingsStore(std::move(store)),
      settings(*settingsStore) {}

std::unique_ptr<Program> StartProgram(const CommandLine& commandLine,
                                      const StartupEnvironment& environment,
                                      MessageBox& errorReporter) {
    auto program = std::make_unique<Program>(
        errorReporter,
        environment.settingsStore
            ? environment.settingsStore()
            : std::make_unique<platform::store::SettingsFileStore>(environment.configRoot));

    // The INI file and the data files resolve in the data folder from here on, whatever folder
    // the program was started from. If the folder cannot be entered, the old one stays.
    program->dataFolder =
        platform::store::ChooseDataFolder(environment.programFolder, environment.userDataFolder);
    std::error_code ignored;
    std::filesystem::current_path(program->dataFolder, ignored);

    settings::Globals& globals = program->globals;
    globals.GLO_REGISTRYKEY = settings::kRegistryKey;
    globals.GLO_PREVIOUSWINDOW =
        environment.foregroundWindow ? environment.foregroundWindow() : WindowId{0};
    globals.GLO_FILEOWNER = settings::kFileOwnerPassword;
    globals.negativePositionsAllowed = commandLine.negativePositionsAllowed;
    return program;
}

}  // namespace quillon::app

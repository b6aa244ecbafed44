/*
 * Checks StartProgram against a StartupEnvironment made of temporary folders: the program's
 * folder, a config folder, an optional lookup of the running copy's window, a user-data folder and
 * an optional settings store. The tests follow where the INI, the two data files and the settings
 * end up, which globals are set and which folder becomes current. The fixture first moves the
 * process into an unrelated folder, so a file written relative to the current folder shows up in
 * the wrong place. The RecordingMessageBox collects anything StartProgram reports; tests where
 * falling back works expect it to stay empty.
 */
#include "app/startup.h"
#include "support/recording_message_box.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/core/message_box.h"
#include "platform/store/settings_file_store.h"
#include "settings/window_position.h"
#include "support/temp_dir.h"

namespace quillon::app {
namespace {

using testing::TempDir;

class StartupTest : public ::testing::Test {
protected:
    // The current folder belongs to the whole process; it is set before each test body runs, once
    // all three TempDirs exist.
    StartupTest() { std::filesystem::current_path(elsewhere_.path()); }

    TempDir programFolder_;
    TempDir elsewhere_;
    TempDir config_;
    quillon::testing::RecordingMessageBox reporter_;
};

TEST_F(StartupTest, SetsTheGlobalsAndUsesTheProgramsFolderWhateverTheStartingFolder) {
    TempDir userData;
    // The lambda stands for the lookup of the window of a copy already running; its result must
    // reach GLO_PREVIOUSWINDOW unchanged.
    const StartupEnvironment environment{programFolder_.path(), config_.path(),
                                         [] { return WindowId{0x2a00007}; }, userData.path()};
    const auto program = StartProgram(ParseCommandLine({"/negxy"}), environment, reporter_);

    const settings::Globals& globals = program->globals;
    EXPECT_EQ(globals.GLO_REGISTRYKEY, "SOFTWARE\\Brackwell\\Quillon");
    EXPECT_EQ(globals.GLO_PREVIOUSWINDOW, 0x2a00007u);
    // The owner text is 15 characters, each printable ASCII and none a space or control character.
    EXPECT_EQ(globals.GLO_FILEOWNER.size(), 15u);
    EXPECT_TRUE(std::all_of(globals.GLO_FILEOWNER.begin(), globals.GLO_FILEOWNER.end(),
                            [](char c) { return c > ' ' && c < 127; }));
    EXPECT_TRUE(globals.negativePositionsAllowed);
    // Compared with the defaulted operator== of PreferRecord; the defaults of LoadPreferences are
    // not applied at start.
    EXPECT_EQ(globals.GLO_PREFER, settings::PreferRecord{})
        << "blank until the main window loads it";

    // Writing one INI value and opening both data files makes the three files exist, so the loop
    // can look for them on disk.
    ASSERT_TRUE(program->ini.Write("LogonWindow", "Maximize", "No"));
    ASSERT_TRUE(program->dataFiles.TablesAliases.Open());
    ASSERT_TRUE(program->dataFiles.DBConnections.Open());
    EXPECT_EQ(program->dataFolder, programFolder_.path()) << "a writable folder: a portable copy";
    for (const char* name : {"quillon.INI", "tAliases.db", "conns.db"}) {
        EXPECT_TRUE(std::filesystem::exists(programFolder_ / name)) << name;
        EXPECT_FALSE(std::filesystem::exists(userData / name)) << name;
        EXPECT_FALSE(std::filesystem::exists(elsewhere_ / name)) << name;
    }
    // The settings go to a .conf file under the config folder, named after the registry key path.
    program->settings.WriteValue("SPLIT_YPOS", globals.GLO_REGISTRYKEY, "5");
    EXPECT_TRUE(std::filesystem::exists(config_ / "Brackwell/Quillon.conf"));
}

TEST_F(StartupTest, AStoreOfTheSystemsOwnTakesTheSettingsInsteadOfTheSettingsFile) {
    // The Windows program gives the registry here; any store shows where the settings go.
    TempDir systemStore;
    // No previous-window lookup; settingsStore replaces the default file store under config_.
    StartupEnvironment environment{programFolder_.path(), config_.path(), nullptr};
    environment.settingsStore = [&systemStore] {
        return std::make_unique<platform::store::SettingsFileStore>(systemStore.path());
    };
    const auto program = StartProgram(ParseCommandLine({}), environment, reporter_);
    // WriteValue returns false on success, so ASSERT_FALSE checks that the write worked before the
    // files are looked for.
    ASSERT_FALSE(program->settings.WriteValue("SPLIT_YPOS", program->globals.GLO_REGISTRYKEY, "5"))
        << "true on failure";
    EXPECT_TRUE(std::filesystem::exists(systemStore / "Brackwell/Quillon.conf"));
    EXPECT_FALSE(std::filesystem::exists(config_ / "Brackwell"));
}

TEST_F(StartupTest, WithoutAUsableProgramFolderTheFilesGoToTheUsersDataFolder) {
    TempDir userData;
    // A plain file where the program folder should be, to test a path that exists but is not a
    // folder.
    const std::filesystem::path notAFolder = programFolder_ / "quillon";
    testing::WriteFile(notAFolder, "");
    // Both a missing folder and a file in its place must fall back to the user-data folder.
    for (const std::filesystem::path& programFolder : {programFolder_ / "missing", notAFolder}) {
        SCOPED_TRACE(programFolder.string());
        // Reset each round, because the previous round's StartProgram entered the user-data
        // folder.
        std::filesystem::current_path(elsewhere_.path());
        const StartupEnvironment environment{programFolder, config_.path(), nullptr,
                                             userData / "Brackwell/Quillon"};
        const auto program = StartProgram(ParseCommandLine({}), environment, reporter_);
        EXPECT_EQ(program->dataFolder, userData / "Brackwell/Quillon");
        EXPECT_EQ(std::filesystem::current_path(), userData / "Brackwell/Quillon")
            << "the folder is created when missing";
        ASSERT_TRUE(program->dataFiles.TablesAliases.Open());
        EXPECT_TRUE(std::filesystem::exists(userData / "Brackwell/Quillon/tAliases.db"));
        EXPECT_FALSE(program->globals.negativePositionsAllowed);
    }
    EXPECT_TRUE(reporter_.messages.empty());
}

TEST_F(StartupTest, AFolderThatCannotBeEnteredLeavesTheStartingFolder) {
    // A user-data folder under /proc cannot be created, and the program folder does not exist, so
    // no folder is usable. The current folder must stay where it was, with nothing reported.
    const StartupEnvironment environment{programFolder_ / "missing", config_.path(), nullptr,
                                         "/proc/quillon-cannot-be-made"};
    const auto program = StartProgram(ParseCommandLine({}), environment, reporter_);
    EXPECT_EQ(std::filesystem::current_path(), elsewhere_.path());
    EXPECT_TRUE(reporter_.messages.empty());
}

}  // namespace
}  // namespace quillon::app

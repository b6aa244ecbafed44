// Opens every dialog with sample data and saves a picture of each, as it stands on the screen
// with the window manager's frame, for looking at them:
//   scripts/with-x11.sh build/bin/dialog_screenshots build/screenshots

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "db/logon_window.h"
#include "dialogs/alias_dialog.h"
#include "dialogs/logon_dialog.h"
#include "dialogs/preferences_dialog.h"
#include "dialogs/saved_connections_dialog.h"
#include "platform/odbc/odbc_client.h"
#include "platform/store/settings_file_store.h"
#include "platform/window/qt_message_box.h"
#include "settings/data_files.h"
#include "settings/globals.h"
#include "support/fake_choosers.h"
#include "support/fake_help.h"
#include "support/modal.h"
#include "support/temp_dir.h"

namespace {

using namespace quillon;

// Saves the screen around the next modal window once it is drawn, then closes the window.
void ShootNext(const std::filesystem::path& file) {
    // The callback runs once the next modal window is up; the 300 ms wait gives the window manager
    // time to draw its frame before the grab.
    testing::WhenModal([file](QWidget* window) {
        QTest::qWait(300);
        // frameGeometry includes the window manager's frame; widening it by 4 pixels on each side
        // keeps the frame's edge inside the picture.
        const QRect frame = window->frameGeometry().adjusted(-4, -4, 4, 4);
        const QPixmap shot =
            window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        const bool saved = shot.save(QString::fromStdString(file.string()));
        std::printf("%s %s\n", saved ? "saved" : "could not save", file.c_str());
        // Closing the window ends its modal loop, which lets the dialog call in main return and
        // the next ShootNext take over.
        window->close();
    });
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The first argument names the output folder; without one, a folder named screenshots in the
    // working directory is used.
    const std::filesystem::path out = argc > 1 ? argv[1] : "screenshots";
    std::filesystem::create_directories(out);

    // Data files, settings and the INI file are all created under this temporary folder.
    testing::TempDir dir;
    platform::window::QtMessageBox messages;
    settings::DataFiles files(dir.path(), std::string(settings::kFileOwnerPassword), messages);
    platform::store::SettingsFileStore store(dir.path() / "config");
    settings::RegistrySettings settings(store);
    const std::string keyPath(settings::kRegistryKey);
    platform::store::IniFile ini(dir.path() / "quillon.INI");
    testing::FakeHelp help;
    dialogs::DialogServices services{ini, help, false};
    testing::FakeChoosers choosers;
    platform::odbc::OdbcClient client;

    // Three saved connections, one with a blank user, so the saved-connections picture shows rows.
    files.DBConnections.Open();
    for (const auto& [server, database, user] :
         {std::tuple{"SRV1", "Sales", "sa"}, std::tuple{"SRV1", "Archive", ""},
          std::tuple{"reports.example.local", "Warehouse", "reader"}}) {
        files.DBConnections.ClearRecord();
        files.DBConnections.buffer.SERVER = server;
        files.DBConnections.buffer.DATABASE = database;
        files.DBConnections.buffer.USERNAME = user;
        files.DBConnections.Insert(platform::store::Report::No);
    }
    files.DBConnections.Close();
    // The stored logon and hot keys fill the connect and preferences windows with sample values.
    settings::LogonRecord logon{"SRV1", "Sales", "sa", 0, 1};
    settings.WriteGroup(logon, keyPath);
    HotKeyRecord hotKey = DefaultHotKey();
    settings.WriteGroup(hotKey, settings::HotKeyFields(), keyPath);
    HotKeyRecord roll = DefaultRollHotKey();
    settings.WriteGroup(roll, settings::RollFields(), keyPath);

    std::string connectionString;
    db::LogonWindowLogic logonLogic(settings, keyPath, connectionString, files.DBConnections,
                                    messages, client);
    // Each ShootNext is armed before its dialog call because that call blocks until the window is
    // closed.
    ShootNext(out / "connect.png");
    dialogs::LogonWindow(logonLogic, files.DBConnections, services, "MS Sans Serif");
    ShootNext(out / "saved-connections.png");
    dialogs::SavedConnectionsWindow(files.DBConnections, services, "MS Sans Serif");
    ShootNext(out / "table-alias.png");
    dialogs::AliasWindow(files.TablesAliases, {1, "Customers", "dbo", "Orders"}, services,
                         "MS Sans Serif");
    ShootNext(out / "preferences.png");
    dialogs::PreferencesWindow(settings, keyPath, choosers, services);
    // Returns 0 even when a picture could not be saved; the printed lines tell which were saved.
    return 0;
}

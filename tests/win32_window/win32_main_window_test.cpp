// The Win32 main window under Wine: the connect window at the start, then the main window on
// the logic it shares with the Qt build, its lists filled from catalog-server through the ODBC
// driver. The test drives the windows from a timer of its own thread, waiting for each state.

#include <gtest/gtest.h>

#include "platform/win32/win32_api.h"

#include <functional>
#include <string>
#include <vector>

#include "browser/main_controls.h"
#include "dialogs/dialog_tables.h"
#include "platform/odbc/odbc_client.h"
#include "platform/store/settings_file_store.h"
#include "platform/win32/dialog_template.h"
#include "platform/win32/win32_main_window.h"
#include "platform/win32/win32_text.h"
#include "settings/data_files.h"
#include "settings/globals.h"
#include "support/catalog_server_process.h"
#include "support/fake_choosers.h"
#include "support/recording_message_box.h"
#include "support/temp_dir.h"
#include "win32_window/win32_steps.h"

namespace quillon::platform::win32 {
namespace {

using testing::CatalogServerProcess;
using testing::ControlOf;
using testing::ListTexts;
using testing::Steps;

// Help that only counts how often its contents were asked for; it is given to both the dialog
// services and the main window services.
class CountingHelp final : public Help {
public:
    void ShowContents(WindowHandle) override { ++shown; }
    int shown = 0;
};

TEST(Win32MainWindowTest, LogsOnShowsTheCatalogAndTheSelectedTablesFields) {
    std::string error;
    // The shared catalog-server process serving the Orders database; a null return leaves the
    // reason in `error`, which the assertion prints.
    CatalogServerProcess* server = CatalogServerProcess::SharedOrders({}, error);
    ASSERT_NE(server, nullptr) << error;

    testing::TempDir dir;
    testing::RecordingMessageBox messages;
    // The data files, settings store and INI file all live under `dir`, so the run reads and
    // writes only inside that temporary folder.
    settings::DataFiles files(dir.path(), std::string(settings::kFileOwnerPassword), messages);
    store::SettingsFileStore store(dir.path() / "config");
    settings::RegistrySettings registry(store);
    settings::Globals globals;
    globals.GLO_REGISTRYKEY = std::string(settings::kRegistryKey);
    store::IniFile ini(dir.path() / "quillon.INI");
    CountingHelp help;
    testing::FakeChoosers choosers;
    dialogs::DialogServices dialogServices{ini, help, false};
    const auto desktop = desktop::DesktopSession::Create(messages);
    odbc::OdbcClient client;
    browser::MainWindowServices services{registry, globals, files,    *desktop,      client,
                                         messages, help,    choosers, dialogServices};

    // This logon logic serves only to build the same control table the connect window uses, so
    // ControlOf can turn a label's index in the table into its dialog control ID.
    std::string connectionString;
    db::LogonWindowLogic tableLogic(registry, globals.GLO_REGISTRYKEY, connectionString,
                                    files.DBConnections, messages, client);
    const std::vector<Control> logonTable = dialogs::LogonControls(tableLogic);
    browser::MainWindowVariables variables;
    const std::vector<Control> mainTable = browser::MainControls(variables);

    // Filled by the steps and checked after RunWin32MainWindow has returned.
    std::vector<std::string> objects;
    std::vector<std::string> fields;
    HWND main = nullptr;
    RECT before{};
    RECT rolled{};
    RECT after{};
    // Each step is tried again on every 50 ms tick of the thread timer until it returns true, and
    // only then does the next one start. The timer is dispatched by the message loop that
    // RunWin32MainWindow runs below, so Steps must exist before that call.
    Steps steps(
        {
            [&] {
                HWND connect = FindWindowW(nullptr, L"Connect to MS SQL Server");
                // Returning false keeps this step current; it is tried again on the next tick
                // until the connect window has appeared.
                if (connect == nullptr || !IsWindowVisible(connect)) {
                    return false;
                }
                const auto type = [&](std::string_view label, const std::string& text) {
                    SetWindowTextW(ControlOf(connect, logonTable, label),
                                   WideFromUtf8(text).c_str());
                };
                type("?LOGON:SERVER", server->ServerValue());
                type("?LOGON:DATABASE", "Orders");
                type("?LOGON:USERNAME", "demo");
                type("?LOGON:PASSWORD", "demo");
                // Posted rather than sent, so this step returns at once instead of waiting inside
                // the window's handling of the click.
                PostMessageW(ControlOf(connect, logonTable, "?BUTTONOK"), BM_CLICK, 0, 0);
                return true;
            },
            [&] {
                main = FindWindowW(nullptr, L"Quillon 1.7");
                HWND list = main != nullptr ? ControlOf(main, mainTable, "?LIST_OBJECTS") : nullptr;
                // An empty object list means the catalog has not been loaded yet, so this step
                // waits until the list holds rows.
                if (list == nullptr || !IsWindowVisible(main) || ListView_GetItemCount(list) == 0) {
                    return false;
                }
                objects = ListTexts(list);
                // The user chooses Customers.
                for (int index = 0; index < static_cast<int>(objects.size()); ++index) {
                    if (objects[static_cast<std::size_t>(index)] == "Customers") {
                        ListView_SetItemState(list, index, LVIS_SELECTED | LVIS_FOCUSED,
                                              LVIS_SELECTED | LVIS_FOCUSED);
                    }
                }
                return true;
            },
            [&] {
                HWND columns = ControlOf(main, mainTable, "?LIST_TABLE_COLUMNS");
                fields = ListTexts(columns);
                if (fields.empty() || fields.front() != "CustomerID") {
                    return false;
                }
                // The full size is taken before rolling up so the last checks can compare it with
                // the rolled and restored sizes.
                GetWindowRect(main, &before);
                // A double click on the caption rolls the window up to its caption.
                SendMessageW(main, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
                return true;
            },
            [&] {
                RECT client{};
                GetClientRect(main, &client);
                GetWindowRect(main, &rolled);
                // A client height of zero shows the window has shrunk to its caption; until then
                // the step waits.
                if (client.bottom != 0) {
                    return false;
                }
                // Sent, not posted, so the double click has been handled before this step returns
                // and the next tick measures the restored size.
                SendMessageW(main, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
                return true;
            },
            [&] {
                GetWindowRect(main, &after);
                PostMessageW(main, WM_CLOSE, 0, 0);
                return true;
            },
        },
        [] { PostMessageW(FindWindowW(nullptr, L"Quillon 1.7"), WM_CLOSE, 0, 0); });
    // Runs the windows' message loop on this thread, which also dispatches the Steps timer; zero
    // is expected once step five has closed the main window.
    EXPECT_EQ(RunWin32MainWindow(services), 0);
    // Five means every step reached its state; otherwise the last recorded message box text is
    // printed, such as a logon error.
    EXPECT_EQ(steps.done(), 5u) << (messages.messages.empty() ? "" : messages.messages.back().text);
    EXPECT_NE(std::find(objects.begin(), objects.end(), "Customers"), objects.end());
    EXPECT_NE(std::find(objects.begin(), objects.end(), "Orders"), objects.end());
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(fields.front(), "CustomerID");
    // Rolled up to its caption and down again to the same size.
    EXPECT_LT(rolled.bottom - rolled.top, before.bottom - before.top);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
}

}  // namespace
}  // namespace quillon::platform::win32

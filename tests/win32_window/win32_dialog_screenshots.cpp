// Pictures of the Win32 dialogs, for looking at them beside the Qt ones (not a test):
//   scripts/with-wine-x11.sh --prefix=build-windows/wine-prefix-x11
//       build-windows/bin/win32_dialog_screenshots.exe Z:/tmp/shots    (one line)
// Each dialog is drawn as it opens, copied from the screen and saved as NAME.png.

#include "platform/win32/win32_api.h"
// clang-format off
#include <algorithm>
using std::max;
using std::min;
#include <objidl.h>
#include <gdiplus.h>
// clang-format on

#include <filesystem>
#include <functional>
#include <string>

#include "browser/main_controls.h"
#include "dialogs/dialog_tables.h"
#include "platform/odbc/odbc_client.h"
#include "platform/store/settings_file_store.h"
#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_main_window.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_window_handle.h"
#include "settings/data_files.h"
#include "settings/globals.h"
#include "support/catalog_server_process.h"
#include "support/fake_choosers.h"
#include "support/recording_message_box.h"
#include "win32_window/win32_steps.h"

namespace {

using namespace quillon;

// The connect window is only drawn: OK is never pressed.
class NoClient final : public DatabaseClient {
public:
    // Reports itself ready but gives no connection, which is enough while the dialog is only drawn
    // and cancelled.
    bool Initialised() const override { return true; }
    std::unique_ptr<DatabaseConnection> NewConnection() override { return nullptr; }
};

class NoHelp final : public Help {
public:
    void ShowContents(WindowHandle) override {}
};

// Copies the window's area from the screen, so whatever lies over the window at that moment is in
// the picture too; true only when the file is written.
bool SaveWindow(HWND window, const std::filesystem::path& file) {
    // Paints the window and all its children now, so the screen holds the current picture before
    // it is read.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT rect{};
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    // The bitmap is selected into the memory DC only for BitBlt, then swapped back out before GDI+
    // reads it.
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    SelectObject(memory, old);
    CLSID png{};
    // The string is parsed into png, the encoder Save is asked to use.
    CLSIDFromString(L"{557CF406-1A04-11D3-9A73-0000F81EF32E}", &png);
    Gdiplus::Bitmap picture(bitmap, nullptr);
    const bool saved = picture.Save(file.wstring().c_str(), &png, nullptr) == Gdiplus::Ok;
    // Released in reverse order of creation.
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    // The output folder is the first argument, or "shots" in the working directory.
    const std::filesystem::path folder = argc > 1 ? argv[1] : "shots";
    std::filesystem::create_directories(folder);
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    // GDI+ is started before SaveWindow makes any Gdiplus::Bitmap.
    Gdiplus::GdiplusStartup(&token, &input, nullptr);

    // The data files, settings store and INI file live under the output folder, so the run works
    // on its own data.
    const std::filesystem::path data = folder / "data";
    std::filesystem::create_directories(data);
    testing::RecordingMessageBox reporter;
    settings::DataFiles files(data, std::string(settings::kFileOwnerPassword), reporter);
    platform::store::SettingsFileStore store(data / "config");
    settings::RegistrySettings registry(store);
    const std::string keyPath(settings::kRegistryKey);
    platform::store::IniFile ini(data / "quillon.INI");
    NoHelp help;
    dialogs::DialogServices services{ini, help, false};
    // Statics, because the timer callback below must convert to a plain timer procedure, so its
    // lambda captures nothing and reaches these only as statics.
    static int saved = 0;
    static std::filesystem::path file;
    static HWND shown = nullptr;
    std::string name;
    // Copied from the screen once Wine has drawn it there: half a second after it is shown.
    services.windowShown = [&](WindowId window) {
        shown = platform::win32::HwndOf(window);
        file = folder / (name + ".png");
        // A thread timer fires from the dialog's loop after half a second; killing it first makes
        // it fire once, and IDCANCEL then closes the dialog so its Run call returns.
        SetTimer(nullptr, 0, 500, [](HWND, UINT, UINT_PTR timer, DWORD) {
            KillTimer(nullptr, timer);
            saved += SaveWindow(shown, file) ? 1 : 0;
            PostMessageW(shown, WM_COMMAND, IDCANCEL, 0);
        });
    };

    auto& connections = files.DBConnections;
    // Three saved servers give the saved-connections picture its rows; if the file does not open,
    // that dialog is drawn without them.
    if (connections.Open()) {
        for (const char* server : {"SRV1", "sales.example.com", "localhost,1433"}) {
            connections.ClearRecord();
            connections.buffer.SERVER = server;
            connections.buffer.DATABASE = "Orders";
            connections.buffer.USERNAME = "demo";
            connections.Insert(platform::store::Report::No);
        }
        connections.Close();
    }
    // Each name is set before its Run call, because the callback reads it when the dialog shows.
    name = "alias";
    platform::win32::RunAliasWindow(files.TablesAliases, {7, "Customers", "dbo", "Orders"},
                                    services, "MS Sans Serif", nullptr);
    name = "preferences";
    testing::FakeChoosers choosers;
    platform::win32::RunPreferencesWindow(registry, keyPath, choosers, services, nullptr);
    name = "saved-connections";
    platform::win32::RunSavedConnectionsWindow(connections, services, "MS Sans Serif", nullptr);
    name = "connect";
    std::string connectionString;
    NoClient client;
    db::LogonWindowLogic logon(registry, keyPath, connectionString, connections, reporter, client);
    platform::win32::RunLogonWindow(logon, connections, services, "MS Sans Serif", nullptr);

    // The main window on the sample database, Customers chosen.
    std::string error;
    auto* catalog = testing::CatalogServerProcess::SharedOrders({}, error);
    // Without the server the main window cannot log on, so the program stops and prints the error.
    if (catalog == nullptr) {
        std::fprintf(stderr, "catalog-server: %s\n", error.c_str());
        return 1;
    }
    settings::Globals globals;
    globals.GLO_REGISTRYKEY = keyPath;
    const auto desktop = platform::desktop::DesktopSession::Create(reporter);
    platform::odbc::OdbcClient odbc;
    browser::MainWindowServices mainServices{registry, globals, files,    *desktop, odbc,
                                             reporter, help,    choosers, services};
    // Both tables map labels to controls for ControlOf in the steps.
    const std::vector<Control> logonTable = dialogs::LogonControls(logon);
    browser::MainWindowVariables variables;
    const std::vector<Control> mainTable = browser::MainControls(variables);
    HWND main = nullptr;
    // Each step returns false while the window or rows it needs are not there yet, and true once
    // it has acted.
    testing::Steps steps(
        {
            [&] {
                HWND connect = FindWindowW(nullptr, L"Connect to MS SQL Server");
                if (connect == nullptr || !IsWindowVisible(connect)) {
                    return false;
                }
                const auto type = [&](std::string_view label, const std::string& text) {
                    SetWindowTextW(testing::ControlOf(connect, logonTable, label),
                                   platform::win32::WideFromUtf8(text).c_str());
                };
                // The connect window gets the running server's address and the demo login; OK is
                // then clicked by a posted message, handled in the window's own loop.
                type("?LOGON:SERVER", catalog->ServerValue());
                type("?LOGON:DATABASE", "Orders");
                type("?LOGON:USERNAME", "demo");
                type("?LOGON:PASSWORD", "demo");
                PostMessageW(testing::ControlOf(connect, logonTable, "?BUTTONOK"), BM_CLICK, 0, 0);
                return true;
            },
            [&] {
                // The main window is found by its caption.
                main = FindWindowW(nullptr, L"Quillon 1.7");
                HWND list = main != nullptr ? testing::ControlOf(main, mainTable, "?LIST_OBJECTS")
                                            : nullptr;
                const auto names =
                    list != nullptr ? testing::ListTexts(list) : std::vector<std::string>();
                const auto found = std::find(names.begin(), names.end(), "Customers");
                if (found == names.end()) {
                    return false;
                }
                const int index = static_cast<int>(found - names.begin());
                // Selects and focuses Customers; the next step waits for the column list to fill.
                ListView_SetItemState(list, index, LVIS_SELECTED | LVIS_FOCUSED,
                                      LVIS_SELECTED | LVIS_FOCUSED);
                return true;
            },
            [&] {
                HWND columns = testing::ControlOf(main, mainTable, "?LIST_TABLE_COLUMNS");
                if (ListView_GetItemCount(columns) == 0) {
                    return false;
                }
                // Finishes any pending paint before the copy.
                UpdateWindow(main);
                saved += SaveWindow(main, folder / "main-window.png") ? 1 : 0;
                PostMessageW(main, WM_CLOSE, 0, 0);
                return true;
            },
        },
        [] { PostMessageW(FindWindowW(nullptr, L"Quillon 1.7"), WM_CLOSE, 0, 0); });
    platform::win32::RunWin32MainWindow(mainServices);
    // Success needs five pictures, the four dialogs and the main window, each adding 1 to saved.
    return saved == 5 ? 0 : 1;
}

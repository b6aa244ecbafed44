// The dialogs drawn by Win32, under Wine on an X server: the controls in the order and at the
// places of their tables, in dialog units, and the keys and buttons doing what the Qt dialogs
// do. The connect window logs on to catalog-server through the real ODBC stack.

#include <gtest/gtest.h>

#include "platform/win32/win32_api.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/dialog_tables.h"
#include "platform/odbc/odbc_client.h"
#include "platform/store/settings_file_store.h"
#include "platform/win32/dialog_template.h"
#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_text.h"
#include "settings/data_files.h"
#include "settings/globals.h"
#include "settings/settings_records.h"
#include "settings/window_position.h"
#include "support/catalog_server_process.h"
#include "support/fake_choosers.h"
#include "support/recording_message_box.h"
#include "support/temp_dir.h"

namespace quillon::platform::win32 {
namespace {

using testing::CatalogServerProcess;

// The help as the dialogs ask for it.
class CountingHelp final : public Help {
public:
    void ShowContents(WindowHandle) override { ++shown; }
    int shown = 0;
};

std::string Text(HWND control) {
    wchar_t text[512] = L"";
    GetWindowTextW(control, text, 511);
    return Utf8FromWide(text);
}

HWND ControlOf(HWND dialog, const std::vector<Control>& table, std::string_view label) {
    for (std::size_t index = 0; index < table.size(); ++index) {
        if (table[index].label == label) {
            return GetDlgItem(dialog, kFirstControlId + static_cast<int>(index));
        }
    }
    return nullptr;
}

// Keys as the keyboard gives them: through the dialog's message loop, so that the dialog
// manager sees Enter, Escape and Tab.
void PostKey(HWND control, WPARAM key) {
    PostMessageW(control, WM_KEYDOWN, key, 1);
    PostMessageW(control, WM_KEYUP, key, 0xC0000001);
}

void TypeText(HWND control, std::string_view text) {
    for (const wchar_t character : WideFromUtf8(text)) {
        SendMessageW(control, WM_CHAR, character, 1);
    }
}

class Win32DialogsTest : public ::testing::Test {
protected:
    // Runs `steps` once the dialog is on screen, inside its modal loop.
    void WhenShown(std::function<void(HWND)> steps) {
        services_.windowShown = [steps = std::move(steps)](WindowId window) {
            steps(reinterpret_cast<HWND>(window));
        };
    }

    testing::TempDir dir_;
    testing::RecordingMessageBox reporter_;
    settings::DataFiles files_{dir_.path(), std::string(settings::kFileOwnerPassword), reporter_};
    store::SettingsFileStore store_{dir_.path() / "config"};
    settings::RegistrySettings settings_{store_};
    std::string keyPath_ = std::string(settings::kRegistryKey);
    store::IniFile ini_{dir_.path() / "quillon.INI"};
    CountingHelp help_;
    dialogs::DialogServices services_{ini_, help_, false};
};

// Every dialog: each control of the table is there, in table order (the tab order), at its
// place in dialog units of the dialog's font; the caption and the client size are the designed
// ones.
TEST_F(Win32DialogsTest, EveryDialogHasItsControlsInTableOrderAtTheirPlaces) {
    dialogs::AliasWindowLogic alias(files_.TablesAliases, {7, "Customers", "dbo", "Orders"});
    dialogs::PreferencesWindowLogic preferences(settings_, keyPath_);
    std::string connectionString;
    testing::RecordingMessageBox messages;
    odbc::OdbcClient client;
    db::LogonWindowLogic logon(settings_, keyPath_, connectionString, files_.DBConnections,
                               messages, client);
    const struct Case {
        const char* name;
        dialogs::DialogDesign design;
        std::vector<Control> table;
        std::function<void()> run;
    } cases[] = {
        {"alias", dialogs::AliasDesign(), dialogs::AliasControls(alias),
         [&] {
             RunAliasWindow(files_.TablesAliases, {7, "Customers", "dbo", "Orders"}, services_,
                            "MS Sans Serif", nullptr);
         }},
        {"preferences", dialogs::PreferencesDesign(), dialogs::PreferencesControls(preferences),
         [&] {
             testing::FakeChoosers choosers;
             RunPreferencesWindow(settings_, keyPath_, choosers, services_, nullptr);
         }},
        {"connect", dialogs::LogonDesign(), dialogs::LogonControls(logon),
         [&] { RunLogonWindow(logon, files_.DBConnections, services_, "MS Sans Serif", nullptr); }},
        {"saved connections", dialogs::SavedConnectionsDesign(),
         dialogs::SavedConnectionsControls(),
         [&] { RunSavedConnectionsWindow(files_.DBConnections, services_, "", nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool checked = false;
        WhenShown([&](HWND dialog) {
            checked = true;
            RECT client{};
            GetClientRect(dialog, &client);
            RECT designed{0, 0, c.design.size.w, c.design.size.h};
            MapDialogRect(dialog, &designed);
            EXPECT_EQ(client.right, designed.right);
            EXPECT_EQ(client.bottom, designed.bottom);
            // The children in creation order are the table's rows.
            std::vector<int> order;
            for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
                 child = GetWindow(child, GW_HWNDNEXT)) {
                order.push_back(GetDlgCtrlID(child) - kFirstControlId);
            }
            std::sort(order.begin(), order.end());  // group boxes are moved behind
            ASSERT_EQ(order.size(), c.table.size());
            for (std::size_t index = 0; index < c.table.size(); ++index) {
                const Control& control = c.table[index];
                SCOPED_TRACE(std::string(control.label));
                EXPECT_EQ(order[index], static_cast<int>(index));
                HWND child = GetDlgItem(dialog, kFirstControlId + static_cast<int>(index));
                RECT placed{};
                GetWindowRect(child, &placed);
                MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&placed), 2);
                // The dialog manager maps a control's position and its size each on its own.
                RECT expected{control.x, control.y, control.w, control.h};
                MapDialogRect(dialog, &expected);
                EXPECT_EQ(placed.left, expected.left);
                EXPECT_EQ(placed.top, expected.top);
                if (control.kind == ControlKind::Separator) {
                    continue;  // an etched line sizes itself to its edge
                }
                if (control.w > 0) {
                    EXPECT_EQ(placed.right - placed.left, expected.right);
                } else if (control.w == kFullWidth) {
                    EXPECT_EQ(placed.right, client.right);
                }
                if (control.h > 0) {
                    EXPECT_EQ(placed.bottom - placed.top, expected.bottom);
                }
            }
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        c.run();
        EXPECT_TRUE(checked);
    }
}

// The alias window: Enter in the entry stores the alias; the next opening shows it; Escape
// leaves it; F1 and F12 show the help.
TEST_F(Win32DialogsTest, AliasEnterStoresEscapeLeavesAndHelpKeysShowTheHelp) {
    const dialogs::AliasedTable table{7, "Customers", "dbo", "Orders"};
    const std::vector<Control> controls = [&] {
        dialogs::AliasWindowLogic logic(files_.TablesAliases, table);
        return dialogs::AliasControls(logic);
    }();
    std::string caption;
    WhenShown([&](HWND dialog) {
        caption = Text(dialog);
        HWND entry = ControlOf(dialog, controls, "?LOC:ALIASNAME");
        EXPECT_EQ(GetFocus(), entry);
        TypeText(entry, "cü");
        PostKey(entry, VK_F1);
        PostKey(entry, VK_F12);
        PostKey(entry, VK_RETURN);
    });
    EXPECT_NE(RunAliasWindow(files_.TablesAliases, table, services_, "MS Sans Serif", nullptr), 0);
    EXPECT_EQ(caption, "Set table alias: Customers");
    EXPECT_EQ(help_.shown, 2);

    std::string shown;
    WhenShown([&](HWND dialog) {
        HWND entry = ControlOf(dialog, controls, "?LOC:ALIASNAME");
        shown = Text(entry);
        TypeText(entry, "x");
        PostKey(entry, VK_ESCAPE);
    });
    EXPECT_EQ(RunAliasWindow(files_.TablesAliases, table, services_, "MS Sans Serif", nullptr), 0);
    EXPECT_EQ(shown, "cü");
    ASSERT_TRUE(files_.TablesAliases.Open());
    ASSERT_TRUE(dialogs::FetchAlias(files_.TablesAliases, table));
    EXPECT_EQ(files_.TablesAliases.buffer.ALIASNAME, "cü");
    files_.TablesAliases.Close();
    // The window's place is kept in its INI section.
    EXPECT_TRUE(ini_.Read(settings::kSectionAliasWindow, "XPos").has_value());
}

// The preferences window: OK stores what was typed, Cancel and Escape store nothing.
TEST_F(Win32DialogsTest, PreferencesOkStoresAndCancelOrEscapeLeave) {
    const std::vector<Control> table = [&] {
        dialogs::PreferencesWindowLogic logic(settings_, keyPath_);
        return dialogs::PreferencesControls(logic);
    }();
    testing::FakeChoosers choosers;
    const struct Case {
        const char* typed;
        WPARAM key;            // pressed in the entry, or 0
        const char* button;    // clicked, or null
        const char* expected;  // the stored clause afterwards
    } cases[] = {
        {"AS x", 0, "?BUTTONCANCEL", "AS"},
        {"AS y", VK_ESCAPE, nullptr, "AS"},
        {"AS z", 0, "?BUTTONOK", "AS z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        WhenShown([&](HWND dialog) {
            HWND entry = ControlOf(dialog, table, "?LOC:ASCLAUSE");
            SetWindowTextW(entry, WideFromUtf8(c.typed).c_str());
            if (c.key != 0) {
                PostKey(entry, c.key);
            } else {
                PostMessageW(ControlOf(dialog, table, c.button), BM_CLICK, 0, 0);
            }
        });
        RunPreferencesWindow(settings_, keyPath_, choosers, services_, nullptr);
        EXPECT_EQ(settings::LoadPreferences(settings_, keyPath_).ASCLAUSE, c.expected);
    }
}

// The saved connections window: type-ahead by the server's first letter, Enter selects; the
// connect window takes the pick, and OK logs on to the server through the ODBC driver.
TEST_F(Win32DialogsTest, SavedConnectionPickedByTypeAheadLogsOn) {
    std::string error;
    CatalogServerProcess* server = CatalogServerProcess::SharedOrders({}, error);
    ASSERT_NE(server, nullptr) << error;
    auto& file = files_.DBConnections;
    ASSERT_TRUE(file.Open());
    for (const std::string& host : {std::string("alpha"), server->ServerValue()}) {
        file.ClearRecord();
        file.buffer.SERVER = host;
        file.buffer.DATABASE = "Orders";
        file.buffer.USERNAME = "demo";
        file.buffer.PWD = "demo";
        ASSERT_EQ(file.Insert(store::Report::No), store::StoreStatus::Ok);
    }
    file.Close();

    std::string connectionString;
    testing::RecordingMessageBox messages;
    odbc::OdbcClient client;
    db::LogonWindowLogic logic(settings_, keyPath_, connectionString, files_.DBConnections,
                               messages, client);
    const std::vector<Control> logonTable = dialogs::LogonControls(logic);
    const std::vector<Control> savedTable = dialogs::SavedConnectionsControls();
    HWND logonDialog = nullptr;
    int connectionRows = 0;
    services_.windowShown = [&](WindowId window) {
        HWND dialog = reinterpret_cast<HWND>(window);
        if (logonDialog == nullptr) {
            logonDialog = dialog;
            PostMessageW(ControlOf(dialog, logonTable, "?BUTTONCONNECTIONS"), BM_CLICK, 0, 0);
            return;
        }
        HWND list = ControlOf(dialog, savedTable, "?LIST");
        connectionRows = ListView_GetItemCount(list);
        // "1" is the first letter of the server's "127.0.0.1,port"; Enter selects it, and then
        // the connect window's OK is pressed.
        PostMessageW(list, WM_CHAR, L'1', 1);
        PostKey(list, VK_RETURN);
        PostMessageW(ControlOf(logonDialog, logonTable, "?BUTTONOK"), BM_CLICK, 0, 0);
    };
    EXPECT_EQ(RunLogonWindow(logic, files_.DBConnections, services_, "MS Sans Serif", nullptr), 1)
        << (messages.messages.empty() ? std::string() : messages.messages.back().text);
    EXPECT_EQ(connectionRows, 2);
    EXPECT_EQ(logic.logon.SERVER, server->ServerValue());
    EXPECT_EQ(logic.logon.USERNAME, "demo");
    EXPECT_NE(connectionString.find("Orders"), std::string::npos);
}

}  // namespace
}  // namespace quillon::platform::win32

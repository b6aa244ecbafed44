#pragma once

// The program's dialogs drawn by Win32: each the same logic class as in the Qt build, with a
// view that binds the controls of the shared control table to it.

#include "platform/win32/win32_api.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "db/logon_window.h"
#include "dialogs/alias_window.h"
#include "dialogs/dialog_design.h"
#include "platform/core/choosers.h"
#include "settings/data_files.h"
#include "settings/registry_settings.h"

namespace quillon::platform::win32 {

// The table alias window for one table: the number of the record that now holds its alias, or 0.
std::int32_t RunAliasWindow(settings::TablesAliasesFile& aliases, dialogs::AliasedTable table,
                            dialogs::DialogServices& services, std::string_view fontFace,
                            HWND owner);

// The saved connections window: the chosen connection's record, or nothing.
std::optional<settings::ConnectionRecord> RunSavedConnectionsWindow(
    settings::DBConnectionsFile& connections, dialogs::DialogServices& services,
    std::string_view fontFace, HWND owner);

// The connect window: 1 when a logon was proved, 0 when it was left.
int RunLogonWindow(db::LogonWindowLogic& logic, settings::DBConnectionsFile& connections,
                   dialogs::DialogServices& services, std::string_view fontFace, HWND owner);

// The preferences window; what it stores goes to the settings under `keyPath`.
void RunPreferencesWindow(settings::RegistrySettings& settings, std::string_view keyPath,
                          Choosers& choosers, dialogs::DialogServices& services, HWND owner);

}  // namespace quillon::platform::win32

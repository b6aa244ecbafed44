#pragma once

// The dialogs' designs and control tables, the same for every window layer: each layer builds
// its controls from these rows, in their order, which is the tab order.

#include <string_view>
#include <vector>

#include "db/logon_window.h"
#include "dialogs/alias_window.h"
#include "dialogs/dialog_design.h"
#include "dialogs/preferences_window.h"
#include "dialogs/saved_connections_window.h"
#include "platform/core/control_table.h"

namespace quillon::dialogs {

DialogDesign AliasDesign();
DialogDesign LogonDesign();
DialogDesign PreferencesDesign();
DialogDesign SavedConnectionsDesign();

std::vector<Control> AliasControls(AliasWindowLogic& logic);
std::vector<Control> LogonControls(db::LogonWindowLogic& logic);
std::vector<Control> PreferencesControls(PreferencesWindowLogic& logic);
std::vector<Control> SavedConnectionsControls();

// The saved connections list: its column format and row height in dialog units.
inline constexpr std::string_view kSavedConnectionsListFormat = "1020L(2)|_M@s255@";
inline constexpr int kSavedConnectionsLineHeight = 10;

}  // namespace quillon::dialogs

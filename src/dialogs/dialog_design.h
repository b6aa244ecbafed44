#pragma once

#include <functional>
#include <string_view>

#include "platform/core/control_table.h"
#include "platform/core/help.h"
#include "platform/core/window_id.h"
#include "platform/store/ini_file.h"

namespace quillon::dialogs {

// What every dialog needs of the program.
struct DialogServices {
    platform::store::IniFile& ini;
    Help& help;
    bool negativePositionsAllowed = false;  // "/NEGXY"
    // Told the native window of each dialog as it comes on screen: the main window keeps them
    // apart from the windows that receive typed names, also after they have closed.
    std::function<void(WindowId)> windowShown = {};
};

// How a dialog is designed: its caption, its client size in dialog units, its INI section.
struct DialogDesign {
    std::string_view caption = {};
    UnitSize size = {};
    std::string_view iniSection = {};
    bool toolLook = true;         // a small caption and no taskbar button
    bool resizable = false;       // otherwise the designed size is fixed
    bool savesEveryMove = false;  // clamps and saves its position after every move and resize
};

}  // namespace quillon::dialogs

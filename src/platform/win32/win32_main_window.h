#pragma once

// The main window drawn by Win32, over the same logic as the Qt one.

#include "platform/win32/win32_api.h"

#include "browser/main_window_logic.h"

namespace quillon::platform::win32 {

// The program's run from the connect window to the main window's closing: 0 when the connect
// window was left without a connection, otherwise the message loop's result.
int RunWin32MainWindow(browser::MainWindowServices& services);

}  // namespace quillon::platform::win32

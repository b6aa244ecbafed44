#include "platform/win32/win32_main_window.h"

namespace quillon::platform::win32 {

int RunWin32MainWindow(browser::MainWindowServices&) {
    return 0;  // the window comes next
}

}  // namespace quillon::platform::win32

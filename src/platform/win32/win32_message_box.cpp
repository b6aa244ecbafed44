/*
 * Shows text in an OK box owned by the given window, or else the active one, and task-modal when
 * neither exists.
 */
#include "platform/win32/win32_message_box.h"

#include "platform/win32/win32_text.h"

namespace quillon::platform::win32 {

void Win32MessageBox::Show(std::string_view caption, std::string_view text) {
    const HWND owner = owner_ != nullptr ? owner_ : ::GetActiveWindow();
    ::MessageBoxW(owner, WideFromUtf8(text).c_str(), WideFromUtf8(caption).c_str(),
                  MB_OK | icon_ | (owner == nullptr ? MB_TASKMODAL : 0));
}

}  // namespace quillon::platform::win32

#pragma once

#include "platform/win32/win32_api.h"

#include "platform/core/message_box.h"

namespace quillon::platform::win32 {

// MessageBoxW with an OK button, modal to `owner` (none: to the thread's active window).
class Win32MessageBox final : public MessageBox {
public:
    explicit Win32MessageBox(HWND owner = nullptr, UINT icon = MB_ICONINFORMATION)
        : owner_(owner), icon_(icon) {}
    void Show(std::string_view caption, std::string_view text) override;

private:
    HWND owner_;
    UINT icon_;
};

}  // namespace quillon::platform::win32

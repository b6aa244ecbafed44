#pragma once

#include "platform/win32/win32_api.h"

#include "platform/desktop/clipboard_paster.h"

namespace quillon::platform::win32 {

// The clipboard as Unicode text (CF_UNICODETEXT) and the paste keys through SendInput, with V
// found on the current keyboard layout (VkKeyScanW). A hidden message-only window of its own
// owns what it puts on the clipboard; the text stays there after the paster has gone.
class Win32ClipboardPaster final : public desktop::ClipboardPaster {
public:
    Win32ClipboardPaster();
    Win32ClipboardPaster(const Win32ClipboardPaster&) = delete;
    Win32ClipboardPaster& operator=(const Win32ClipboardPaster&) = delete;
    ~Win32ClipboardPaster() override;

    bool SetClipboardText(std::string_view text) override;
    bool SendPasteKeys() override;
    bool CanSendKeys() const override { return true; }

private:
    HWND owner_ = nullptr;
};

}  // namespace quillon::platform::win32

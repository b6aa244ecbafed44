#pragma once

#include <functional>
#include <string_view>

#include "platform/desktop/clipboard_paster.h"

namespace quillon::platform::desktop {

// Clipboard text through Qt, which keeps serving it while the program runs; the paste keys come
// from whatever the session offers (none when `sendKeys` is empty).
class QtClipboardPaster final : public ClipboardPaster {
public:
    explicit QtClipboardPaster(std::function<bool()> sendKeys) : sendKeys_(std::move(sendKeys)) {}

    bool SetClipboardText(std::string_view text) override;
    bool SendPasteKeys() override { return sendKeys_ ? sendKeys_() : false; }
    bool CanSendKeys() const override { return static_cast<bool>(sendKeys_); }

private:
    std::function<bool()> sendKeys_;
};

}  // namespace quillon::platform::desktop

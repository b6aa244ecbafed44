#pragma once

#include <functional>

#include "platform/desktop/clipboard_paster.h"

namespace quillon::platform::wayland {

// The text on the clipboard through Qt (the program serves it while it runs), the paste keys
// through whatever the desktop offers for synthetic input.
class ClipboardKeysPaster final : public desktop::ClipboardPaster {
public:
    explicit ClipboardKeysPaster(std::function<bool()> sendKeys);

    bool SetClipboardText(std::string_view text) override;
    bool SendPasteKeys() override;
    bool CanSendKeys() const override;

private:
    std::function<bool()> sendKeys_;
};

}  // namespace quillon::platform::wayland

#pragma once

#include <functional>

#include "platform/desktop/clipboard_paster.h"
#include "platform/desktop/qt_clipboard_paster.h"

namespace quillon::platform::wayland {

// The text on the clipboard through Qt (the program serves it while it runs), taken by the
// compositor before the target gets the keyboard; the paste keys through whatever the desktop
// offers for synthetic input.
class ClipboardKeysPaster final : public desktop::ClipboardPaster {
public:
    explicit ClipboardKeysPaster(std::function<bool()> sendKeys) : qt_(std::move(sendKeys)) {}

    bool SetClipboardText(std::string_view text) override;
    bool SendPasteKeys() override { return qt_.SendPasteKeys(); }
    bool CanSendKeys() const override { return qt_.CanSendKeys(); }

private:
    desktop::QtClipboardPaster qt_;
};

}  // namespace quillon::platform::wayland

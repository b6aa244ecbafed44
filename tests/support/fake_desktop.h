#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/desktop/clipboard_paster.h"
#include "platform/desktop/desktop_services.h"
#include "platform/desktop/desktop_session.h"
#include "support/fake_hot_key_grabber.h"

namespace quillon::testing {

// A desktop of numbered windows: a foreground window, a stacking order (first is topmost), a
// focus, and owned windows. Every request is noted.
class FakeDesktopServices final : public platform::desktop::DesktopServices {
public:
    bool Available() const override { return available; }
    WindowId ForegroundWindow() override { return foreground; }
    bool SetForegroundWindow(WindowId window) override {
        activated.push_back(window);
        if (window == 0 || refused.contains(window)) {
            return false;
        }
        foreground = window;
        focus = window;
        return true;
    }
    bool RaiseWindow(WindowId window) override {
        raised.push_back(window);
        return window != 0;
    }
    WindowId NextWindowBelow(WindowId ours) override {
        bool below = false;
        for (const WindowId window : stacking) {
            if (below && !BelongsTo(window, ours)) {
                return window;
            }
            below = below || window == ours;
        }
        return 0;
    }
    WindowId FocusWindow() override { return focus; }
    bool BelongsTo(WindowId window, WindowId owner) override {
        return window == owner || owned.contains({owner, window});
    }
    platform::desktop::HeldModifiers HeldModifierKeys() override { return held; }

    bool available = true;
    WindowId foreground = 0;
    WindowId focus = 0;
    std::vector<WindowId> stacking;                 // topmost first
    std::set<std::pair<WindowId, WindowId>> owned;  // (owner, owned window)
    std::set<WindowId> refused;                     // windows that cannot take the foreground
    platform::desktop::HeldModifiers held;
    std::vector<WindowId> activated;
    std::vector<WindowId> raised;
};

// Notes the clipboard text and each paste, and which window had the foreground at that moment.
class FakeClipboardPaster final : public platform::desktop::ClipboardPaster {
public:
    explicit FakeClipboardPaster(const FakeDesktopServices* desktop = nullptr)
        : desktop_(desktop) {}

    bool SetClipboardText(std::string_view text) override {
        if (!clipboardWorks) {
            return false;
        }
        clipboard = std::string(text);
        return true;
    }
    bool SendPasteKeys() override {
        if (!canSendKeys) {
            return false;
        }
        pastes.push_back({clipboard, desktop_ != nullptr ? desktop_->foreground : 0});
        return true;
    }
    bool CanSendKeys() const override { return canSendKeys; }

    struct Paste {
        std::string text;
        WindowId into = 0;
        friend bool operator==(const Paste&, const Paste&) = default;
    };

    bool clipboardWorks = true;
    bool canSendKeys = true;
    std::string clipboard;
    std::vector<Paste> pastes;

private:
    const FakeDesktopServices* desktop_;
};

// A desktop session of the fakes above: every service there, the pastes noted with the window
// that had the foreground.
class FakeDesktopSession final : public platform::desktop::DesktopSession {
public:
    bool HasX11() const override { return true; }
    platform::desktop::DesktopServices& Services() override { return desktop; }
    platform::desktop::HotKeyGrabber& HotKeys() override { return hotKeys; }
    platform::desktop::ClipboardPaster& Paster() override { return paster; }

    FakeDesktopServices desktop;
    FakeHotKeyGrabber hotKeys;
    FakeClipboardPaster paster{&desktop};
};

}  // namespace quillon::testing

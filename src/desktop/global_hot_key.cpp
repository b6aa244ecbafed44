#include "desktop/global_hot_key.h"

#include "platform/core/hot_key.h"
#include "platform/core/window_layer.h"

namespace quillon::desktop {

GlobalHotKey::GlobalHotKey(platform::desktop::HotKeyGrabber& grabber) : grabber_(grabber) {}

GlobalHotKey::~GlobalHotKey() {
    if (held_) {
        grabber_.Unregister(held_->owner, held_->id);
    }
}

void GlobalHotKey::Init(WindowHandle window) {
    // Only a hooked window tells when it goes, and a press needs the hook to arrive.
    WND = Attach(window, 0, true) ? window : nullptr;
}

void GlobalHotKey::WindowDestroyed(WindowHandle window) {
    if (window == WND) {
        WND = nullptr;
    }
}

WindowId GlobalHotKey::OwnerHandle() const {
    WindowLayer* layer = CurrentWindowLayer();
    return WND == nullptr || layer == nullptr ? 0 : layer->DesktopIdOf(WND);
}

std::int32_t GlobalHotKey::Register() {
    const WindowId owner = OwnerHandle();
    if (owner == 0) {
        return kHotKeyInvalidWindow;
    }
    const HotKeyCombination combination = Combination();
    // Like a posted message, the press reaches the window's chain from the event loop; a window
    // closed meanwhile has no chain and gets nothing.
    const int result = grabber_.Register(
        owner, HOTKEYID, combination, [window = WND](int id, HotKeyCombination pressed) {
            WindowHook::Dispatch(
                window, msg::kHotKey, static_cast<WParam>(id),
                MakeHotKeyLParam(static_cast<int>(pressed.modifiers), pressed.virtualKey));
        });
    if (result == platform::desktop::kHotKeyOk) {
        held_ = Held{owner, HOTKEYID};
    }
    return result;
}

void GlobalHotKey::Unregister() {
    const WindowId owner = OwnerHandle();
    grabber_.Unregister(owner, HOTKEYID);
    if (held_ && held_->owner == owner && held_->id == HOTKEYID) {
        held_.reset();
    }
}

void GlobalHotKey::Kill() {
    Detach();
}

LResult GlobalHotKey::TakeMessage(WindowHandle window, std::uint32_t message, WParam wParam,
                                  LParam lParam) {
    if (message != msg::kHotKey) {
        return PassOn(window, message, wParam, lParam);
    }
    // The id in wParam is not compared: every hook of the window that has this combination
    // reacts, whichever registration the press came through.
    const auto modifiers = static_cast<std::uint32_t>(lParam & 0xF);
    const auto virtualKey = static_cast<std::int16_t>((lParam >> 16) & 0xFFFF);
    if (Combination() == HotKeyCombination{modifiers, int{virtualKey}}) {
        HotKeyPressed();
    }
    return PassOn(window, message, wParam, lParam);
}

}  // namespace quillon::desktop

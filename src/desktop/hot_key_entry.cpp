/*
 * Turns key-down messages in a hooked entry into a recorded combination. Init makes the entry
 * read-only, binds the variable and attaches the hook. From then on, TakeMessage updates VK_CODE,
 * the four flags, HOTKEYSTRING, the variable and the entry text for each named key.
 * WindowDestroyed and Kill drop the entry or variable so later messages write nowhere stale.
 */
#include "desktop/hot_key_entry.h"

#include "platform/core/virtual_keys.h"
#include "platform/core/window_layer.h"

namespace quillon::desktop {

std::string HotKeyDescription(bool ctrl, bool shift, bool win, bool alt,
                              const std::string& keyName) {
    std::string text;
    if (ctrl) {
        text += "Ctrl+";
    }
    if (shift) {
        text += "Shift+";
    }
    if (win) {
        text += "Win+";
    }
    if (alt) {
        text += "Alt+";
    }
    return text + keyName;
}

bool HotKeyEntry::Init(WindowHandle entry, std::string* variable) {
    WindowLayer* layer = CurrentWindowLayer();
    // Fails before touching any member; if Attach fails afterwards, entry_ and variable_ stay set.
    if (entry == nullptr || layer == nullptr) {
        return false;
    }
    entry_ = entry;
    layer->SetReadOnly(entry);  // only the recorder changes the text
    variable_ = variable;
    return Attach(entry, 0, true);
}

void HotKeyEntry::WindowDestroyed(WindowHandle window) {
    if (window == entry_) {
        entry_ = nullptr;
    }
}

void HotKeyEntry::Kill() {
    Detach();
    variable_ = nullptr;
}

LResult HotKeyEntry::TakeMessage(WindowHandle window, std::uint32_t message, WParam wParam,
                                 LParam lParam) {
    if (message != msg::kKeyDown) {
        return PassOn(window, message, wParam, lParam);
    }
    const int code = static_cast<int>(wParam);
    WindowLayer* layer = CurrentWindowLayer();
    std::string keyName =
        layer != nullptr ? layer->KeyName({message, wParam, lParam}) : VirtualKeyName(code);
    // A key with no name is ignored, so the flags and VK_CODE keep the previous combination.
    if (!keyName.empty()) {
        VK_CODE = code;
        const Modifiers held = CurrentModifiers();
        FLAGCTRL = held.Has(Modifier::Ctrl) ? 1 : 0;
        FLAGALT = held.Has(Modifier::Alt) ? 1 : 0;
        FLAGSHIFT = held.Has(Modifier::Shift) ? 1 : 0;
        FLAGWIN = held.Has(Modifier::Win) ? 1 : 0;
        // A modifier key alone keeps the flags but clears the key, so the text ends in the held
        // modifiers' prefixes and VK_CODE is 0.
        if (IsModifierVirtualKey(code)) {
            keyName.clear();
            VK_CODE = 0;
        }
        HOTKEYSTRING = HotKeyDescription(FLAGCTRL, FLAGSHIFT, FLAGWIN, FLAGALT, keyName);
        // Without a variable neither it nor the entry text changes, though HOTKEYSTRING still
        // does.
        if (variable_ != nullptr) {
            *variable_ = HOTKEYSTRING.substr(0, kEntryLength);
            if (entry_ != nullptr && layer != nullptr) {
                layer->SetText(entry_, *variable_);
            }
        }
    }
    return PassOn(window, message, wParam, lParam);
}

}  // namespace quillon::desktop

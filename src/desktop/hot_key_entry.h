#pragma once

#include <cstdint>
#include <string>

#include "desktop/window_hook.h"
#include "platform/core/hot_key.h"

namespace quillon::desktop {

// Records a key combination in a read-only entry: each key down in the entry rewrites its text
// with the description of the combination ("Ctrl+Shift+F5"), and the flags and VK_CODE hold
// the combination of the last key down. Keys the platform treats as system keys (pressed while
// Alt is held without Ctrl, and F10) are not recorded.
class HotKeyEntry : public WindowHook, public HotKeyFlags {
public:
    static constexpr std::size_t kEntryLength = 255;  // the entry variable's length

    // Makes the entry read-only, binds the variable it shows (may be null) and hooks into it.
    bool Init(WindowHandle entry, std::string* variable);
    // Takes the hook out and releases the variable.
    void Kill();

    LResult TakeMessage(WindowHandle window, std::uint32_t message, WParam wParam,
                        LParam lParam) override;

    std::string HOTKEYSTRING;

    WindowHandle ENTRYFEQ() const { return entry_; }

protected:
    void WindowDestroyed(WindowHandle window) override;

private:
    WindowHandle entry_ = nullptr;
    std::string* variable_ = nullptr;
};

// The description of a combination: "Ctrl+", "Shift+", "Win+", "Alt+" for the held modifiers,
// in this order, then the key's name (empty for a modifier key alone).
std::string HotKeyDescription(bool ctrl, bool shift, bool win, bool alt,
                              const std::string& keyName);

}  // namespace quillon::desktop

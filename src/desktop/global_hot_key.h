#pragma once

#include <cstdint>
#include <optional>

#include "desktop/window_hook.h"
#include "platform/desktop/hot_key_grabber.h"

namespace quillon::desktop {

// One system-wide key combination of a window. Registered, its presses reach the window's hook
// chain as the hot-key message; every GlobalHotKey hooked to that window sees the message and
// calls HotKeyPressed when the combination is its own.
class GlobalHotKey : public WindowHook, public HotKeyFlags {
public:
    // The grabber must outlive this object.
    explicit GlobalHotKey(platform::desktop::HotKeyGrabber& grabber);
    // Releases a registration this object still holds.
    ~GlobalHotKey() override;

    WindowHandle WND = nullptr;  // null again once the window is gone
    std::int32_t HOTKEYID = 101;

    // Sets WND and hooks this object onto the window.
    void Init(WindowHandle window);
    // Grabs the combination of the flags and VK_CODE for WND under HOTKEYID. Returns 0, or a
    // non-zero code when the combination is refused (held by another application or by another
    // registration of this program, no such key, no global hot keys in this session).
    std::int32_t Register();
    // Releases the registration of WND under HOTKEYID; harmless when there is none.
    void Unregister();
    // Unhooks this object.
    void Kill();

    LResult TakeMessage(WindowHandle window, std::uint32_t message, WParam wParam,
                        LParam lParam) override;
    // The owner's action.
    virtual void HotKeyPressed() {}

protected:
    void WindowDestroyed(WindowHandle window) override;

private:
    WindowId OwnerHandle() const;

    platform::desktop::HotKeyGrabber& grabber_;
    struct Held {
        WindowId owner;
        int id;
    };
    std::optional<Held> held_;
};

// Register's code when WND is not a window.
inline constexpr std::int32_t kHotKeyInvalidWindow = 1400;

}  // namespace quillon::desktop

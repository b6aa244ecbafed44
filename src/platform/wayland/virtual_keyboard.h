#pragma once

#include <QSocketNotifier>

#include <cstdint>
#include <memory>

struct wl_display;
struct xkb_keymap;
struct wl_registry;
struct wl_seat;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace quillon::platform::wayland {

// Sends the paste keys (Ctrl down, V down, V up, Ctrl up) through the compositor's
// virtual-keyboard protocol, to whichever surface has the keyboard focus, on a Wayland
// connection of the program's own.
//
// The keys are read with a keymap of our own (the default US layout), so V is V whatever layout
// the user types with; the compositor hands that keymap to the focused application with the keys,
// and the user's own keymap comes back with the next real key press.
class VirtualKeyboard {
public:
    // Connects to the compositor of WAYLAND_DISPLAY; nullptr when it offers no virtual keyboard.
    static std::unique_ptr<VirtualKeyboard> Connect();
    ~VirtualKeyboard();
    VirtualKeyboard(const VirtualKeyboard&) = delete;
    VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

    // Queues the four keys and hands them to the compositor without waiting for it. False once
    // the connection is lost.
    bool SendPasteKeys();
    // One key (an X keysym) down and up, with Ctrl held around it or not. False also when our
    // keymap has no key for it.
    bool SendKey(std::uint32_t keysym, bool withControl);

private:
    struct Globals;
    VirtualKeyboard() = default;
    bool SetUp();
    void ReadEvents();

    struct DisplayDeleter {
        void operator()(wl_display* display) const;
    };
    std::unique_ptr<wl_display, DisplayDeleter> display_;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    zwp_virtual_keyboard_manager_v1* manager_ = nullptr;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    struct KeymapDeleter {
        void operator()(xkb_keymap* keymap) const;
    };
    std::unique_ptr<xkb_keymap, KeymapDeleter> keymap_;
    std::uint32_t controlKey_ = 0;  // evdev key code in our keymap
    std::uint32_t controlMask_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace quillon::platform::wayland

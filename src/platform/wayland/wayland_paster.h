#pragma once

#include <QSocketNotifier>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct wl_display;
struct xkb_keymap;
struct wl_registry;
struct wl_seat;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;
struct zwlr_data_control_manager_v1;
struct zwlr_data_control_device_v1;
struct zwlr_data_control_source_v1;

namespace quillon::platform::wayland {

// Pastes into whichever surface has the keyboard focus, on a Wayland connection of the program's
// own: the text goes on the seat's clipboard through the data-control protocol (which needs no
// focus of ours), then the paste keys (Ctrl down, V down, V up, Ctrl up) come from a keyboard of
// the virtual-keyboard protocol.
//
// Both go over the one connection, in order, and the clipboard is in place before
// SetClipboardText returns: the focus change that the caller makes next over sway's IPC cannot
// overtake it. (Qt's clipboard goes over Qt's connection, flushed when Qt's event loop next
// waits: an editor given the focus before then reads the old clipboard.)
//
// The keys are read with a keymap of our own (the default US layout), so V is V whatever layout
// the user types with; the compositor hands that keymap to the focused application with the keys,
// and the user's own keymap comes back with the next real key press.
class WaylandPaster {
public:
    // Connects to the compositor of WAYLAND_DISPLAY; nullptr when it offers no virtual keyboard.
    // Without data control, SetClipboardText refuses and the caller uses Qt's clipboard.
    static std::unique_ptr<WaylandPaster> Connect();
    ~WaylandPaster();
    WaylandPaster(const WaylandPaster&) = delete;
    WaylandPaster& operator=(const WaylandPaster&) = delete;

    // Whether the compositor offers data control.
    bool CanSetClipboard() const { return dataDevice_ != nullptr; }
    // Replaces the clipboard's content with the UTF-8 text (an empty text empties it) and waits
    // until the compositor has taken it. The text is served until another client takes the
    // clipboard. False without data control or once the connection is lost.
    bool SetClipboardText(std::string_view text);

    // Queues the four keys and hands them to the compositor without waiting for it. False once
    // the connection is lost.
    bool SendPasteKeys();
    // One key (an X keysym) down and up, with Ctrl held around it or not. False also when our
    // keymap has no key for it.
    bool SendKey(std::uint32_t keysym, bool withControl);

private:
    struct Globals;
    struct Source;
    WaylandPaster() = default;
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
    zwlr_data_control_manager_v1* dataManager_ = nullptr;
    zwlr_data_control_device_v1* dataDevice_ = nullptr;
    zwlr_data_control_source_v1* source_ = nullptr;  // ours while it holds the clipboard
    std::string clipboardText_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace quillon::platform::wayland

/*
 * Pastes into other windows through a Wayland connection of its own: the clipboard through the wlr
 * data-control protocol, and keys through the virtual-keyboard protocol. Connect runs SetUp, which
 * binds the seat and both managers from the registry, builds a US keymap and hands it to the
 * compositor through a memory file. The seat and the virtual-keyboard manager are required; data
 * control is optional. SetClipboardText stores the text in clipboardText_, which Source::Send
 * serves to readers, and SendPasteKeys then types Ctrl+V. A socket notifier calls ReadEvents
 * whenever the compositor sends events.
 */
#include "platform/wayland/wayland_paster.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

namespace quillon::platform::wayland {
namespace {

// For example, xkb key code 55 is evdev code 47, the V key.
constexpr std::uint32_t kEvdevOffset = 8;  // xkb key codes are evdev codes plus 8
constexpr std::uint32_t kReleased = 0;
constexpr std::uint32_t kPressed = 1;

// Lets a plain C free function serve as a unique_ptr deleter.
template <typename T, void (*Free)(T*)>
struct Freeing {
    void operator()(T* p) const { Free(p); }
};
using XkbContext = std::unique_ptr<xkb_context, Freeing<xkb_context, xkb_context_unref>>;

// xkb_keymap_get_as_string returns text allocated with malloc, which must be freed with free.
struct FreeText {
    void operator()(char* text) const { std::free(text); }
};

// Owns a file descriptor and closes it on destruction; a negative value, such as a failed
// memfd_create, is never closed.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The evdev code of the first key that types `keysym` without modifiers, or 0.
std::uint32_t KeyOf(xkb_keymap* keymap, xkb_keysym_t keysym) {
    // Only the first layout and its first level are searched, so a keysym that needs Shift or
    // another level is not found; the lowest matching key code wins.
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= xkb_keymap_max_keycode(keymap);
         ++key) {
        const xkb_keysym_t* syms = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap, key, 0, 0, &syms);
        for (int i = 0; i < count; ++i) {
            // The bound keeps the subtraction from wrapping for codes below 8; a result of 0
            // doubles as "not found".
            if (syms[i] == keysym && key >= kEvdevOffset) {
                return key - kEvdevOffset;
            }
        }
    }
    return 0;
}

// The protocol's timestamps are 32-bit milliseconds; the cast keeps the low bits, so the value
// wraps about every 49.7 days.
std::uint32_t NowMs() {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

}  // namespace

// Registry listener: binds the globals the paster needs as the compositor announces them during
// the first round trip.
struct WaylandPaster::Globals {
    static void Add(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                    std::uint32_t) {
        auto* self = static_cast<WaylandPaster*>(data);
        const std::string_view offered(interface);
        // Only the first announced global of each kind is bound, always at version 1.
        if (offered == wl_seat_interface.name && self->seat_ == nullptr) {
            self->seat_ =
                static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        } else if (offered == zwlr_data_control_manager_v1_interface.name &&
                   self->dataManager_ == nullptr) {
            self->dataManager_ = static_cast<zwlr_data_control_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
        } else if (offered == zwp_virtual_keyboard_manager_v1_interface.name &&
                   self->manager_ == nullptr) {
            self->manager_ = static_cast<zwp_virtual_keyboard_manager_v1*>(
                wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
        }
    }
    // A removed global is ignored.
    static void Remove(void*, wl_registry*, std::uint32_t) {}
    static constexpr wl_registry_listener kListener = {&Add, &Remove};
};

// Our clipboard source: serves the text to whoever reads the clipboard.
struct WaylandPaster::Source {
    // Called by the compositor when a client reads the clipboard: writes the whole text to the
    // given descriptor whatever MIME type was asked for, and the descriptor is closed on return.
    static void Send(void* data, zwlr_data_control_source_v1*, const char*, std::int32_t fd) {
        const std::string& text = static_cast<WaylandPaster*>(data)->clipboardText_;
        const Fd target(fd);
        // A name is a few bytes: the pipe takes it at once. A reader that went away makes the
        // write fail, and must not end the program with SIGPIPE: the signal stays blocked on this
        // thread for the write, and one it raised is taken before the block is lifted.
        sigset_t pipe;
        sigset_t before;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, &before);
        bool broken = false;
        for (std::size_t written = 0; written < text.size();) {
            const ssize_t n = write(target.get(), text.data() + written, text.size() - written);
            if (n <= 0) {
                // Only EPIPE counts as a broken reader whose signal must be taken; any other error
                // or a zero-byte write just ends the copy.
                broken = n < 0 && errno == EPIPE;
                break;
            }
            written += static_cast<std::size_t>(n);
        }
        if (broken) {
            const timespec now{};
            // A zero timeout takes a pending SIGPIPE off the thread without waiting, so restoring
            // the old mask does not deliver it.
            sigtimedwait(&pipe, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
    // The compositor cancels our source when another client takes the clipboard; source_ is
    // cleared only when it is this source, so the destructor never destroys it a second time.
    static void Cancelled(void* data, zwlr_data_control_source_v1* source) {
        auto* self = static_cast<WaylandPaster*>(data);
        if (self->source_ == source) {
            self->source_ = nullptr;
        }
        zwlr_data_control_source_v1_destroy(source);
    }
    static constexpr zwlr_data_control_source_v1_listener kListener = {&Send, &Cancelled};
};

namespace {

// Offers of other clients on the device: not read, only released.
struct DeviceEvents {
    static void DataOffer(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1*) {}
    // Each selection offer from any client arrives as a new object that would stay alive unless
    // destroyed here.
    static void Selection(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
        if (offer != nullptr) {
            zwlr_data_control_offer_v1_destroy(offer);
        }
    }
    static void Finished(void*, zwlr_data_control_device_v1*) {}
    static constexpr zwlr_data_control_device_v1_listener kListener = {&DataOffer, &Selection,
                                                                       &Finished};
};

}  // namespace

void WaylandPaster::KeymapDeleter::operator()(xkb_keymap* keymap) const {
    xkb_keymap_unref(keymap);
}

void WaylandPaster::DisplayDeleter::operator()(wl_display* display) const {
    wl_display_disconnect(display);
}

// The constructor is private, so every paster comes from here and is fully set up or not returned
// at all.
std::unique_ptr<WaylandPaster> WaylandPaster::Connect() {
    std::unique_ptr<WaylandPaster> paster(new WaylandPaster);
    if (!paster->SetUp()) {
        return nullptr;
    }
    return paster;
}

bool WaylandPaster::SetUp() {
    // A null name makes libwayland use WAYLAND_DISPLAY, or its default socket.
    display_.reset(wl_display_connect(nullptr));
    if (!display_) {
        return false;
    }
    registry_ = wl_display_get_registry(display_.get());
    wl_registry_add_listener(registry_, &Globals::kListener, this);
    // The round trip makes the compositor announce every global before the checks, so Add has
    // bound whatever exists.
    if (wl_display_roundtrip(display_.get()) < 0 || seat_ == nullptr || manager_ == nullptr) {
        return false;
    }

    // Without environment names the user's XKB_DEFAULT_ settings cannot change the keymap, so V
    // and Ctrl stay where KeyOf finds them.
    const XkbContext context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    keymap_.reset(
        context ? xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS)
                : nullptr);
    if (!keymap_) {
        return false;
    }
    controlKey_ = KeyOf(keymap_.get(), XKB_KEY_Control_L);
    const xkb_mod_index_t control = xkb_keymap_mod_get_index(keymap_.get(), XKB_MOD_NAME_CTRL);
    // Pasting needs a left Ctrl key, an unshifted v key and a Control modifier in the keymap;
    // without any of them setup fails.
    if (controlKey_ == 0 || KeyOf(keymap_.get(), XKB_KEY_v) == 0 || control == XKB_MOD_INVALID) {
        return false;
    }
    // The protocol takes modifiers as a bit mask; for example, an index of 2 gives the mask 4.
    controlMask_ = 1u << control;

    // The compositor maps the keymap from a file: the text with its closing NUL.
    std::unique_ptr<char, FreeText> text(
        xkb_keymap_get_as_string(keymap_.get(), XKB_KEYMAP_FORMAT_TEXT_V1));
    if (!text) {
        return false;
    }
    // The length with the closing NUL; the same size is passed with the keymap request.
    const std::size_t size = std::strlen(text.get()) + 1;
    // The descriptor stays open until the end of SetUp, after the round trip below has sent the
    // keymap request that carries it.
    const Fd file(memfd_create("quillon-keymap", MFD_CLOEXEC));
    if (file.get() < 0 || write(file.get(), text.get(), size) != static_cast<ssize_t>(size)) {
        return false;
    }
    // Without a data-control manager there is no data device, and SetClipboardText then always
    // returns false.
    if (dataManager_ != nullptr) {
        dataDevice_ = zwlr_data_control_manager_v1_get_data_device(dataManager_, seat_);
        zwlr_data_control_device_v1_add_listener(dataDevice_, &DeviceEvents::kListener, this);
    }
    keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager_, seat_);
    zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, file.get(),
                                   static_cast<std::uint32_t>(size));
    // A compositor that refuses us closes the connection: the round trip tells.
    if (wl_display_roundtrip(display_.get()) < 0) {
        return false;
    }
    // Reads the compositor's events as they arrive on the Qt thread, so the socket does not fill
    // up between pastes.
    notifier_ =
        std::make_unique<QSocketNotifier>(wl_display_get_fd(display_.get()), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { ReadEvents(); });
    return true;
}

WaylandPaster::~WaylandPaster() {
    // The notifier goes first so that ReadEvents cannot run while the objects below are destroyed.
    notifier_.reset();
    if (keyboard_ != nullptr) {
        zwp_virtual_keyboard_v1_destroy(keyboard_);
    }
    if (source_ != nullptr) {
        zwlr_data_control_source_v1_destroy(source_);
    }
    if (dataDevice_ != nullptr) {
        zwlr_data_control_device_v1_destroy(dataDevice_);
    }
    if (dataManager_ != nullptr) {
        zwlr_data_control_manager_v1_destroy(dataManager_);
    }
    if (manager_ != nullptr) {
        zwp_virtual_keyboard_manager_v1_destroy(manager_);
    }
    if (seat_ != nullptr) {
        wl_seat_destroy(seat_);
    }
    if (registry_ != nullptr) {
        wl_registry_destroy(registry_);
    }
    if (display_) {
        // The keys sent last are handled before the keyboard goes.
        wl_display_roundtrip(display_.get());
    }
}

// The compositor's few events for us (the seat's) are read as they come, so they never fill the
// socket.
void WaylandPaster::ReadEvents() {
    wl_display* display = display_.get();
    // libwayland's read pattern: prepare_read fails while events are queued, so those are
    // dispatched first until a read may start.
    while (wl_display_prepare_read(display) != 0) {
        wl_display_dispatch_pending(display);
    }
    // On a read error the notifier is switched off, so a dead socket does not keep firing it.
    if (wl_display_read_events(display) < 0) {
        notifier_->setEnabled(false);
        return;
    }
    wl_display_dispatch_pending(display);
}

bool WaylandPaster::SetClipboardText(std::string_view text) {
    wl_display* display = display_.get();
    // A connection with a protocol error accepts no more requests, so nothing is attempted.
    if (dataDevice_ == nullptr || wl_display_get_error(display) != 0) {
        return false;
    }
    // The old source is kept until the new selection is set and then destroyed, so it is not freed
    // while it is still the selection.
    zwlr_data_control_source_v1* previous = source_;
    source_ = nullptr;
    // An empty text sets a null selection, which clears the clipboard.
    if (!text.empty()) {
        clipboardText_ = text;
        source_ = zwlr_data_control_manager_v1_create_data_source(dataManager_);
        zwlr_data_control_source_v1_add_listener(source_, &Source::kListener, this);
        // Both the MIME types and the X11-style target names are offered, and Send serves the same
        // bytes for each.
        for (const char* type :
             {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "STRING", "TEXT"}) {
            zwlr_data_control_source_v1_offer(source_, type);
        }
    }
    zwlr_data_control_device_v1_set_selection(dataDevice_, source_);
    if (previous != nullptr) {
        zwlr_data_control_source_v1_destroy(previous);
    }
    // The round trip makes the compositor hold the new selection before the paste keys that
    // usually follow.
    return wl_display_roundtrip(display) >= 0;
}

bool WaylandPaster::SendPasteKeys() {
    return SendKey(XKB_KEY_v, true);
}

bool WaylandPaster::SendKey(std::uint32_t keysym, bool withControl) {
    wl_display* display = display_.get();
    const std::uint32_t key = KeyOf(keymap_.get(), keysym);
    if (wl_display_get_error(display) != 0 || key == 0) {
        return false;
    }
    // The compositor takes the modifier state as we tell it, not from the keys.
    const std::uint32_t time = NowMs();
    // Ctrl goes down first and the modifier mask follows it; on the way back Ctrl goes up and the
    // mask is cleared, so the V press falls between the two masks.
    if (withControl) {
        zwp_virtual_keyboard_v1_key(keyboard_, time, controlKey_, kPressed);
        zwp_virtual_keyboard_v1_modifiers(keyboard_, controlMask_, 0, 0, 0);
    }
    zwp_virtual_keyboard_v1_key(keyboard_, time, key, kPressed);
    zwp_virtual_keyboard_v1_key(keyboard_, time, key, kReleased);
    if (withControl) {
        zwp_virtual_keyboard_v1_key(keyboard_, time, controlKey_, kReleased);
        zwp_virtual_keyboard_v1_modifiers(keyboard_, 0, 0, 0, 0);
    }
    // Flushing sends the requests without waiting for the compositor; it fails only when the
    // socket cannot be written.
    return wl_display_flush(display) >= 0;
}

}  // namespace quillon::platform::wayland

/*
 * Keeps the hot-key registrations and turns each one into passive key grabs on the root window:
 * one grab per keycode of the combination's keysym, for each NumLock and CapsLock state. Register
 * and Unregister edit the list and grab or ungrab through GrabKeys and UngrabKeys. Regrab rebuilds
 * all grabs after a map change. HandleEvent matches root-window key presses against the recorded
 * grabs and calls the handlers. keysDown_ and the last release are kept between events so that a
 * first press can be told apart from an autorepeat.
 */
#include "platform/x11/x11_hot_key_grabber.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>

namespace quillon::platform::x11 {

X11HotKeyGrabber::X11HotKeyGrabber(const XcbConnection& connection, const KeyboardMap& keyboard,
                                   KeysymLookup keysymOf)
    : connection_(connection), keyboard_(keyboard), keysymOf_(std::move(keysymOf)) {}

// Releases the grabs still held, and Flush sends the queued ungrab requests before the object goes
// away.
X11HotKeyGrabber::~X11HotKeyGrabber() {
    for (Registration& registration : registrations_) {
        UngrabKeys(registration);
    }
    connection_.Flush();
}

// Another (owner, id) pair with an equal combination is refused before any request is sent.
// Re-registering a pair under the same name replaces its earlier combination.
int X11HotKeyGrabber::Register(WindowId owner, int id, HotKeyCombination combination,
                               desktop::HotKeyGrabber::PressedHandler onPressed) {
    // Bits outside kModAll are dropped, so they cannot make two equal combinations compare
    // unequal.
    combination.modifiers &= kModAll;
    auto sameName = [owner, id](const Registration& r) { return r.owner == owner && r.id == id; };
    for (const Registration& r : registrations_) {
        if (!sameName(r) && r.combination == combination) {
            return desktop::kHotKeyAlreadyRegistered;
        }
    }
    auto previous = std::find_if(registrations_.begin(), registrations_.end(), sameName);
    // Same pair, same combination and live grabs: only the handler changes. A previous
    // registration left without grabs is grabbed again instead.
    if (previous != registrations_.end() && previous->combination == combination &&
        !previous->grabs.empty()) {
        previous->onPressed = std::move(onPressed);
        return desktop::kHotKeyOk;
    }

    // modifiers and grabs start empty; GrabKeys fills both.
    Registration registration{owner, id, combination, std::move(onPressed), 0, {}};
    const int result = GrabKeys(registration);
    // On failure, any earlier registration of the pair keeps its combination and grabs. Flush
    // sends the ungrabs that GrabKeys queued.
    if (result != desktop::kHotKeyOk) {
        connection_.Flush();
        return result;
    }
    if (previous != registrations_.end()) {
        // Release what the pair held before, except grabs the new combination shares.
        std::erase_if(previous->grabs, [&registration](const Grab& old) {
            return std::any_of(registration.grabs.begin(), registration.grabs.end(),
                               [&old](const Grab& g) {
                                   return g.keycode == old.keycode && g.modifiers == old.modifiers;
                               });
        });
        // Shared keycode and modifier pairs were removed from the old list first, because
        // ungrabbing them here would drop the grabs just made for the new combination.
        UngrabKeys(*previous);
        *previous = std::move(registration);
    } else {
        registrations_.push_back(std::move(registration));
    }
    connection_.Flush();
    return desktop::kHotKeyOk;
}

// An unknown pair is ignored.
void X11HotKeyGrabber::Unregister(WindowId owner, int id) {
    auto it =
        std::find_if(registrations_.begin(), registrations_.end(),
                     [owner, id](const Registration& r) { return r.owner == owner && r.id == id; });
    if (it == registrations_.end()) {
        return;
    }
    UngrabKeys(*it);
    registrations_.erase(it);
    // A round trip, so the keys are free for other clients once Unregister returns.
    connection_.Sync();
}

// Shift, Control and whatever bits the map gives Alt and Super. Lock bits and other modifiers are
// masked out, like registration.modifiers, which never holds lock bits.
std::uint16_t X11HotKeyGrabber::RelevantModifiers() const {
    const ModifierMasks masks = keyboard_.Masks();
    return static_cast<std::uint16_t>(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | masks.alt |
                                      masks.super);
}

// Fails with kHotKeyNoSuchKey when the virtual key has no keysym, the keysym has no keycode, or
// Alt or Win is asked for on a map that has no such modifier.
int X11HotKeyGrabber::GrabKeys(Registration& registration) {
    registration.grabs.clear();
    const HotKeyCombination& combination = registration.combination;
    const std::uint32_t keysym = keysymOf_(combination.virtualKey);
    const std::vector<xcb_keycode_t> keycodes =
        keysym != 0 ? keyboard_.KeycodesFor(keysym) : std::vector<xcb_keycode_t>{};
    if (keycodes.empty()) {
        return desktop::kHotKeyNoSuchKey;
    }

    const ModifierMasks masks = keyboard_.Masks();
    std::uint16_t modifiers = 0;
    if ((combination.modifiers & kModShift) != 0) {
        modifiers |= XCB_MOD_MASK_SHIFT;
    }
    if ((combination.modifiers & kModControl) != 0) {
        modifiers |= XCB_MOD_MASK_CONTROL;
    }
    if ((combination.modifiers & kModAlt) != 0) {
        if (masks.alt == 0) {
            return desktop::kHotKeyNoSuchKey;
        }
        modifiers |= masks.alt;
    }
    if ((combination.modifiers & kModWin) != 0) {
        if (masks.super == 0) {
            return desktop::kHotKeyNoSuchKey;
        }
        modifiers |= masks.super;
    }
    registration.modifiers = modifiers;

    // NumLock and CapsLock take part in the comparison, so the combination is grabbed for each
    // of their states. A map without NumLock has two states only.
    const std::array<std::uint16_t, 4> lockStates = {
        0, masks.numLock, XCB_MOD_MASK_LOCK,
        static_cast<std::uint16_t>(masks.numLock | XCB_MOD_MASK_LOCK)};
    // Example: Control (0x04) with NumLock on 0x10 gives 0x04, 0x14, 0x06 and 0x16. With numLock
    // 0, the duplicates collapse to 0x04 and 0x06.
    std::vector<std::uint16_t> variants;
    for (std::uint16_t lock : lockStates) {
        const auto full = static_cast<std::uint16_t>(modifiers | lock);
        if (std::find(variants.begin(), variants.end(), full) == variants.end()) {
            variants.push_back(full);
        }
    }

    // All requests are queued before the first check, so the errors come back together instead of
    // one round trip per grab.
    xcb_connection_t* c = connection_.get();
    std::vector<std::pair<Grab, xcb_void_cookie_t>> pending;
    for (xcb_keycode_t keycode : keycodes) {
        for (std::uint16_t variant : variants) {
            pending.emplace_back(Grab{keycode, variant},
                                 xcb_grab_key_checked(c, 0, connection_.Root(), variant, keycode,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
    }
    int result = desktop::kHotKeyOk;
    // Only the first error sets the result. BadAccess, meaning another client holds the grab,
    // becomes kHotKeyAlreadyRegistered; any other X error code is returned as it is.
    for (auto& [grab, cookie] : pending) {
        XcbPtr<xcb_generic_error_t> error(xcb_request_check(c, cookie));
        if (!error) {
            registration.grabs.push_back(grab);
        } else if (result == desktop::kHotKeyOk) {
            result = error->error_code == XCB_ACCESS ? desktop::kHotKeyAlreadyRegistered
                                                     : static_cast<int>(error->error_code);
        }
    }
    // Releases the grabs that did succeed, so a refused combination keeps nothing grabbed.
    if (result != desktop::kHotKeyOk) {
        UngrabKeys(registration);
    }
    return result;
}

// Only queues the ungrabs; callers flush or sync afterwards.
void X11HotKeyGrabber::UngrabKeys(Registration& registration) {
    for (const Grab& grab : registration.grabs) {
        xcb_ungrab_key(connection_.get(), grab.keycode, connection_.Root(), grab.modifiers);
    }
    registration.grabs.clear();
}

// keysDown_ holds keycodes of the old map, so it is emptied.
void X11HotKeyGrabber::Regrab() {
    keysDown_.clear();
    // Release everything first: a key of one registration may now be the key of another.
    for (Registration& registration : registrations_) {
        UngrabKeys(registration);
    }
    for (Registration& registration : registrations_) {
        // A combination the new map cannot type, or that another client took meanwhile,
        // stays registered without grabs until the map changes again.
        GrabKeys(registration);
    }
    connection_.Flush();
}

bool X11HotKeyGrabber::HandleEvent(const xcb_generic_event_t* event) {
    // The top bit of response_type marks events sent by SendEvent; masking it handles those like
    // the server's own.
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == XCB_KEY_RELEASE) {
        const auto* release = reinterpret_cast<const xcb_key_release_event_t*>(event);
        // Only the release of a key pressed through a grab is ours. Its key and time let the next
        // press recognise an autorepeat pair.
        if (keysDown_.erase(release->detail) == 0) {
            return false;
        }
        lastReleasedKey_ = release->detail;
        lastReleaseTime_ = release->time;
        return true;
    }
    if (type != XCB_KEY_PRESS) {
        return false;
    }
    const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
    // Grabs are made on the root window only, so presses reported for other windows are not ours.
    if (press->event != connection_.Root()) {
        return false;
    }
    // A held key repeats. With detectable autorepeat the repeats come without releases; without
    // it each repeat is a release and a press with the same time.
    const bool repeat = keysDown_.contains(press->detail) ||
                        (press->detail == lastReleasedKey_ && press->time == lastReleaseTime_);
    keysDown_.insert(press->detail);
    // A repeat is consumed without calling handlers, so holding a hot key fires it once.
    if (repeat) {
        return true;
    }

    // Example: with NumLock on Mod2 and Alt on Mod1, Ctrl pressed with NumLock on reports 0x14,
    // which masks to 0x04 and equals a Ctrl registration's modifiers.
    const auto state = static_cast<std::uint16_t>(press->state & RelevantModifiers());
    std::vector<std::tuple<desktop::HotKeyGrabber::PressedHandler, int, HotKeyCombination>> toCall;
    for (const Registration& r : registrations_) {
        // The key is matched on its keycode alone; the modifiers are compared through r.modifiers.
        const bool onKey = std::any_of(r.grabs.begin(), r.grabs.end(), [press](const Grab& g) {
            return g.keycode == press->detail;
        });
        if (onKey && r.modifiers == state && r.onPressed) {
            toCall.emplace_back(r.onPressed, r.id, r.combination);
        }
    }
    // Handlers may register or unregister; they run on copies, after the search.
    for (auto& [handler, id, combination] : toCall) {
        handler(id, combination);
    }
    // Any first press on the root window counts as ours, even when no registration matched it.
    return true;
}

}  // namespace quillon::platform::x11

/*
 * Binds global hot keys in sway over IPC: each registration becomes a `bindsym` to a `nop` command
 * unique to this process, owner and id, and a binding event carrying that command calls the
 * registration's handler. Registrations are kept in a vector searched by owner and id, and every
 * one still held is unbound in the destructor.
 */
#include "platform/wayland/sway_hot_key_grabber.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <tuple>
#include <utility>

#include "platform/wayland/sway_keys.h"

namespace quillon::platform::wayland {
namespace {

constexpr std::chrono::milliseconds kCommandTimeout{500};

}  // namespace

SwayHotKeyGrabber::SwayHotKeyGrabber(SwayIpcSocket& commands,
                                     std::vector<HotKeyCombination> configBindings)
    : commands_(commands), configBindings_(std::move(configBindings)) {}

SwayHotKeyGrabber::~SwayHotKeyGrabber() {
    for (const Registration& registration : registrations_) {
        Unbind(registration);
    }
}

// True only when sway answered within 500 ms and CommandsSucceeded accepts its reply.
bool SwayHotKeyGrabber::Run(const std::string& command) {
    const std::optional<std::string> reply =
        commands_.Request(sway_ipc::kRunCommand, command, kCommandTimeout);
    return reply && CommandsSucceeded(*reply);
}

void SwayHotKeyGrabber::Unbind(const Registration& registration) {
    Run("unbindsym " + registration.keys);
}

int SwayHotKeyGrabber::Register(WindowId owner, int id, HotKeyCombination combination,
                                PressedHandler onPressed) {
    // Bits outside kModAll are dropped first, so the taken check and the stored combination
    // compare only those modifiers.
    combination.modifiers &= kModAll;
    const std::optional<std::string> keys = SwayKeysOf(combination);
    auto sameName = [owner, id](const Registration& r) { return r.owner == owner && r.id == id; };
    auto previous = std::find_if(registrations_.begin(), registrations_.end(), sameName);
    // An earlier registration under the same owner and id is released before anything is checked,
    // so a new combination that fails leaves that name with no hot key at all.
    if (previous != registrations_.end()) {
        Unbind(*previous);
        registrations_.erase(previous);
    }
    if (!keys) {
        return desktop::kHotKeyNoSuchKey;
    }
    const bool taken =
        std::any_of(registrations_.begin(), registrations_.end(),
                    [&](const Registration& r) { return r.combination == combination; }) ||
        std::find(configBindings_.begin(), configBindings_.end(), combination) !=
            configBindings_.end();
    if (taken) {
        return desktop::kHotKeyAlreadyRegistered;
    }
    Registration registration{owner, id, combination, *keys, {}, std::move(onPressed)};
    // With pid 1234, owner 7 and id 2 the command is "nop quillon-1234-7-2"; HandleBindingEvent
    // matches events on this exact text.
    registration.command = "nop quillon-" + std::to_string(getpid()) + "-" + std::to_string(owner) +
                           "-" + std::to_string(id);
    // Held down, the key runs its binding once: a repeat would toggle the window back and forth.
    if (!Run("bindsym --no-repeat --no-warn " + *keys + " " + registration.command)) {
        // A binding that sway refuses is reported as kHotKeyNoSuchKey, and nothing is stored.
        return desktop::kHotKeyNoSuchKey;
    }
    registrations_.push_back(std::move(registration));
    return desktop::kHotKeyOk;
}

void SwayHotKeyGrabber::Unregister(WindowId owner, int id) {
    auto it =
        std::find_if(registrations_.begin(), registrations_.end(),
                     [owner, id](const Registration& r) { return r.owner == owner && r.id == id; });
    if (it == registrations_.end()) {
        return;
    }
    Unbind(*it);
    registrations_.erase(it);
}

void SwayHotKeyGrabber::HandleBindingEvent(const SwayBindingEvent& event) {
    std::vector<std::tuple<PressedHandler, int, HotKeyCombination>> toCall;
    for (const Registration& r : registrations_) {
        // A registration without a handler is still bound in sway but is never called.
        if (r.command == event.command && r.onPressed) {
            // Sway names the keys it matched; where it names them in a way a stored combination
            // cannot hold, the registered combination stands for them.
            toCall.emplace_back(
                r.onPressed, r.id,
                CombinationOfSwayBinding(event.modifiers, event.symbol).value_or(r.combination));
        }
    }
    // Handlers may register or unregister; they run on copies, after the search.
    for (auto& [handler, id, combination] : toCall) {
        handler(id, combination);
    }
}

}  // namespace quillon::platform::wayland

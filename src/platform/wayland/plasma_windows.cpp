/*
 * Follows KWin's window list over a Wayland connection of its own and tracks which window is
 * active. The constructor binds the window-management global from the registry. KWin then reports
 * each window by uuid (Added), and that window's proxy gets title, pid, state and unmapped events
 * (StateChanged, Removed). A socket notifier feeds later events to Dispatch from the Qt event
 * loop, and ForegroundWindow also runs events already read. Ids handed out are KWin's ids with the
 * compositor tag; the program's own Qt windows are matched to KWin's entries by process id and
 * title.
 */
#include "platform/wayland/plasma_windows.h"

#include <wayland-client.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <utility>

#include "plasma-window-management-client-protocol.h"
#include "platform/wayland/own_windows.h"

namespace quillon::platform::wayland {
namespace {

// Version 13 reports windows with their uuids; 16 is the newest this program knows.
constexpr std::uint32_t kLowestVersion = 13;
// Binding at most this version keeps KWin from sending events newer than the listeners know.
constexpr std::uint32_t kHighestVersion = 16;

std::uint32_t OwnProcess() {
    return static_cast<std::uint32_t>(QCoreApplication::applicationPid());
}

// Each window proxy's user data is its Window, owned by windows_ through a unique_ptr, so the
// address holds for as long as the entry exists.
PlasmaWindows::Window& WindowOf(void* data) {
    return *static_cast<PlasmaWindows::Window*>(data);
}

// Only title, state, pid and unmapped are kept. Every slot still has a handler, because libwayland
// calls whichever event arrives.
const org_kde_plasma_window_listener kWindowListener = {
    .title_changed = [](void* data, org_kde_plasma_window*,
                        const char* title) { WindowOf(data).title = QString::fromUtf8(title); },
    .app_id_changed = [](void*, org_kde_plasma_window*, const char*) {},
    .state_changed =
        [](void* data, org_kde_plasma_window*, std::uint32_t state) {
            PlasmaWindows::Window& window = WindowOf(data);
            window.owner->StateChanged(window, state);
        },
    .virtual_desktop_changed = [](void*, org_kde_plasma_window*, std::int32_t) {},
    .themed_icon_name_changed = [](void*, org_kde_plasma_window*, const char*) {},
    .unmapped =
        [](void* data, org_kde_plasma_window*) {
            PlasmaWindows::Window& window = WindowOf(data);
            window.owner->Removed(window);
        },
    .initial_state = [](void*, org_kde_plasma_window*) {},
    .parent_window = [](void*, org_kde_plasma_window*, org_kde_plasma_window*) {},
    .geometry = [](void*, org_kde_plasma_window*, std::int32_t, std::int32_t, std::uint32_t,
                   std::uint32_t) {},
    .icon_changed = [](void*, org_kde_plasma_window*) {},
    .pid_changed = [](void* data, org_kde_plasma_window*,
                      std::uint32_t pid) { WindowOf(data).pid = pid; },
    .virtual_desktop_entered = [](void*, org_kde_plasma_window*, const char*) {},
    .virtual_desktop_left = [](void*, org_kde_plasma_window*, const char*) {},
    .application_menu = [](void*, org_kde_plasma_window*, const char*, const char*) {},
    .activity_entered = [](void*, org_kde_plasma_window*, const char*) {},
    .activity_left = [](void*, org_kde_plasma_window*, const char*) {},
    .resource_name_changed = [](void*, org_kde_plasma_window*, const char*) {},
};

// Windows are taken only from window_with_uuid; the older window event by id is ignored.
const org_kde_plasma_window_management_listener kManagementListener = {
    .show_desktop_changed = [](void*, org_kde_plasma_window_management*, std::uint32_t) {},
    .window = [](void*, org_kde_plasma_window_management*, std::uint32_t) {},
    .stacking_order_changed = [](void*, org_kde_plasma_window_management*, wl_array*) {},
    .stacking_order_uuid_changed = [](void*, org_kde_plasma_window_management*, const char*) {},
    .window_with_uuid =
        [](void* data, org_kde_plasma_window_management*, std::uint32_t id, const char* uuid) {
            static_cast<PlasmaWindows*>(data)->Added(id, uuid);
        },
};

const wl_registry_listener kRegistryListener = {
    .global =
        [](void* data, wl_registry* registry, std::uint32_t name, const char* interface,
           std::uint32_t version) {
            // Globals other than the window-management interface are not bound.
            if (std::strcmp(interface, org_kde_plasma_window_management_interface.name) == 0) {
                static_cast<PlasmaWindows*>(data)->Bind(registry, name, version);
            }
        },
    .global_remove = [](void*, wl_registry*, std::uint32_t) {},
};

}  // namespace

PlasmaWindows::PlasmaWindows() {
    // With nullptr, libwayland connects to the display the environment names. Without a display,
    // management_ stays null and Available is false.
    display_ = wl_display_connect(nullptr);
    if (display_ == nullptr) {
        return;
    }
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    // This roundtrip brings the registry's globals, and so Bind if KWin offers the protocol.
    wl_display_roundtrip(display_);
    if (management_ == nullptr) {
        return;
    }
    // The windows there are now, with their state.
    wl_display_roundtrip(display_);
    // The first roundtrip delivers window_with_uuid for each existing window. The
    // get_window_by_uuid requests made there are answered in the second, with each window's title,
    // pid and state.
    wl_display_roundtrip(display_);
    // From here on, events reach Dispatch whenever the connection's socket is readable.
    notifier_ =
        std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Dispatch(); });
}

PlasmaWindows::~PlasmaWindows() {
    // The notifier goes first, before the display whose socket it watches is disconnected.
    notifier_.reset();
    for (auto& [id, window] : windows_) {
        org_kde_plasma_window_destroy(window->proxy);
    }
    if (management_ != nullptr) {
        org_kde_plasma_window_management_destroy(management_);
    }
    if (registry_ != nullptr) {
        wl_registry_destroy(registry_);
    }
    if (display_ != nullptr) {
        wl_display_disconnect(display_);
    }
}

void PlasmaWindows::Bind(wl_registry* registry, std::uint32_t name, std::uint32_t version) {
    // Versions below 13 lack window_with_uuid. Once one global is bound, any later announcement is
    // ignored.
    if (version < kLowestVersion || management_ != nullptr) {
        return;
    }
    management_ = static_cast<org_kde_plasma_window_management*>(
        wl_registry_bind(registry, name, &org_kde_plasma_window_management_interface,
                         std::min(version, kHighestVersion)));
    org_kde_plasma_window_management_add_listener(management_, &kManagementListener, this);
}

void PlasmaWindows::Added(std::uint32_t id, const char* uuid) {
    auto window = std::make_unique<Window>();
    window->id = id;
    // The new proxy's events arrive only after a later flush and dispatch; until then pid, state
    // and title keep their defaults.
    window->proxy = org_kde_plasma_window_management_get_window_by_uuid(management_, uuid);
    window->owner = this;
    org_kde_plasma_window_add_listener(window->proxy, &kWindowListener, window.get());
    // The listener was given window.get() before the move; moving the unique_ptr leaves that
    // address unchanged.
    windows_[id] = std::move(window);
}

void PlasmaWindows::StateChanged(Window& window, std::uint32_t state) {
    window.state = state;
    // ACTIVE is one bit of the state mask, so a report that changes only other bits takes the else
    // branch and does not call changed_.
    const bool active = (state & ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE) != 0;
    // Only a change of the active window calls changed_. If window B reports active before window
    // A reports inactive, active_ is already B, so A's late report returns here.
    if (active && active_ != window.id) {
        active_ = window.id;
    } else if (!active && active_ == window.id) {
        active_ = 0;
    } else {
        return;
    }
    if (changed_) {
        changed_();
    }
}

void PlasmaWindows::Removed(Window& window) {
    // Copied first, because erase destroys the Window that window refers to.
    const std::uint32_t id = window.id;
    org_kde_plasma_window_destroy(window.proxy);
    windows_.erase(id);
    if (active_ == id) {
        active_ = 0;
        if (changed_) {
            changed_();
        }
    }
}

void PlasmaWindows::Dispatch() {
    // Reads the socket and runs the events. A negative result means the connection is broken, and
    // no more reads are attempted after that.
    if (wl_display_dispatch(display_) < 0) {
        notifier_->setEnabled(false);  // KWin went away
        return;
    }
    Flush();  // the requests for windows just reported
}

void PlasmaWindows::Flush() {
    wl_display_flush(display_);
}

WindowId PlasmaWindows::ForegroundWindow() {
    // Events that came in since the event loop last looked.
    if (display_ != nullptr) {
        // Runs events that are already queued without reading the socket. The result is 0 before
        // any window is active, or when the display never connected.
        wl_display_dispatch_pending(display_);
    }
    return FromCompositorId(active_);
}

bool PlasmaWindows::SetForegroundWindow(WindowId window) {
    if (management_ == nullptr) {
        return false;
    }
    Window* target = nullptr;
    if (IsCompositorWindow(window)) {
        // KWin's id is recovered by clearing the tag bit.
        const auto found = windows_.find(static_cast<std::uint32_t>(CompositorId(window)));
        target = found != windows_.end() ? found->second.get() : nullptr;
    } else if (OwnQtWindow(window) != nullptr) {
        // KWin knows the program's windows by process and title, not by Qt's ids.
        const QString title = OwnWindowTitle(window);
        // The first window of this process is taken as a fallback, and any later one whose title
        // equals the Qt window's replaces it. With several such titles, the last one in id order
        // wins.
        for (auto& [id, candidate] : windows_) {
            if (candidate->pid == OwnProcess() &&
                (target == nullptr || candidate->title == title)) {
                target = candidate.get();
            }
        }
    }
    if (target == nullptr) {
        return false;
    }
    // Sets only the ACTIVE bit (the mask, then the value). True means the request was sent, not
    // that KWin made the window active.
    org_kde_plasma_window_set_state(target->proxy, ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE,
                                    ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE);
    Flush();
    return true;
}

WindowId PlasmaWindows::FocusWindow() {
    // value_or evaluates its argument first, so ForegroundWindow runs pending events even while an
    // own window has the keyboard.
    return OwnKeyboardWindow().value_or(ForegroundWindow());
}

bool PlasmaWindows::BelongsTo(WindowId window, WindowId owner) {
    if (window == 0) {
        return false;
    }
    if (window == owner) {
        return true;
    }
    // Apart from equality, a window belongs to an owner only when it is a compositor window of
    // this process and the owner is one of the program's Qt windows.
    if (!IsCompositorWindow(window) || OwnQtWindow(owner) == nullptr) {
        return false;
    }
    const auto found = windows_.find(static_cast<std::uint32_t>(CompositorId(window)));
    return found != windows_.end() && found->second->pid == OwnProcess();
}

void PlasmaWindows::WatchForeground(std::function<void()> changed) {
    // Replaces any earlier callback. It is called from StateChanged and Removed, inside event
    // dispatch.
    changed_ = std::move(changed);
}

}  // namespace quillon::platform::wayland

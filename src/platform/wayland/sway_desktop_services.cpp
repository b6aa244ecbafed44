#include "platform/wayland/sway_desktop_services.h"

#include <unistd.h>

#include <QGuiApplication>
#include <QSize>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

namespace quillon::platform::wayland {
namespace {

// Sway answers a command at once; the bound keeps a hung compositor from freezing the window.
constexpr std::chrono::milliseconds kCommandTimeout{500};

}  // namespace

SwayDesktopServices::SwayDesktopServices(SwayIpcSocket& commands, std::function<void()> pump)
    : commands_(commands), pump_(std::move(pump)), ownPid_(getpid()) {}

void SwayDesktopServices::Reset(const std::vector<SwayWindow>& windows) {
    windows_.clear();
    toldSizes_.clear();
    focusOrder_.clear();
    focused_ = 0;
    for (const SwayWindow& window : windows) {
        windows_[window.id] = window;
        if (window.focused) {
            focused_ = window.id;
            focusOrder_.push_back(window.id);
        }
    }
}

void SwayDesktopServices::Focused(std::int64_t con) {
    std::erase(focusOrder_, con);
    focusOrder_.push_back(con);
    const bool changed = focused_ != con;
    focused_ = con;
    if (changed && changed_) {
        changed_();
    }
}

void SwayDesktopServices::HandleWindowEvent(const SwayWindowEvent& event) {
    const SwayWindow& window = event.window;
    if (event.change == "close") {
        windows_.erase(window.id);
        toldSizes_.erase(window.id);
        std::erase(focusOrder_, window.id);
        if (focused_ == window.id) {
            focused_ = 0;
            if (changed_) {
                changed_();
            }
        }
        return;
    }
    windows_[window.id] = window;
    if (event.change == "focus") {
        Focused(window.id);
    }
}

WindowId SwayDesktopServices::ForegroundWindow() {
    if (pump_) {
        pump_();
    }
    return static_cast<WindowId>(focused_);
}

WindowId SwayDesktopServices::FocusWindow() {
    return ForegroundWindow();  // sway gives the keyboard to whole windows only
}

std::optional<std::int64_t> SwayDesktopServices::ConOf(WindowId window) const {
    if (window == 0) {
        return std::nullopt;
    }
    const QWindow* own = QtWindow(window);
    if (own == nullptr) {
        return static_cast<std::int64_t>(window);
    }
    // Qt may add the application's name to the title it hands the compositor.
    const std::string title = own->title().toStdString();
    for (const auto& [con, known] : windows_) {
        if (known.pid == ownPid_ &&
            (known.title == title || known.title.starts_with(title + " "))) {
            return con;
        }
    }
    return std::nullopt;  // not shown yet
}

void SwayDesktopServices::TellSize(WindowId window, int width, int height) {
    const std::optional<std::int64_t> con = ConOf(window);
    if (!con) {
        return;  // not shown yet: sway takes the size Qt first shows it with
    }
    // Once told, sway keeps the size until we change it: the user's own resizing reaches us as a
    // new size too.
    const std::pair size{width, height};
    if (const auto told = toldSizes_.find(*con); told != toldSizes_.end() && told->second == size) {
        return;
    }
    toldSizes_[*con] = size;
    // Sway configures a window with a new size only when its container changes size: once the
    // window has drawn itself at the size, setting that same size is not a change. One pixel
    // more first makes it one, whichever comes first.
    const std::string resize = "[con_id=" + std::to_string(*con) + "] resize set width " +
                               std::to_string(width) + " px height ";
    commands_.Request(
        sway_ipc::kRunCommand,
        resize + std::to_string(height + 1) + " px; " + resize + std::to_string(height) + " px",
        kCommandTimeout);
}

void SwayDesktopServices::TellOwnSizes() {
    for (QWindow* own : QGuiApplication::allWindows()) {
        if (own->isTopLevel() && own->isVisible() && own->handle() != nullptr) {
            // The platform window's size: already the new one right after a resize, before Qt
            // reports it.
            const QSize size = own->geometry().size();
            TellSize(static_cast<WindowId>(own->winId()), size.width(), size.height());
        }
    }
}

QWindow* SwayDesktopServices::QtWindow(WindowId window) {
    for (QWindow* own : QGuiApplication::allWindows()) {
        if (own->handle() != nullptr && static_cast<WindowId>(own->winId()) == window) {
            return own;
        }
    }
    return nullptr;
}

bool SwayDesktopServices::IsOurs(std::int64_t con) const {
    const auto known = windows_.find(con);
    return known != windows_.end() && known->second.pid == ownPid_;
}

bool SwayDesktopServices::SetForegroundWindow(WindowId window) {
    const std::optional<std::int64_t> con = ConOf(window);
    if (!con) {
        return false;
    }
    const std::optional<std::string> reply = commands_.Request(
        sway_ipc::kRunCommand, "[con_id=" + std::to_string(*con) + "] focus", kCommandTimeout);
    if (!reply || !CommandsSucceeded(*reply)) {
        return false;
    }
    // The focus change has made sway configure our windows again, with the sizes it last gave
    // them: a window that has resized itself since (rolled up) would get its old size back.
    TellOwnSizes();
    // Sway has moved the keyboard before it answers; its event follows.
    Focused(*con);
    return true;
}

bool SwayDesktopServices::RaiseWindow(WindowId window) {
    // A tiling compositor has no stacking of its own to change: on top means focused.
    return SetForegroundWindow(window);
}

WindowId SwayDesktopServices::NextWindowBelow(WindowId ours) {
    const std::optional<std::int64_t> own = ConOf(ours);
    for (auto it = focusOrder_.rbegin(); it != focusOrder_.rend(); ++it) {
        if (*it != own && !IsOurs(*it) && windows_.contains(*it)) {
            return static_cast<WindowId>(*it);
        }
    }
    return 0;
}

bool SwayDesktopServices::BelongsTo(WindowId window, WindowId owner) {
    if (window == 0 || owner == 0) {
        return false;
    }
    if (window == owner || (OfThisProcess(window) && OfThisProcess(owner))) {
        return true;
    }
    const std::optional<std::int64_t> windowCon = ConOf(window);
    return windowCon && windowCon == ConOf(owner);
}

bool SwayDesktopServices::OfThisProcess(WindowId window) const {
    return QtWindow(window) != nullptr || IsOurs(static_cast<std::int64_t>(window));
}

}  // namespace quillon::platform::wayland

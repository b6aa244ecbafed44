#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/desktop/desktop_services.h"
#include "platform/wayland/sway_ipc.h"
#include "platform/wayland/sway_tree.h"

class QWindow;

namespace quillon::platform::wayland {

// The desktop's windows on sway, through its IPC: the windows and the focus are read once from
// the tree and then followed through window events; a window is brought forward with
// `[con_id=N] focus`.
//
// Other applications' windows are named by their con_id. The program's own windows are named, as
// everywhere, by Qt's window id; they are found in sway's tree as the windows of this process
// with the same title. Sway cannot say which window owns which, so every window of this process
// counts as belonging to every other.
class SwayDesktopServices final : public desktop::DesktopServices {
public:
    // `commands` takes requests; `pump` handles the events that have arrived so far.
    SwayDesktopServices(SwayIpcSocket& commands, std::function<void()> pump);

    // Starts afresh from a tree.
    void Reset(const std::vector<SwayWindow>& windows);
    void HandleWindowEvent(const SwayWindowEvent& event);

    bool Available() const override { return true; }
    WindowId ForegroundWindow() override;
    bool SetForegroundWindow(WindowId window) override;
    bool RaiseWindow(WindowId window) override;
    WindowId NextWindowBelow(WindowId ours) override;
    WindowId FocusWindow() override;
    bool BelongsTo(WindowId window, WindowId owner) override;
    desktop::HeldModifiers HeldModifierKeys() override { return {}; }
    void WatchForeground(std::function<void()> changed) override { changed_ = std::move(changed); }

private:
    // The con_id of a window: itself for another application's window, the sway window of this
    // process with the same title for one of Qt's (none while it is not shown).
    std::optional<std::int64_t> ConOf(WindowId window) const;
    bool IsOurs(std::int64_t con) const;
    bool OfThisProcess(WindowId window) const;
    // One of our windows, by Qt's window id.
    static QWindow* QtWindow(WindowId window);
    void Focused(std::int64_t con);
    // Tells sway the size one of our windows gave itself, unless it was told so already. Sway
    // repeats the size it last gave a window in every later configure (on each focus change), and
    // Qt takes that size as the compositor's wish: without this, a window that rolled itself up
    // would unroll at the next focus change.
    void TellSize(WindowId window, int width, int height);
    // TellSize for each of our windows shown.
    void TellOwnSizes();

    SwayIpcSocket& commands_;
    std::function<void()> pump_;
    std::function<void()> changed_;
    std::map<std::int64_t, SwayWindow> windows_;
    std::map<std::int64_t, std::pair<int, int>> toldSizes_;  // what we last told sway
    std::vector<std::int64_t> focusOrder_;                   // most recent last
    std::int64_t focused_ = 0;
    std::int64_t ownPid_;
};

}  // namespace quillon::platform::wayland

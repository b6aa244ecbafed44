#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/desktop/desktop_services.h"

class QSocketNotifier;
struct wl_display;
struct wl_registry;
struct org_kde_plasma_window;
struct org_kde_plasma_window_management;

namespace quillon::platform::wayland {

// KWin's windows through Plasma's window-management protocol, on a Wayland connection of the
// program's own (the one the task bar uses): every window with its process, title and state, so
// the active window is known from KWin's own reports, and any window can be activated.
class PlasmaWindows final : public QObject, public desktop::DesktopServices {
    Q_OBJECT
public:
    PlasmaWindows();
    ~PlasmaWindows() override;

    // False when KWin does not offer the protocol to this program.
    bool Available() const override { return management_ != nullptr; }
    WindowId ForegroundWindow() override;
    bool SetForegroundWindow(WindowId window) override;
    bool RaiseWindow(WindowId) override { return false; }
    WindowId NextWindowBelow(WindowId) override { return 0; }
    // The program's own window while it still has the keyboard (the compositor moves the keyboard
    // a moment after it reports another window active), else the active window.
    WindowId FocusWindow() override;
    bool BelongsTo(WindowId window, WindowId owner) override;
    desktop::HeldModifiers HeldModifierKeys() override { return {}; }
    void WatchForeground(std::function<void()> changed) override;

    // Every window KWin reports, by id.
    struct Window;
    const std::map<std::uint32_t, std::unique_ptr<Window>>& Windows() const { return windows_; }

    struct Window {
        PlasmaWindows* owner = nullptr;
        org_kde_plasma_window* proxy = nullptr;
        std::uint32_t id = 0;
        std::uint32_t pid = 0;
        std::uint32_t state = 0;
        QString title;
    };

    // Called from the protocol's listeners.
    void Added(std::uint32_t id, const char* uuid);
    void StateChanged(Window& window, std::uint32_t state);
    void Removed(Window& window);
    void Bind(wl_registry* registry, std::uint32_t name, std::uint32_t version);

private:
    void Dispatch();
    void Flush();

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    org_kde_plasma_window_management* management_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::map<std::uint32_t, std::unique_ptr<Window>> windows_;
    std::uint32_t active_ = 0;
    std::function<void()> changed_;
};

}  // namespace quillon::platform::wayland

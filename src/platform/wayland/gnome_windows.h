#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>

#include "platform/desktop/desktop_services.h"

namespace quillon::platform::wayland {

// GNOME Shell's windows as the program's extension reports them on the session bus: the focused
// window (from its change reports, so nothing asks on a timer), and activating a window. Other
// queries of the interface (stacking, raising alone, the keyboard) have no answer on GNOME.
class GnomeWindows final : public QObject, public desktop::DesktopServices {
    Q_OBJECT
public:
    GnomeWindows();

    // Asks the extension until it answers, for at most `ms` (it may just have been turned on).
    void AwaitExtension(int ms);

    bool Available() const override { return answered_; }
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

private slots:
    void FocusChanged(qulonglong id, uint pid, const QString& title);

private:
    bool AskFocus();

    bool answered_ = false;
    std::uint64_t focus_ = 0;
    // The process of each window seen so far: the program's own windows are those of its own.
    std::map<std::uint64_t, std::uint32_t> processes_;
    std::function<void()> changed_;
};

}  // namespace quillon::platform::wayland

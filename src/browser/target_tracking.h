#pragma once

// Which window typed names go to, and which list shows the active colour, without a timer: the
// target follows the desktop's reports of a new foreground window, the colour follows Qt's
// focus changes. The program sleeps while neither happens.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string_view>

#include "platform/core/window_id.h"
#include "platform/desktop/desktop_services.h"

class QTreeView;

namespace quillon::browser {

class TargetTracking final : public QObject {
public:
    // `target` is GLO_PREVIOUSWINDOW; `colour` gives the active list colour in force.
    TargetTracking(platform::desktop::DesktopServices& desktop, WindowId& target,
                   std::array<QTreeView*, 5> lists, std::function<std::int32_t()> colour);
    ~TargetTracking() override;

    // A window of the program: never a target, also once it has closed.
    void AddOwnWindow(WindowId window) { ownWindows_.insert(window); }
    // Looks at the foreground now (what the desktop reported so far); the reports follow by
    // themselves from the start.
    void TrackNow();
    // Colours the focused list again, in the colour now in force.
    void RecolourNow();

private:
    bool IsOwn(WindowId window);
    void ColourActiveList(QWidget* focus);

    platform::desktop::DesktopServices& desktop_;
    WindowId& target_;
    std::array<QTreeView*, 5> lists_;
    std::function<std::int32_t()> colour_;
    std::set<WindowId> ownWindows_;
    WindowId lastForeground_ = 0;
};

}  // namespace quillon::browser

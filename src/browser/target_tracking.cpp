#include "browser/target_tracking.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QTreeView>
#include <QWindow>

#include "browser/text_insertion.h"
#include "platform/window/choosers.h"

namespace quillon::browser {

TargetTracking::TargetTracking(platform::desktop::DesktopServices& desktop, WindowId& target,
                               std::array<QTreeView*, 5> lists,
                               std::function<std::int32_t()> colour)
    : desktop_(desktop), target_(target), lists_(lists), colour_(std::move(colour)) {
    desktop_.WatchForeground([this] { TrackNow(); });
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { ColourActiveList(now); });
    ColourActiveList(QApplication::focusWidget());
}

TargetTracking::~TargetTracking() {
    desktop_.WatchForeground({});
}

bool TargetTracking::IsOwn(WindowId window) {
    if (ownWindows_.contains(window)) {
        return true;
    }
    for (QWindow* own : QGuiApplication::allWindows()) {
        if (own->handle() != nullptr &&
            desktop_.BelongsTo(window, static_cast<WindowId>(own->winId()))) {
            return true;
        }
    }
    return false;
}

void TargetTracking::TrackNow() {
    const WindowId foreground = desktop_.ForegroundWindow();
    if (foreground == lastForeground_) {
        return;
    }
    lastForeground_ = foreground;
    // Every native window of the program counts as its own: the main window, its dialogs and
    // whatever they own, also a dialog that has just closed while the window manager still
    // names it as the foreground window.
    for (QWindow* own : QGuiApplication::allWindows()) {
        if (own->handle() != nullptr) {
            ownWindows_.insert(static_cast<WindowId>(own->winId()));
        }
    }
    TrackTargetWindow(
        foreground, [this](WindowId window) { return IsOwn(window); }, target_);
}

void TargetTracking::RecolourNow() {
    for (QTreeView* list : lists_) {
        list->setProperty("listColour", QVariant());
    }
    ColourActiveList(QApplication::focusWidget());
}

void TargetTracking::ColourActiveList(QWidget* focus) {
    QTreeView* focused = nullptr;
    for (QTreeView* list : lists_) {
        if (focus != nullptr && (focus == list || list->isAncestorOf(focus))) {
            focused = list;
        }
    }
    if (focused == nullptr) {
        return;  // the colours stay as they are
    }
    const std::int32_t active = colour_();
    for (QTreeView* list : lists_) {
        const std::int32_t wanted = list == focused ? active : platform::window::kNoColour;
        if (list->property("listColour").isValid() &&
            list->property("listColour").toInt() == wanted) {
            continue;
        }
        QPalette palette = list->palette();
        palette.setColor(QPalette::Base, wanted == platform::window::kNoColour
                                             ? QApplication::palette().color(QPalette::Base)
                                             : platform::window::ColourFromNumber(wanted));
        list->setPalette(palette);
        list->setProperty("listColour", wanted);
    }
}

}  // namespace quillon::browser

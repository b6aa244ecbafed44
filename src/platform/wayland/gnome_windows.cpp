/*
 * Tracks GNOME Shell's focused window through the program's extension on the session bus and
 * activates windows through it. The constructor subscribes to the FocusChanged signal and then
 * asks GetFocus once. Both paths land in the FocusChanged slot, which records each window's
 * process, updates focus_ and calls the watcher only on a real change. Other windows are addressed
 * by the compositor's ids, converted to and from WindowId, while the program's own Qt windows are
 * addressed by process id and title.
 */
#include "platform/wayland/gnome_windows.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QThread>
#include <utility>

#include "platform/wayland/gnome_shell_names.h"
#include "platform/wayland/own_windows.h"

namespace quillon::platform::wayland {
namespace {

constexpr int kCallTimeoutMs = 2000;

QDBusMessage WindowsCall(const char* method) {
    return QDBusMessage::createMethodCall(
        QString::fromLatin1(gnome::kShellService), QString::fromLatin1(gnome::kWindowsPath),
        QString::fromLatin1(gnome::kWindowsInterface), QString::fromLatin1(method));
}

std::uint32_t OwnProcess() {
    return static_cast<std::uint32_t>(QCoreApplication::applicationPid());
}

}  // namespace

GnomeWindows::GnomeWindows() {
    QDBusConnection::sessionBus().connect(
        QString::fromLatin1(gnome::kShellService), QString::fromLatin1(gnome::kWindowsPath),
        QString::fromLatin1(gnome::kWindowsInterface), QStringLiteral("FocusChanged"), this,
        SLOT(FocusChanged(qulonglong, uint, QString)));
    // Seeds the focus now instead of waiting for the first change signal; if the extension is not
    // up yet, Available stays false.
    AskFocus();
}

bool GnomeWindows::AskFocus() {
    const QDBusMessage reply =
        QDBusConnection::sessionBus().call(WindowsCall("GetFocus"), QDBus::Block, kCallTimeoutMs);
    // The reply must carry exactly the three signal arguments: window id, process id and title.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 3) {
        return false;
    }
    answered_ = true;
    const QList<QVariant> focus = reply.arguments();
    FocusChanged(focus[0].toULongLong(), focus[1].toUInt(), focus[2].toString());
    return true;
}

void GnomeWindows::AwaitExtension(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!AskFocus() && !deadline.hasExpired()) {
        // Blocks the calling thread, asking every 50 ms until the extension answers or the
        // deadline passes.
        QThread::msleep(50);  // the Shell loads the extension in its own time
    }
}

void GnomeWindows::FocusChanged(qulonglong id, uint pid, const QString&) {
    answered_ = true;
    // Id 0 is not recorded as a window, but it still becomes the focus.
    if (id != 0) {
        processes_[id] = pid;
    }
    if (focus_ == id) {
        return;
    }
    focus_ = id;
    if (changed_) {
        changed_();
    }
}

WindowId GnomeWindows::ForegroundWindow() {
    return FromCompositorId(focus_);
}

bool GnomeWindows::SetForegroundWindow(WindowId window) {
    QDBusMessage call;
    if (IsCompositorWindow(window)) {
        call = WindowsCall("Activate");
        call << static_cast<qulonglong>(CompositorId(window));
    } else if (OwnQtWindow(window) != nullptr) {
        // The compositor knows the program's windows by process and title, not by Qt's ids.
        call = WindowsCall("ActivateOwn");
        call << static_cast<uint>(OwnProcess()) << OwnWindowTitle(window);
    } else {
        return false;
    }
    const QDBusMessage reply =
        QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return false;
    }
    // A nonzero first return value counts as success.
    return reply.arguments().front().toULongLong() != 0;
}

WindowId GnomeWindows::FocusWindow() {
    return OwnKeyboardWindow().value_or(ForegroundWindow());
}

bool GnomeWindows::BelongsTo(WindowId window, WindowId owner) {
    if (window == 0) {
        return false;
    }
    if (window == owner) {
        return true;
    }
    // Every window of the program's process belongs to each of its own windows, as its dialogs
    // belong to the main window.
    if (!IsCompositorWindow(window) || OwnQtWindow(owner) == nullptr) {
        return false;
    }
    const auto known = processes_.find(CompositorId(window));
    return known != processes_.end() && known->second == OwnProcess();
}

void GnomeWindows::WatchForeground(std::function<void()> changed) {
    changed_ = std::move(changed);
}

}  // namespace quillon::platform::wayland

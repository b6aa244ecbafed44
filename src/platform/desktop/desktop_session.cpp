/*
 * Builds the program's DesktopSession at start. Create gathers SessionFacts from Qt's platform
 * name and the environment, asks the session bus for its names only when NeedsBusNames says they
 * matter, chooses a backend and has MakeSession build it. When no backend fits or building it
 * fails, a ClipboardOnlySession with stub services takes its place, and the user is told once per
 * process, guarded by an atomic flag.
 */
#include "platform/desktop/desktop_session.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QString>
#include <QtDebug>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "platform/core/virtual_keys.h"
#include "platform/desktop/desktop_backend.h"
#include "platform/desktop/qt_clipboard_paster.h"
#include "platform/wayland/wayland_backends.h"
#include "platform/x11/x11_session.h"

namespace quillon::platform::desktop {
namespace {

class NoDesktopServices final : public DesktopServices {
public:
    bool Available() const override { return false; }
    WindowId ForegroundWindow() override { return 0; }
    bool SetForegroundWindow(WindowId) override { return false; }
    bool RaiseWindow(WindowId) override { return false; }
    WindowId NextWindowBelow(WindowId) override { return 0; }
    WindowId FocusWindow() override { return 0; }
    // Even without services a window still belongs to itself, as long as it is not 0.
    bool BelongsTo(WindowId window, WindowId owner) override {
        return window != 0 && window == owner;
    }
    HeldModifiers HeldModifierKeys() override { return {}; }
};

class NoHotKeys final : public HotKeyGrabber {
public:
    // Every registration fails with kHotKeyUnavailable.
    int Register(WindowId, int, HotKeyCombination, PressedHandler) override {
        return kHotKeyUnavailable;
    }
    void Unregister(WindowId, int) override {}
};

class X11DesktopSession final : public DesktopSession {
public:
    explicit X11DesktopSession(std::unique_ptr<x11::X11Session> session)
        : session_(std::move(session)), paster_([this] { return session_->PasteKeys().Send(); }) {}

    bool HasX11() const override { return true; }
    DesktopServices& Services() override { return session_->Services(); }
    HotKeyGrabber& HotKeys() override { return session_->HotKeys(); }
    ClipboardPaster& Paster() override { return paster_; }

private:
    std::unique_ptr<x11::X11Session> session_;
    QtClipboardPaster paster_;
};

class ClipboardOnlySession final : public DesktopSession {
public:
    // An empty function: CanSendKeys answers false and SendPasteKeys fails.
    ClipboardOnlySession() : paster_(nullptr) {}

    bool HasX11() const override { return false; }
    DesktopServices& Services() override { return services_; }
    HotKeyGrabber& HotKeys() override { return hotKeys_; }
    ClipboardPaster& Paster() override { return paster_; }

private:
    NoDesktopServices services_;
    NoHotKeys hotKeys_;
    QtClipboardPaster paster_;
};

// exchange hands back the old value, so only the first fallback of the run shows the notice.
std::atomic<bool> gToldNoServices{false};

std::uint32_t KeysymOf(int virtualKey) {
    // Virtual keys with no keysym map to 0.
    return KeysymFromVirtualKey(virtualKey).value_or(0);
}

bool EnvironmentHas(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to an empty value counts as unset.
    return value != nullptr && *value != '\0';
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::vector<std::string> SessionBusNames() {
    std::vector<std::string> names;
    // Without a session bus connection the interface is null and the list stays empty.
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (bus != nullptr) {
        for (const QString& name : bus->registeredServiceNames().value()) {
            names.push_back(name.toStdString());
        }
    }
    return names;
}

std::unique_ptr<DesktopSession> MakeSession(DesktopBackend backend, MessageBox& notices) {
    switch (backend) {
        case DesktopBackend::X11:
            // A failed X11 connection yields null, so Create falls back to the clipboard-only
            // session.
            if (std::unique_ptr<x11::X11Session> session = x11::X11Session::Connect(&KeysymOf)) {
                return std::make_unique<X11DesktopSession>(std::move(session));
            }
            return nullptr;
        case DesktopBackend::Wlroots:
            return wayland::MakeSwayDesktopSession();
        case DesktopBackend::Kde:
            return wayland::MakeKdeDesktopSession(notices);
        case DesktopBackend::Gnome:
            return wayland::MakeGnomeDesktopSession(notices);
        case DesktopBackend::None:
            break;
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<DesktopSession> DesktopSession::Create(MessageBox& notices) {
    // Fields follow the declaration order of SessionFacts; busNames start empty.
    SessionFacts facts{QGuiApplication::platformName().toStdString(),
                       Environment("XDG_CURRENT_DESKTOP"),
                       EnvironmentHas("WAYLAND_DISPLAY"),
                       EnvironmentHas("DISPLAY"),
                       EnvironmentHas("SWAYSOCK"),
                       {}};
    if (NeedsBusNames(facts)) {
        facts.busNames = SessionBusNames();
    }
    const DesktopBackend backend = ChooseDesktopBackend(facts);
    // Any null session, for any backend, falls through to the notice and the fallback.
    if (std::unique_ptr<DesktopSession> session = MakeSession(backend, notices)) {
        qInfo("Desktop services: %s", DesktopBackendName(backend));
        return session;
    }
    if (!gToldNoServices.exchange(true)) {
        const std::string text = MissingServicesNotice(facts, backend);
        qInfo("%s", text.c_str());
        // `backend` may be None here, in which case the notice describes the session rather than a
        // failed backend.
        notices.Show(kNoX11NoticeCaption, text);
    }
    return std::make_unique<ClipboardOnlySession>();
}

}  // namespace quillon::platform::desktop

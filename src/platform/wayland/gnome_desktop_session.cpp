// The GNOME session: the extension for windows, custom shortcuts for hot keys, Mutter's remote
// desktop interface for the paste keys.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QtDebug>
#include <memory>

#include "platform/wayland/clipboard_keys_paster.h"
#include "platform/wayland/gnome_extension.h"
#include "platform/wayland/gnome_shell_names.h"
#include "platform/wayland/gnome_shortcuts.h"
#include "platform/wayland/gnome_windows.h"
#include "platform/wayland/mutter_keys.h"
#include "platform/wayland/wayland_backends.h"
#include "platform/wayland/wayland_notices.h"

namespace quillon::platform::wayland {
namespace {

// How long a just turned on extension may take to answer.
constexpr int kExtensionStartMs = 5000;

class GnomeDesktopSession final : public desktop::DesktopSession {
public:
    // The paster gets a key sender only when withKeys is set, and an empty function otherwise. The
    // lambda calls keys_, which is declared before paster_, so keys_ is built first and destroyed
    // last.
    explicit GnomeDesktopSession(bool withKeys)
        : shortcuts_(QCoreApplication::applicationFilePath().toStdString()),
          paster_(withKeys ? std::function<bool()>([this] { return keys_.SendPasteKeys(); })
                           : std::function<bool()>()) {}

    bool HasX11() const override { return false; }
    // Window queries and activation go through the extension's bus interface.
    desktop::DesktopServices& Services() override { return windows_; }
    desktop::HotKeyGrabber& HotKeys() override { return shortcuts_; }
    desktop::ClipboardPaster& Paster() override { return paster_; }

    GnomeWindows& Windows() { return windows_; }
    const GnomeShortcuts& Shortcuts() const { return shortcuts_; }

private:
    GnomeWindows windows_;
    GnomeShortcuts shortcuts_;
    MutterKeys keys_;
    ClipboardKeysPaster paster_;
};

}  // namespace

// Returns null unless the session bus answers and GNOME Shell holds its service name. Otherwise it
// probes the extension, which may turn it on and block on bus calls of up to five seconds each. It
// then builds the session and gives the user at most one notice.
std::unique_ptr<desktop::DesktopSession> MakeGnomeDesktopSession(MessageBox& notices) {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (bus == nullptr ||
        !bus->isServiceRegistered(QString::fromLatin1(gnome::kShellService)).value()) {
        return nullptr;
    }
    const ExtensionState extension = EnsureGnomeExtension(DefaultExtensionMarker());
    const bool keys = MutterKeys::Offered();
    // Without the extension the paste keys would reach the program's own window.
    auto session = std::make_unique<GnomeDesktopSession>(
        keys && extension != ExtensionState::Missing && extension != ExtensionState::TurnedOff);
    // A just enabled extension is polled for up to five seconds, so window queries answer from the
    // start.
    if (extension == ExtensionState::TurnedOnNow) {
        session->Windows().AwaitExtension(kExtensionStartMs);
        TellOnce(notices, kGnomeExtensionTurnedOnText);
    } else if (extension != ExtensionState::Running) {
        TellOnce(notices, extension == ExtensionState::Missing ? kGnomeExtensionMissingText
                                                               : kGnomeExtensionOffText);
    } else if (!keys || !session->Shortcuts().Available()) {
        TellOnce(notices, kGnomeServicesMissingText);
    }
    return session;
}

}  // namespace quillon::platform::wayland

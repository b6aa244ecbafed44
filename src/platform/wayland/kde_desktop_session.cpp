// The KDE Plasma session: Plasma's window management for windows, the GlobalShortcuts portal for
// hot keys, the RemoteDesktop portal for the paste keys.

#include <memory>

#include "platform/wayland/clipboard_keys_paster.h"
#include "platform/wayland/plasma_windows.h"
#include "platform/wayland/portal_keys.h"
#include "platform/wayland/portal_shortcuts.h"
#include "platform/wayland/wayland_backends.h"
#include "platform/wayland/wayland_notices.h"

namespace quillon::platform::wayland {
namespace {

class KdeDesktopSession final : public desktop::DesktopSession {
public:
    KdeDesktopSession() : paster_([this] { return keys_.SendPasteKeys(); }) {}

    bool HasX11() const override { return false; }
    desktop::DesktopServices& Services() override { return windows_; }
    desktop::HotKeyGrabber& HotKeys() override { return shortcuts_; }
    desktop::ClipboardPaster& Paster() override { return paster_; }

    bool Complete() const { return windows_.Available(); }
    PortalKeys& Keys() { return keys_; }

private:
    PlasmaWindows windows_;
    PortalShortcuts shortcuts_;
    PortalKeys keys_;
    ClipboardKeysPaster paster_;
};

}  // namespace

std::unique_ptr<desktop::DesktopSession> MakeKdeDesktopSession(MessageBox& notices) {
    auto session = std::make_unique<KdeDesktopSession>();
    if (!session->Complete()) {
        return nullptr;  // no window management: the clipboard alone serves
    }
    if (!PortalShortcuts::Offered() || !session->Keys().Open()) {
        TellOnce(notices, kKdeServicesMissingText);
    }
    return session;
}

}  // namespace quillon::platform::wayland

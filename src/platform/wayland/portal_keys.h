#pragma once

#include <QString>

namespace quillon::platform::wayland {

// Synthetic keys through the desktop's RemoteDesktop portal, keyboard only (KDE Plasma 5.27
// starts such a session without asking). The session is started early and kept: KWin's input
// device of a session just started drops keys for a moment.
class PortalKeys {
public:
    PortalKeys() = default;
    ~PortalKeys();
    PortalKeys(const PortalKeys&) = delete;
    PortalKeys& operator=(const PortalKeys&) = delete;

    // Ctrl down, V down, V up, Ctrl up. Returns without waiting for the target.
    bool SendPasteKeys();

    // Starts the session now; false when the portal refuses it (SendPasteKeys tries again).
    bool Open();

private:
    void Key(const char* method, unsigned key, bool pressed);

    QString session_;
};

}  // namespace quillon::platform::wayland

#pragma once

#include <QObject>
#include <QString>
#include <map>

#include "platform/desktop/hot_key_grabber.h"

class QDBusMessage;

namespace quillon::platform::wayland {

// Hot keys through the desktop's GlobalShortcuts portal: the program's two shortcuts are
// offered with the stored combinations as their preferred keys; the desktop binds them (KDE
// Plasma: at once, without asking) and reports each press. Plasma keeps a shortcut's keys once
// bound (the user changes them in Plasma's shortcut settings, under "quillon"): keys changed in
// the program's preferences are then put in KDE's register of shortcuts directly.
class PortalShortcuts final : public QObject, public desktop::HotKeyGrabber {
    Q_OBJECT
public:
    PortalShortcuts();
    ~PortalShortcuts() override;

    // False when the session has no GlobalShortcuts portal.
    static bool Offered();

    int Register(WindowId owner, int id, HotKeyCombination combination,
                 PressedHandler onPressed) override;
    void Unregister(WindowId owner, int id) override;

private slots:
    void Activated(const QDBusMessage& signal);

private:
    struct Shortcut {
        HotKeyCombination combination;
        PressedHandler onPressed;
    };
    // A new session with every shortcut registered now (Plasma's portal takes them only when a
    // session is created).
    int Offer();
    int Rebind(int id, HotKeyCombination combination);
    void CloseSession();

    QString session_;
    std::map<int, Shortcut> shortcuts_;
};

// The portal's name of a registration id's shortcut.
QString PortalShortcutName(int id);

}  // namespace quillon::platform::wayland

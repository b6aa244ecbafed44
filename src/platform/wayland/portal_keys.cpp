#include "platform/wayland/portal_keys.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include "platform/wayland/portal_request.h"

namespace quillon::platform::wayland {
namespace {

constexpr const char* kInterface = "org.freedesktop.portal.RemoteDesktop";
constexpr unsigned kKeyboard = 1;
constexpr unsigned kLeftCtrlCode = 29;  // KEY_LEFTCTRL of Linux input, on every layout
constexpr unsigned kV = 0x0076;         // XKB_KEY_v
constexpr int kTimeoutMs = 5000;

}  // namespace

PortalKeys::~PortalKeys() {
    if (!session_.isEmpty()) {
        QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService), session_,
                                           QStringLiteral("org.freedesktop.portal.Session"),
                                           QStringLiteral("Close")),
            QDBus::NoBlock);
    }
}

bool PortalKeys::Open() {
    if (!session_.isEmpty()) {
        return true;
    }
    const QString interface = QString::fromLatin1(kInterface);
    const PortalAnswer created =
        CallPortal(interface, QStringLiteral("CreateSession"), {},
                   {{QStringLiteral("session_handle_token"), NewPortalToken()}}, kTimeoutMs);
    if (!created.answered || created.response != 0) {
        return false;
    }
    const QString session = created.results.value(QStringLiteral("session_handle")).toString();
    const QVariant handle = QVariant::fromValue(QDBusObjectPath(session));
    const PortalAnswer selected =
        CallPortal(interface, QStringLiteral("SelectDevices"), {handle},
                   {{QStringLiteral("types"), QVariant::fromValue(kKeyboard)}}, kTimeoutMs);
    if (!selected.answered || selected.response != 0) {
        return false;
    }
    const PortalAnswer started =
        CallPortal(interface, QStringLiteral("Start"), {handle, QString()}, {}, kTimeoutMs);
    if (!started.answered || started.response != 0) {
        return false;
    }
    session_ = session;
    return true;
}

void PortalKeys::Key(const char* method, unsigned key, bool pressed) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
        QString::fromLatin1(kInterface), QString::fromLatin1(method));
    call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariantMap() << static_cast<int>(key)
         << static_cast<unsigned>(pressed ? 1 : 0);
    // Each key is handed on by the portal before the next is sent: keys sent without waiting
    // have reached the target without the Ctrl held before them.
    QDBusConnection::sessionBus().call(call, QDBus::Block, kTimeoutMs);
}

bool PortalKeys::SendPasteKeys() {
    if (session_.isEmpty() && !Open()) {
        return false;
    }
    // Ctrl by its key code (the same on every layout), V by its symbol, which the desktop finds
    // on the current layout.
    Key("NotifyKeyboardKeycode", kLeftCtrlCode, true);
    Key("NotifyKeyboardKeysym", kV, true);
    Key("NotifyKeyboardKeysym", kV, false);
    Key("NotifyKeyboardKeycode", kLeftCtrlCode, false);
    return true;
}

}  // namespace quillon::platform::wayland

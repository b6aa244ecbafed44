/*
 * Registers the program's hot keys with the GlobalShortcuts portal and reports their presses.
 * shortcuts_ holds every accepted combination with its handler. Each change closes the portal
 * session and offers the whole set again in a new one, because the shortcuts are passed only with
 * CreateSession. Where KGlobalAccel answers, Rebind then writes the wanted key into KDE's register
 * if the binding kept there differs. Presses arrive as the portal's Activated signal and are
 * matched to shortcuts_ by session path and shortcut name.
 */
#include "platform/wayland/portal_shortcuts.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringList>
#include <optional>

#include "platform/wayland/key_triggers.h"
#include "platform/wayland/portal_request.h"

namespace quillon::platform::wayland {
namespace {

constexpr const char* kInterface = "org.freedesktop.portal.GlobalShortcuts";
// The name under which Plasma lists the program's shortcuts.
constexpr const char* kSessionToken = "quillon";
constexpr int kTimeoutMs = 5000;

// One shortcut as the portal takes it: (sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

// Writes the (sa{sv}) structure; a QList of them goes as a(sa{sv}).
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

// Any id other than kHotKeyId gets the roll description.
QString Description(int id) {
    return id == kHotKeyId ? QStringLiteral("Bring Quillon to front/back")
                           : QStringLiteral("Roll Quillon up/down");
}

// KDE's register of global shortcuts, where the portal puts the program's.
QDBusMessage GlobalAccelCall(const char* method, const QStringList& action) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.kglobalaccel"), QStringLiteral("/kglobalaccel"),
        QStringLiteral("org.kde.KGlobalAccel"), QString::fromLatin1(method));
    call << action;
    return call;
}

// The keys KDE has bound to the action; nullopt when KDE's register does not answer.
std::optional<QList<int>> BoundKeys(const QStringList& action) {
    const QDBusMessage reply = QDBusConnection::sessionBus().call(
        GlobalAccelCall("shortcut", action), QDBus::Block, kTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    // The first reply argument is the list of Qt key numbers bound to the action, which may be
    // empty.
    return qdbus_cast<QList<int>>(reply.arguments().front());
}

}  // namespace
}  // namespace quillon::platform::wayland

Q_DECLARE_METATYPE(quillon::platform::wayland::PortalShortcut)

namespace quillon::platform::wayland {

// Activated and Rebind both find a shortcut by this name.
QString PortalShortcutName(int id) {
    if (id == kHotKeyId) {
        return QStringLiteral("front");
    }
    if (id == kRollHotKeyId) {
        return QStringLiteral("roll");
    }
    return QStringLiteral("hotkey%1").arg(id);
}

PortalShortcuts::PortalShortcuts() {
    // The struct and its list must be registered with Qt's D-Bus types before Offer marshals them.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    // One watch serves every session; Activated filters by session_.
    QDBusConnection::sessionBus().connect(
        QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
        QString::fromLatin1(kInterface), QStringLiteral("Activated"), this,
        SLOT(Activated(QDBusMessage)));
}

PortalShortcuts::~PortalShortcuts() {
    CloseSession();
}

bool PortalShortcuts::Offered() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QString::fromLatin1(kInterface) << QStringLiteral("version");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kTimeoutMs);
    // Any reply to reading the interface's version property counts as offered; an error or a
    // timeout counts as not offered.
    return reply.type() == QDBusMessage::ReplyMessage;
}

void PortalShortcuts::CloseSession() {
    if (session_.isEmpty()) {
        return;
    }
    QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService), session_,
                                       QStringLiteral("org.freedesktop.portal.Session"),
                                       QStringLiteral("Close")),
        QDBus::Block, kTimeoutMs);
    session_.clear();
}

int PortalShortcuts::Offer() {
    CloseSession();
    // With nothing registered, no session is created, and that counts as success.
    if (shortcuts_.empty()) {
        return desktop::kHotKeyOk;
    }
    QList<PortalShortcut> offered;
    for (const auto& [id, shortcut] : shortcuts_) {
        offered.append({PortalShortcutName(id),
                        {{QStringLiteral("description"), Description(id)},
                         {QStringLiteral("preferred_trigger"),
                          QString::fromStdString(PortalTrigger(shortcut.combination))}}});
    }
    const PortalAnswer answer =
        CallPortal(QString::fromLatin1(kInterface), QStringLiteral("CreateSession"), {},
                   {{QStringLiteral("session_handle_token"), QString::fromLatin1(kSessionToken)},
                    {QStringLiteral("shortcuts"), QVariant::fromValue(offered)}},
                   kTimeoutMs);
    // A dialog refused by the user (response 1), or no Response within kTimeoutMs, gives
    // unavailable.
    if (!answer.answered || answer.response != 0) {
        return desktop::kHotKeyUnavailable;
    }
    session_ = answer.results.value(QStringLiteral("session_handle")).toString();
    // A success reply with no session handle also counts as unavailable.
    return session_.isEmpty() ? desktop::kHotKeyUnavailable : desktop::kHotKeyOk;
}

int PortalShortcuts::Register(WindowId, int id, HotKeyCombination combination,
                              PressedHandler onPressed) {
    // Removed first, so that registering the same id with a new combination does not clash with
    // itself below.
    shortcuts_.erase(id);
    // A combination with no portal trigger is refused. The rest is offered again because this id
    // was just removed.
    if (PortalTrigger(combination).empty()) {
        Offer();
        return desktop::kHotKeyNoSuchKey;
    }
    for (const auto& [other, shortcut] : shortcuts_) {
        // Another id with the same combination is refused, and the set without this id is offered
        // again.
        if (shortcut.combination == combination) {
            Offer();
            return desktop::kHotKeyAlreadyRegistered;
        }
    }
    shortcuts_[id] = {combination, std::move(onPressed)};
    int result = Offer();
    if (result == desktop::kHotKeyOk) {
        result = Rebind(id, combination);
    }
    // When the offer or Rebind fails, the entry is removed and the remaining set is offered anew.
    if (result != desktop::kHotKeyOk) {
        shortcuts_.erase(id);
        Offer();
    }
    return result;
}

// KDE keeps the keys it bound to a shortcut the first time, whatever the portal is offered later
// (the user changes them in KDE's settings). Keys changed in the program's preferences are put
// in KDE's register as the user would there; KDE refuses keys another shortcut has.
int PortalShortcuts::Rebind(int id, HotKeyCombination combination) {
    // KGlobalAccel's action id: component name, action name, component's friendly name, action's
    // friendly name.
    const QStringList action = {QString::fromLatin1(kSessionToken), PortalShortcutName(id),
                                QString::fromLatin1(kSessionToken), Description(id)};
    const std::optional<QList<int>> bound = BoundKeys(action);
    const int wanted = KdeShortcutKey(combination);
    if (!bound) {
        return desktop::kHotKeyOk;  // not KDE: the portal's binding is all there is
    }
    // Nothing is written only when the binding is exactly the wanted key; [wanted, other] is
    // rewritten to [wanted].
    if (bound->size() == 1 && bound->front() == wanted) {
        return desktop::kHotKeyOk;
    }
    QDBusMessage set = GlobalAccelCall("setForeignShortcut", action);
    set << QVariant::fromValue(QList<int>{wanted});
    // The reply is not checked. Reading the binding back decides the result, and a key KDE did not
    // take is reported as already registered.
    QDBusConnection::sessionBus().call(set, QDBus::Block, kTimeoutMs);
    const std::optional<QList<int>> now = BoundKeys(action);
    return now && now->contains(wanted) ? desktop::kHotKeyOk : desktop::kHotKeyAlreadyRegistered;
}

void PortalShortcuts::Unregister(WindowId, int id) {
    // The set is offered anew only when an entry was actually removed.
    if (shortcuts_.erase(id) != 0) {
        Offer();
    }
}

// (o session, s shortcut, t timestamp, a{sv} options)
void PortalShortcuts::Activated(const QDBusMessage& signal) {
    const QList<QVariant> arguments = signal.arguments();
    // Signals for any session other than the current one are ignored.
    if (arguments.size() < 2 || arguments[0].value<QDBusObjectPath>().path() != session_) {
        return;
    }
    const QString shortcut = arguments[1].toString();
    // The handler gets the id and the stored combination, not any keys read from the signal.
    for (const auto& [id, registered] : shortcuts_) {
        if (PortalShortcutName(id) == shortcut && registered.onPressed) {
            // The press as the grabbers report it: the combination as it was registered.
            registered.onPressed(id, registered.combination);
            return;
        }
    }
}

}  // namespace quillon::platform::wayland

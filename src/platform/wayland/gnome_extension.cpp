/*
 * Makes sure the program's GNOME Shell extension is on by asking GNOME Shell over the session bus.
 * It reads the extension's info. If the extension is installed but not running and no marker file
 * exists, it enables it once and writes the marker, so a later run that finds it off again leaves
 * the user's choice alone. Each bus call blocks for at most five seconds.
 */
#include "platform/wayland/gnome_extension.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QVariantMap>

#include "platform/wayland/gnome_shell_names.h"

namespace quillon::platform::wayland {
namespace {

constexpr double kStateEnabled = 1;

// Builds a call on the Shell's extensions interface whose only argument is the extension's uuid.
QDBusMessage ExtensionsCall(const char* method) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(gnome::kShellService), QString::fromLatin1(gnome::kShellPath),
        QString::fromLatin1(gnome::kExtensionsInterface), QString::fromLatin1(method));
    call << QString::fromLatin1(gnome::kExtensionUuid);
    return call;
}

}  // namespace

QString DefaultExtensionMarker() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Brackwell/gnome-extension-offered");
}

ExtensionState EnsureGnomeExtension(const QString& offeredMarker) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusMessage info = bus.call(ExtensionsCall("GetExtensionInfo"), QDBus::Block, 5000);
    if (info.type() != QDBusMessage::ReplyMessage || info.arguments().isEmpty()) {
        return ExtensionState::Missing;
    }
    QVariantMap fields;
    // The reply's first argument is a dictionary of string keys to variants, unpacked into fields.
    info.arguments().front().value<QDBusArgument>() >> fields;
    if (fields.isEmpty()) {
        return ExtensionState::Missing;  // GNOME Shell found no such extension
    }
    if (fields.value(QStringLiteral("state")).toDouble() == kStateEnabled) {
        return ExtensionState::Running;
    }
    if (QFileInfo::exists(offeredMarker)) {
        return ExtensionState::TurnedOff;
    }
    const QDBusMessage enabled = bus.call(ExtensionsCall("EnableExtension"), QDBus::Block, 5000);
    // Anything but a reply whose first argument is true counts as refused.
    if (enabled.type() != QDBusMessage::ReplyMessage || enabled.arguments().isEmpty() ||
        !enabled.arguments().front().toBool()) {
        return ExtensionState::Missing;
    }
    QDir().mkpath(QFileInfo(offeredMarker).absolutePath());
    QFile marker(offeredMarker);
    if (marker.open(QIODevice::WriteOnly)) {
        marker.write("The GNOME Shell extension quillon-windows@brackwell was turned on once.\n");
    }
    return ExtensionState::TurnedOnNow;
}

}  // namespace quillon::platform::wayland

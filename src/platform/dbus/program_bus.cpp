#include "platform/dbus/program_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QMetaObject>
#include <utility>

namespace quillon::platform::dbus {

AskResult AskRunningCopy(ProgramAction action) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return AskResult::NoBus;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kProgramService), QString::fromLatin1(kProgramPath),
        QString::fromLatin1(kProgramInterface),
        action == ProgramAction::Front ? QStringLiteral("Front") : QStringLiteral("Roll"));
    // No start of a service by the bus: the program is started by the user, not on demand.
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        const QList<QVariant> arguments = reply.arguments();
        return !arguments.isEmpty() && arguments.front().toBool() ? AskResult::Done
                                                                  : AskResult::NotReady;
    }
    return AskResult::NotRunning;
}

ProgramBus::ProgramBus() = default;

ProgramBus::~ProgramBus() {
    if (published_) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(QString::fromLatin1(kProgramPath));
        bus.unregisterService(QString::fromLatin1(kProgramService));
    }
}

bool ProgramBus::Publish() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (published_ || !bus.isConnected()) {
        return published_;
    }
    if (!bus.registerObject(QString::fromLatin1(kProgramPath), this,
                            QDBusConnection::ExportAllSlots)) {
        return false;
    }
    // Without queueing: a second copy does not wait for the first to end.
    const auto reply = bus.interface()->registerService(
        QString::fromLatin1(kProgramService), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        bus.unregisterObject(QString::fromLatin1(kProgramPath));
        return false;
    }
    published_ = true;
    return true;
}

void ProgramBus::SetActions(std::function<void()> front, std::function<void()> roll) {
    front_ = std::move(front);
    roll_ = std::move(roll);
}

// The action runs after the reply is sent: the caller does not wait for the window manager, and
// an action that opens nothing modal cannot hold the reply.
bool ProgramBus::Front() {
    if (!front_) {
        return false;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (front_)
                front_();
        },
        Qt::QueuedConnection);
    return true;
}

bool ProgramBus::Roll() {
    if (!roll_) {
        return false;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (roll_)
                roll_();
        },
        Qt::QueuedConnection);
    return true;
}

}  // namespace quillon::platform::dbus

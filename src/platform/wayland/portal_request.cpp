/*
 * Makes one blocking portal call and waits for the Response signal of its Request object. The
 * Request path is built from the caller's unique bus name and a fresh token. The signal is
 * connected to a ResponseCatcher before the call, and a nested event loop then runs until the
 * Response or the timeout. The catcher's answer, which is unanswered by default, is returned in
 * either case.
 */
#include "platform/wayland/portal_request.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <atomic>

namespace quillon::platform::wayland {
namespace {

class ResponseCatcher final : public QObject {
    Q_OBJECT
public:
    PortalAnswer answer;
    QEventLoop loop;

public slots:
    void Response(uint response, const QVariantMap& results) {
        answer = {true, response, results};
        loop.quit();
    }
};

}  // namespace

QString NewPortalToken() {
    static std::atomic<int> counter{0};
    // The counter is shared by every caller in the process, so the first token is "quillon1", the
    // next "quillon2", and so on.
    return QStringLiteral("quillon%1").arg(++counter);
}

PortalAnswer CallPortal(const QString& interface, const QString& method,
                        const QList<QVariant>& arguments, QVariantMap options, int timeoutMs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString token = NewPortalToken();
    // The Request's path is known before the call, so the answer cannot come before we listen.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path =
        QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    ResponseCatcher catcher;
    bus.connect(QString::fromLatin1(kPortalService), path,
                QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"),
                &catcher, SLOT(Response(uint, QVariantMap)));
    options.insert(QStringLiteral("handle_token"), token);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath), interface, method);
    QList<QVariant> all = arguments;
    all.append(options);
    call.setArguments(all);
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    // An error reply skips the wait and leaves the answer unanswered; a Response already caught
    // also skips it.
    if (reply.type() == QDBusMessage::ReplyMessage && !catcher.answer.answered) {
        // The timer quits the loop, so the whole call can take up to twice timeoutMs: once for the
        // reply and once for the Response.
        QTimer::singleShot(timeoutMs, &catcher.loop, &QEventLoop::quit);
        // Only user input is held back; timers and D-Bus signals, including this Response, still
        // run.
        catcher.loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    bus.disconnect(QString::fromLatin1(kPortalService), path,
                   QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"),
                   &catcher, SLOT(Response(uint, QVariantMap)));
    return catcher.answer;
}

}  // namespace quillon::platform::wayland

#include "portal_request.moc"

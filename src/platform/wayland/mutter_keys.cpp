/*
 * Sends a synthetic Ctrl+V to GNOME through Mutter's RemoteDesktop session interface on the
 * session bus. SendPasteKeys opens a session when none is open: CreateSession, a watch on its
 * Closed signal, then Start. It then sends four keysym events without waiting and restarts a
 * single-shot idle timer. When that timer fires, or the object is destroyed, Close stops the
 * session; if Mutter ends it first, SessionClosed forgets it so the next paste opens a new one.
 * The session path in session_ is the shared state, and empty means no session is open.
 */
#include "platform/wayland/mutter_keys.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>

namespace quillon::platform::wayland {
namespace {

constexpr const char* kService = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* kPath = "/org/gnome/Mutter/RemoteDesktop";
constexpr const char* kSessionInterface = "org.gnome.Mutter.RemoteDesktop.Session";
constexpr unsigned kControlL = 0xffe3;  // XKB_KEY_Control_L
constexpr unsigned kV = 0x0076;         // XKB_KEY_v
constexpr unsigned kShiftL = 0xffe1;    // XKB_KEY_Shift_L
// Bounds each blocking call in Open; the key events themselves are never waited on.
constexpr int kTimeoutMs = 2000;
// A session stays open this long after a paste.
constexpr int kIdleMs = 10000;

// Builds a call on an open session object, where session is the object path that CreateSession
// returned.
QDBusMessage SessionCall(const QString& session, const char* method) {
    return QDBusMessage::createMethodCall(QString::fromLatin1(kService), session,
                                          QString::fromLatin1(kSessionInterface),
                                          QString::fromLatin1(method));
}

}  // namespace

MutterKeys::MutterKeys() {
    // Each paste restarts the timer, so a run of pastes keeps one session, which closes kIdleMs
    // after the last paste rather than the first.
    idle_.setSingleShot(true);
    idle_.setInterval(kIdleMs);
    connect(&idle_, &QTimer::timeout, this, [this] { Close(); });
}

MutterKeys::~MutterKeys() {
    Close();
}

// Returns at once without a session, so it may run from the timer and again from the destructor.
// The Closed watch is removed before Stop, and Stop is not waited on.
void MutterKeys::Close() {
    if (session_.isEmpty()) {
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.disconnect(QString::fromLatin1(kService), session_, QString::fromLatin1(kSessionInterface),
                   QStringLiteral("Closed"), this, SLOT(SessionClosed()));
    bus.call(SessionCall(session_, "Stop"), QDBus::NoBlock);
    session_.clear();
}

// True only when the service name is registered on the session bus; it says nothing about whether
// a session would be granted.
bool MutterKeys::Offered() {
    return QDBusConnection::sessionBus()
        .interface()
        ->isServiceRegistered(QString::fromLatin1(kService))
        .value();
}

bool MutterKeys::Open() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusMessage created =
        bus.call(QDBusMessage::createMethodCall(
                     QString::fromLatin1(kService), QString::fromLatin1(kPath),
                     QString::fromLatin1(kService), QStringLiteral("CreateSession")),
                 QDBus::Block, kTimeoutMs);
    // An error, a timeout or a reply with no arguments means no session path, and nothing has been
    // watched yet.
    if (created.type() != QDBusMessage::ReplyMessage || created.arguments().isEmpty()) {
        return false;
    }
    const QString session = created.arguments().front().value<QDBusObjectPath>().path();
    // The Closed watch is set up before Start and removed again if Start fails.
    bus.connect(QString::fromLatin1(kService), session, QString::fromLatin1(kSessionInterface),
                QStringLiteral("Closed"), this, SLOT(SessionClosed()));
    const QDBusMessage started = bus.call(SessionCall(session, "Start"), QDBus::Block, kTimeoutMs);
    if (started.type() != QDBusMessage::ReplyMessage) {
        bus.disconnect(QString::fromLatin1(kService), session,
                       QString::fromLatin1(kSessionInterface), QStringLiteral("Closed"), this,
                       SLOT(SessionClosed()));
        return false;
    }
    // Set before the Shift tap, because Key addresses its call to session_.
    session_ = session;
    // Mutter drops the first key of a new session's keyboard: a Shift tap, which no
    // application acts on, goes first.
    Key(kShiftL, true);
    Key(kShiftL, false);
    return true;
}

// Mutter ended the session (it closes those of a client it no longer trusts, or on its own end).
void MutterKeys::SessionClosed() {
    QDBusConnection::sessionBus().disconnect(QString::fromLatin1(kService), session_,
                                             QString::fromLatin1(kSessionInterface),
                                             QStringLiteral("Closed"), this, SLOT(SessionClosed()));
    session_.clear();
    // session_ is already empty, so nothing is left for the idle timer to close.
    idle_.stop();
}

void MutterKeys::Key(unsigned keysym, bool pressed) {
    // The arguments follow as a u (keysym) and a b (pressed).
    QDBusMessage call = SessionCall(session_, "NotifyKeyboardKeysym");
    call << keysym << pressed;
    // In order on the one connection; nothing to wait for.
    QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
}

bool MutterKeys::SendPasteKeys() {
    // A failed Open fails the paste with no keys sent; the next paste tries to open again.
    if (session_.isEmpty() && !Open()) {
        return false;
    }
    Key(kControlL, true);
    Key(kV, true);
    Key(kV, false);
    Key(kControlL, false);
    // The idle countdown starts again from this paste.
    idle_.start();
    return true;
}

}  // namespace quillon::platform::wayland

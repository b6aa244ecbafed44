/*
 * Turns SIGTERM, SIGHUP and a session manager's save request into calls of Ending on the program's
 * thread. The handler writes the signal number as one byte to a socket pair, and a QSocketNotifier
 * on the other end drains the bytes from the event loop. The destructor puts back the actions
 * saved at installation.
 */
#include "platform/window/session_end.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QPointer>
#include <QSessionManager>
#include <array>

namespace quillon::platform::window {
namespace {

// The signal handler only writes a byte; the event loop reads it on the program's thread.
int gSignalPipe[2] = {-1, -1};
// Actions in force before installation, one per entry of kSignals, restored by RemoveHandlers.
std::array<struct sigaction, 2> gPrevious{};
constexpr std::array<int, 2> kSignals = {SIGTERM, SIGHUP};

void OnSignal(int signal) {
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(gSignalPipe[0], &byte, 1);
}

bool InstallHandlers() {
    if (gSignalPipe[0] != -1) {
        return false;  // another instance has them
    }
    // Non-blocking, so a write in the handler never stalls on a full buffer and the drain loop
    // stops once nothing is left; close-on-exec keeps child processes from inheriting the ends.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gSignalPipe) != 0) {
        gSignalPipe[0] = gSignalPipe[1] = -1;
        return false;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        sigaction(kSignals[i], &action, &gPrevious[i]);
    }
    return true;
}

void RemoveHandlers() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        sigaction(kSignals[i], &gPrevious[i], nullptr);
    }
    ::close(gSignalPipe[0]);
    ::close(gSignalPipe[1]);
    gSignalPipe[0] = gSignalPipe[1] = -1;
}

}  // namespace

SessionEnd::SessionEnd(QObject* parent) : QObject(parent) {
    if (InstallHandlers()) {
        notifier_ = std::make_unique<QSocketNotifier>(gSignalPipe[1], QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
            char bytes[16];
            // Reads until the socket is empty, so several signals pending at once give a single
            // Ending call.
            while (::read(gSignalPipe[1], bytes, sizeof bytes) > 0) {
            }
            Ending();
        });
    }
#ifndef QT_NO_SESSIONMANAGER
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { Ending(); });
    }
#endif
}

SessionEnd::~SessionEnd() {
    if (notifier_ != nullptr) {
        // The notifier goes before its descriptor is closed, so it never watches a closed one.
        notifier_.reset();
        RemoveHandlers();
    }
}

void SessionEnd::Ending() {
    // A slot of QueryEndSession may delete this object; EndSession is emitted only if it still
    // lives.
    const QPointer<SessionEnd> self(this);
    emit QueryEndSession();
    if (!self.isNull()) {
        emit EndSession();
    }
}

}  // namespace quillon::platform::window

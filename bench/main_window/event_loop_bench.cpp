// How long the main window's event loop is ever held, measured as the longest gap between the
// ticks of a 1 ms timer on the window's thread: while the window opens on 10,000 generated tables
// served with 20 ms added to every answer, and while a selection's load waits on a server that
// stopped answering (SIGSTOP). A window that answers a key within 50 ms keeps every gap below it.
//   scripts/with-x11.sh build/bin/main_window_event_loop_bench [stall seconds]

#include <signal.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "browser/main_window.h"
#include "platform/window/control_events.h"
#include "platform/window/qt_message_box.h"
#include "support/catalog_server_process.h"
#include "support/main_window_rig.h"
#include "support/x11_test_support.h"

namespace {

using namespace quillon;

// The longest time between two ticks of a 1 ms timer since the last Reset.
class GapMeter {
public:
    GapMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, since_.nsecsElapsed());
            since_.restart();
        });
        since_.start();
        timer_.start();
    }
    void Reset() {
        since_.restart();
        longest_ = 0;
    }
    double LongestMs() const { return std::max(longest_, since_.nsecsElapsed()) / 1e6; }

private:
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

bool Settled(browser::MainWindow& window) {
    return testing::WaitUntil(
        [&] {
            QApplication::processEvents();
            QApplication::processEvents();
            return !window.Loading();
        },
        std::chrono::seconds(120));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int stallSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    platform::window::QtMessageBox notices;
    const auto session = platform::desktop::DesktopSession::Create(notices);
    if (!session->HasX11()) {
        std::fprintf(stderr, "needs an X11 session: scripts/with-x11.sh %s\n", argv[0]);
        return 2;
    }
    std::string error;
    auto server = testing::CatalogServerProcess::Start(
        {"--database", "Orders", "--script",
         testing::CatalogServerProcess::SamplePath("orders.sql").string(), "--generate-tables",
         "10000", "--latency-ms", "20"},
        error, testing::CatalogServerProcess::RequestLog::Off);
    if (!server) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    testing::MainWindowRig rig(*session, server->ServerValue());
    GapMeter meter;

    QElapsedTimer clock;
    clock.start();
    meter.Reset();
    browser::MainWindow window(rig.services);
    window.Open();
    static_cast<void>(QTest::qWaitForWindowExposed(&window));
    const double shown = clock.nsecsElapsed() / 1e6;
    const double opening = meter.LongestMs();  // building and showing the window itself
    meter.Reset();
    if (!Settled(window)) {
        std::fprintf(stderr, "the list did not load\n");
        return 1;
    }
    const double loaded = clock.nsecsElapsed() / 1e6;
    auto* objects = window.findChild<QTreeView*>(QStringLiteral("?LIST_OBJECTS"));
    std::printf(
        "10,000 tables at 20 ms latency: window shown after %.0f ms (longest block %.1f ms, "
        "building and showing it), list and first fields loaded after %.0f ms (%d rows); "
        "longest event-loop block while loading %.1f ms\n",
        shown, opening, loaded, objects->model()->rowCount(), meter.LongestMs());

    auto* events = platform::window::ControlEvents::For(objects);
    events->SelectRow(objects, 7);
    meter.Reset();
    ::kill(server->pid(), SIGSTOP);
    events->Raise(objects, platform::window::ControlEvent::NewSelection);
    QTest::qWait(stallSeconds * 1000);
    const bool heldByServer = window.Loading();
    const double stalled = meter.LongestMs();
    ::kill(server->pid(), SIGCONT);
    const bool recovered = Settled(window);
    std::printf(
        "server stopped for %d s during a selection's load (%s, %s): longest event-loop "
        "block %.1f ms\n",
        stallSeconds, heldByServer ? "the load waited" : "the load did not wait",
        recovered ? "loaded once the server went on" : "never loaded", stalled);
    window.close();
    return 0;
}

// The main window against catalog-server with generated tables, on a real X server with a Tk
// editor: start to the window shown, a new selection to its fields shown, Enter to the text in
// the editor, idle CPU, and resident memory.
//   scripts/with-x11.sh build/bin/main_window_bench [idle seconds]

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "browser/main_window.h"
#include "platform/window/control_events.h"
#include "platform/window/qt_message_box.h"
#include "platform/x11/xcb_connection.h"
#include "support/catalog_server_process.h"
#include "support/main_window_rig.h"
#include "support/x11_test_support.h"

namespace {

using namespace quillon;

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// One run of the program's main window on a database of `tables` generated tables.
// One run of the program's main window on a database of `tables` generated tables.
struct Run {
    Run(int tables, platform::desktop::DesktopSession& session)
        : server(testing::CatalogServerProcess::Start(
              {"--database", "Orders", "--script",
               testing::CatalogServerProcess::SamplePath("orders.sql").string(),
               "--generate-tables", std::to_string(tables)},
              error)) {
        if (server) {
            rig = std::make_unique<testing::MainWindowRig>(session, server->ServerValue());
        }
    }

    std::string error;
    std::optional<testing::CatalogServerProcess> server;
    std::unique_ptr<testing::MainWindowRig> rig;
    std::unique_ptr<browser::MainWindow> window;

    // Seconds from the window's creation to its showing with the list and first fields loaded.
    double Open() {
        QElapsedTimer timer;
        timer.start();
        window = std::make_unique<browser::MainWindow>(rig->services);
        window->Open();
        static_cast<void>(QTest::qWaitForWindowExposed(window.get()));
        Settle();
        return timer.nsecsElapsed() / 1e9;
    }
    // Until the loads the window asked for are shown, with what they posted.
    void Settle() {
        testing::WaitUntil([&] {
            QApplication::processEvents();
            QApplication::processEvents();
            return !window->Loading();
        });
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 10;
    platform::x11::XcbConnection x;
    platform::window::QtMessageBox notices;
    const auto session = platform::desktop::DesktopSession::Create(notices);
    if (!x.Ok() || !session->HasX11()) {
        std::fprintf(stderr, "needs an X11 session: scripts/with-x11.sh %s\n", argv[0]);
        return 2;
    }

    {
        testing::TkEditor editor(x, QStringLiteral("SELECT  FROM t"), QStringLiteral("1.7"));
        Run run(1000, *session);
        if (!run.server) {
            std::fprintf(stderr, "%s\n", run.error.c_str());
            return 1;
        }
        run.rig->globals.GLO_PREVIOUSWINDOW = editor.Window();
        std::printf("start to main window, 1,000 tables: %.3f s\n", run.Open());

        auto* objects = run.window->findChild<QTreeView*>(QStringLiteral("?LIST_OBJECTS"));
        auto* columns = run.window->findChild<QTreeView*>(QStringLiteral("?LIST_TABLE_COLUMNS"));
        auto* events = platform::window::ControlEvents::For(objects);
        QElapsedTimer timer;
        constexpr int kSelections = 50;
        double total = 0;
        for (int i = 0; i < kSelections; ++i) {
            events->SelectRow(objects, 2 + i * 7);
            timer.start();
            events->Raise(objects, platform::window::ControlEvent::NewSelection);
            run.Settle();  // the fields, and the posted detail switch
            total += timer.nsecsElapsed() / 1e6;
        }
        std::printf("new selection to its fields shown: %.1f ms (mean of %d), %d fields\n",
                    total / kSelections, kSelections, columns->model()->rowCount());

        constexpr int kInserts = 10;
        double inserted = 0;
        for (int i = 0; i < kInserts; ++i) {
            run.window->activateWindow();
            session->Services().SetForegroundWindow(
                static_cast<WindowId>(run.window->windowHandle()->winId()));
            testing::WaitUntil([&] { return QApplication::activeWindow() == run.window.get(); });
            QTest::qWait(200);
            const QString before = editor.Text();
            objects->setFocus();
            timer.start();
            QTest::keyClick(objects, Qt::Key_Return);
            testing::WaitUntil([&] { return editor.Text() != before; }, std::chrono::seconds(5));
            inserted += timer.nsecsElapsed() / 1e6;
        }
        std::printf("Enter to the text in the editor: %.1f ms (mean of %d)\n", inserted / kInserts,
                    kInserts);

        const double cpuBefore = CpuSeconds();
        QElapsedTimer idle;
        idle.start();
        QEventLoop loop;  // the window alone: no test loop polling meanwhile
        QTimer::singleShot(idleSeconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        const double wall = idle.nsecsElapsed() / 1e9;
        std::printf("idle CPU of the main window: %.2f%% of one core over %.0f s\n",
                    100.0 * (CpuSeconds() - cpuBefore) / wall, wall);
        run.window->close();
    }
    {
        Run run(10000, *session);
        if (!run.server) {
            std::fprintf(stderr, "%s\n", run.error.c_str());
            return 1;
        }
        const double seconds = run.Open();
        std::printf("start to main window, 10,000 tables: %.3f s; resident memory %.1f MB\n",
                    seconds, ResidentKilobytes() / 1024.0);
        run.window->close();
    }
    return 0;
}

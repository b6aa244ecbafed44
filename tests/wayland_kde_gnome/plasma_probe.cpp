// What a user sees of KWin's windows, for the KDE end-to-end test, through the program's own
// window-management client:
//   plasma_probe active          the active window's title
//   plasma_probe activate PID    activates the (first) window of that process

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/wayland/own_windows.h"
#include "platform/wayland/plasma_windows.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    quillon::platform::wayland::PlasmaWindows windows;
    if (!windows.Available() || argc < 2) {
        std::fputs("no window management\n", stderr);
        return 2;
    }
    if (std::strcmp(argv[1], "active") == 0) {
        const quillon::WindowId active = windows.ForegroundWindow();
        for (const auto& [id, window] : windows.Windows()) {
            if (quillon::platform::wayland::FromCompositorId(id) == active) {
                std::printf("%s\n", window->title.toUtf8().constData());
                return 0;
            }
        }
        return 1;
    }
    if (std::strcmp(argv[1], "activate") == 0 && argc > 2) {
        const auto pid = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
        for (const auto& [id, window] : windows.Windows()) {
            if (window->pid == pid) {
                return windows.SetForegroundWindow(quillon::platform::wayland::FromCompositorId(id))
                           ? 0
                           : 1;
            }
        }
        return 1;
    }
    return 2;
}

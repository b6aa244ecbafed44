// Presses a key on a virtual keyboard of the Wayland compositor with the keymap the program uses
// for its paste keys: `virtual_key Return`, `virtual_key ctrl+s`. Keys from one keymap keep an
// editor's reading of the keys the same when the compositor switches between the two keyboards
// (a small keymap of another tool makes GTK read Ctrl+V or Ctrl+S as other keys).
#include <xkbcommon/xkbcommon.h>
#include <QCoreApplication>

#include <cstdio>
#include <string>

#include "platform/wayland/wayland_paster.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: virtual_key [ctrl+]KEYSYM-NAME\n");
        return 2;
    }
    std::string name = argv[1];
    const bool withControl = name.starts_with("ctrl+");
    if (withControl) {
        name.erase(0, 5);
    }
    const xkb_keysym_t keysym = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
    auto keyboard = quillon::platform::wayland::WaylandPaster::Connect();
    if (!keyboard) {
        std::fprintf(stderr, "virtual_key: the compositor offers no virtual keyboard\n");
        return 1;
    }
    return keyboard->SendKey(keysym, withControl) ? 0 : 1;
}

// Presses Ctrl and a key on a virtual keyboard of the Wayland compositor, the way the program
// sends its paste keys: `control_key s` saves in most editors. The test uses it where a
// third-party tool's keymap is not understood by the editor's shortcuts.
#include <xkbcommon/xkbcommon.h>
#include <QCoreApplication>

#include <cstdio>

#include "platform/wayland/virtual_keyboard.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: control_key KEYSYM-NAME\n");
        return 2;
    }
    const xkb_keysym_t keysym = xkb_keysym_from_name(argv[1], XKB_KEYSYM_NO_FLAGS);
    auto keyboard = quillon::platform::wayland::VirtualKeyboard::Connect();
    if (!keyboard) {
        std::fprintf(stderr, "control_key: the compositor offers no virtual keyboard\n");
        return 1;
    }
    return keyboard->SendWithControl(keysym) ? 0 : 1;
}

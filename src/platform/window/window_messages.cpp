/*
 * Translates Qt key and mouse events into window messages with packed WParam and LParam values. A
 * key press yields a key-down or system key-down, then one character message per UTF-16 unit of
 * its text. A release yields one key-up. Only left and right button presses, releases and
 * double-clicks make mouse messages. KeyModifiers adjusts Qt's modifier report for the key's own
 * modifier.
 */
#include "platform/window/window_messages.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/core/virtual_keys.h"
#include "platform/window/key_codes.h"

namespace quillon::platform::window {
namespace {

// Maps a modifier key to its flag; both Super keys count as Meta, and any other key gives none.
Qt::KeyboardModifiers ModifierOfKey(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Shift:
            return Qt::ShiftModifier;
        case Qt::Key_Control:
            return Qt::ControlModifier;
        case Qt::Key_Alt:
            return Qt::AltModifier;
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
            return Qt::MetaModifier;
        default:
            return Qt::NoModifier;
    }
}

// A modifier key counts as held in its own press (as the keyboard state reports it while the
// press is handled) and as released in its own release.
Qt::KeyboardModifiers KeyModifiers(const QKeyEvent& key) {
    Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    const Qt::KeyboardModifiers own = ModifierOfKey(key.key());
    return key.type() == QEvent::KeyPress ? (mods | own) : (mods & ~own);
}

bool IsSystemKey(Qt::KeyboardModifiers held, int virtualKey) {
    // Alt without Ctrl makes a system key, so Alt+F is one but Ctrl+Alt+E is not; F10 is one with
    // any modifiers.
    return ((held & Qt::AltModifier) && !(held & Qt::ControlModifier)) || virtualKey == vk::kF10;
}

// Packs a repeat count of 1 in the low bits, the scan code's low byte in bits 16-23, Alt in bit
// 29, a previous-down flag in bit 30 and release in bit 31. Example: scan code 0x1E with Alt on a
// first press gives 0x201E0001, and its release gives 0xE01E0001, negative as a signed 32-bit
// value.
LParam KeyLParam(const QKeyEvent& key, bool alt, bool release) {
    std::uint32_t bits = 1;  // repeat count
    bits |= (key.nativeScanCode() & 0xFFu) << 16;
    if (alt) {
        bits |= 1u << 29;
    }
    if (key.isAutoRepeat() || release) {
        bits |= 1u << 30;
    }
    if (release) {
        bits |= 1u << 31;
    }
    return static_cast<LParam>(static_cast<std::int32_t>(bits));
}

std::vector<WindowMessage> KeyMessages(const QKeyEvent& key) {
    std::vector<WindowMessage> out;
    const int code = VirtualKeyOf(key);
    const auto wParam = static_cast<WParam>(code);
    if (key.type() == QEvent::KeyPress) {
        const Qt::KeyboardModifiers held = KeyModifiers(key);
        const bool system = IsSystemKey(held, code);
        const LParam lParam = KeyLParam(key, held & Qt::AltModifier, false);
        out.push_back({system ? msg::kSysKeyDown : msg::kKeyDown, wParam, lParam});
        // Characters of a system key are menu mnemonics, not text; Delete types nothing, and
        // Tab moves the focus instead of typing.
        const bool typesNothing =
            key.key() == Qt::Key_Delete || key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab;
        if (!system && !typesNothing) {
            // Each UTF-16 unit of the text gets its own character message sharing the key-down's
            // LParam; a character outside the basic plane gives two.
            for (const QChar ch : key.text()) {
                out.push_back({msg::kChar, static_cast<WParam>(ch.unicode()), lParam});
            }
        }
    } else if (!key.isAutoRepeat()) {
        // Held while released: the key's own modifier is still down.
        const Qt::KeyboardModifiers held = KeyModifiers(key) | ModifierOfKey(key.key());
        const bool system = IsSystemKey(held, code);
        // Auto-repeat releases are skipped, so a held key gives repeated key-downs and one key-up.
        // Releasing Alt alone still counts Alt as held and so gives a system key-up.
        out.push_back({system ? msg::kSysKeyUp : msg::kKeyUp, wParam,
                       KeyLParam(key, held & Qt::AltModifier, true)});
    }
    return out;
}

std::vector<WindowMessage> MouseMessages(const QMouseEvent& mouse) {
    const bool left = mouse.button() == Qt::LeftButton;
    // Middle and extra buttons make no message.
    if (!left && mouse.button() != Qt::RightButton) {
        return {};
    }
    std::uint32_t message = 0;
    switch (mouse.type()) {
        case QEvent::MouseButtonPress:
            message = left ? msg::kLButtonDown : msg::kRButtonDown;
            break;
        case QEvent::MouseButtonRelease:
            message = left ? msg::kLButtonUp : msg::kRButtonUp;
            break;
        case QEvent::MouseButtonDblClick:
            message = left ? msg::kLButtonDblClk : msg::kRButtonDblClk;
            break;
        default:
            return {};
    }
    // Bits 0x0001 and 0x0002 show the left and right buttons that Qt reports down with the event;
    // 0x0004 and 0x0008 show Shift and Ctrl.
    WParam flags = 0;
    if (mouse.buttons() & Qt::LeftButton) {
        flags |= 0x0001;
    }
    if (mouse.buttons() & Qt::RightButton) {
        flags |= 0x0002;
    }
    if (mouse.modifiers() & Qt::ShiftModifier) {
        flags |= 0x0004;
    }
    if (mouse.modifiers() & Qt::ControlModifier) {
        flags |= 0x0008;
    }
    const QPoint at = mouse.position().toPoint();
    // Y goes in the high 16 bits and x in the low, each cut to 16 bits: (10, 20) gives 0x0014000A,
    // and x = -1 gives 0xFFFF in the low half.
    const auto lParam = static_cast<LParam>(
        static_cast<std::int32_t>((static_cast<std::uint32_t>(at.y() & 0xFFFF) << 16) |
                                  static_cast<std::uint32_t>(at.x() & 0xFFFF)));
    return {{message, flags, lParam}};
}

}  // namespace

std::vector<WindowMessage> MessagesOf(QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return KeyMessages(*static_cast<QKeyEvent*>(event));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return MouseMessages(*static_cast<QMouseEvent*>(event));
        default:
            return {};
    }
}

Modifiers ModifiersFromQt(Qt::KeyboardModifiers modifiers) {
    Modifiers held;
    if (modifiers & Qt::ShiftModifier) {
        held = held | Modifier::Shift;
    }
    if (modifiers & Qt::ControlModifier) {
        held = held | Modifier::Ctrl;
    }
    if (modifiers & Qt::AltModifier) {
        held = held | Modifier::Alt;
    }
    if (modifiers & Qt::MetaModifier) {
        held = held | Modifier::Win;
    }
    return held;
}

Qt::KeyboardModifiers ModifiersOf(QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return KeyModifiers(*static_cast<QKeyEvent*>(event));
        default:
            // Any other event is taken as an input event, so only input events may be passed.
            return static_cast<QInputEvent*>(event)->modifiers();
    }
}

}  // namespace quillon::platform::window

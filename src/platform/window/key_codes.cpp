/*
 * Converts Qt key and mouse events into the program's integer key codes, and key codes back into
 * Qt key sequences for shortcuts. The static_asserts pin the qt_key numbers the key table uses to
 * Qt's values, so the build fails should the two ever differ. An event's code is its virtual key
 * with flags for Ctrl and Alt added; KeySequenceOf splits such a sum apart again.
 */
#include "platform/window/key_codes.h"

#include "platform/core/virtual_keys.h"

namespace quillon::platform::window {
namespace {

// The key table names Qt keys by number; these are the numbers Qt gives them.
static_assert(qt_key::k0 == Qt::Key_0);
static_assert(qt_key::kA == Qt::Key_A);
static_assert(qt_key::kAlt == Qt::Key_Alt);
static_assert(qt_key::kAsterisk == Qt::Key_Asterisk);
static_assert(qt_key::kBackspace == Qt::Key_Backspace);
static_assert(qt_key::kBacktab == Qt::Key_Backtab);
static_assert(qt_key::kCapsLock == Qt::Key_CapsLock);
static_assert(qt_key::kClear == Qt::Key_Clear);
static_assert(qt_key::kComma == Qt::Key_Comma);
static_assert(qt_key::kControl == Qt::Key_Control);
static_assert(qt_key::kDelete == Qt::Key_Delete);
static_assert(qt_key::kDown == Qt::Key_Down);
static_assert(qt_key::kEnd == Qt::Key_End);
static_assert(qt_key::kEnter == Qt::Key_Enter);
static_assert(qt_key::kEscape == Qt::Key_Escape);
static_assert(qt_key::kF1 == Qt::Key_F1);
static_assert(qt_key::kHome == Qt::Key_Home);
static_assert(qt_key::kInsert == Qt::Key_Insert);
static_assert(qt_key::kLeft == Qt::Key_Left);
static_assert(qt_key::kMenu == Qt::Key_Menu);
static_assert(qt_key::kMeta == Qt::Key_Meta);
static_assert(qt_key::kMinus == Qt::Key_Minus);
static_assert(qt_key::kNumLock == Qt::Key_NumLock);
static_assert(qt_key::kPageDown == Qt::Key_PageDown);
static_assert(qt_key::kPageUp == Qt::Key_PageUp);
static_assert(qt_key::kPause == Qt::Key_Pause);
static_assert(qt_key::kPeriod == Qt::Key_Period);
static_assert(qt_key::kPlus == Qt::Key_Plus);
static_assert(qt_key::kPrint == Qt::Key_Print);
static_assert(qt_key::kReturn == Qt::Key_Return);
static_assert(qt_key::kRight == Qt::Key_Right);
static_assert(qt_key::kScrollLock == Qt::Key_ScrollLock);
static_assert(qt_key::kShift == Qt::Key_Shift);
static_assert(qt_key::kSlash == Qt::Key_Slash);
static_assert(qt_key::kSpace == Qt::Key_Space);
static_assert(qt_key::kSuperL == Qt::Key_Super_L);
static_assert(qt_key::kSuperR == Qt::Key_Super_R);
static_assert(qt_key::kTab == Qt::Key_Tab);
static_assert(qt_key::kUp == Qt::Key_Up);


// Only Ctrl and Alt count; Shift and Meta add nothing. The flags are summed, so a key with both
// held is its code plus both flags.
int ModifierCode(Qt::KeyboardModifiers modifiers) {
    return ((modifiers & Qt::ControlModifier) ? key::kCtrl : 0) +
           ((modifiers & Qt::AltModifier) ? key::kAlt : 0);
}

}  // namespace

int VirtualKeyOf(const QKeyEvent& event) {
    return VirtualKeyFromQtKey(event.key(), event.modifiers().testFlag(Qt::KeypadModifier))
        .value_or(0);
}

int KeyCodeOf(const QKeyEvent& event) {
    const int code = VirtualKeyOf(event);
    // A key with no virtual key gives 0 whatever modifiers are held, never a bare modifier sum.
    return code != 0 ? code + ModifierCode(event.modifiers()) : 0;
}

int KeyCodeOf(const QMouseEvent& event) {
    // Only a left double click has a code; single clicks and other buttons give 0.
    if (event.type() != QEvent::MouseButtonDblClick || event.button() != Qt::LeftButton) {
        return 0;
    }
    return key::kMouseLeft2 + ModifierCode(event.modifiers());
}

std::optional<QKeySequence> KeySequenceOf(int code) {
    // The low nine bits select the key and the bits above carry the Ctrl and Alt flags; codes
    // below 8, which include the header's double-click code 5, and keys whose first table row has
    // no Qt key give no sequence.
    const int base = code & 0x1FF;
    const auto rows = RowsOfVirtualKey(base);
    if (base < 8 || rows.empty() || rows.front().qtKey == 0) {
        return std::nullopt;
    }
    Qt::KeyboardModifiers modifiers;
    if (code & key::kCtrl) {
        modifiers |= Qt::ControlModifier;
    }
    if (code & key::kAlt) {
        modifiers |= Qt::AltModifier;
    }
    // The keypad flag keeps a keypad key's shortcut apart from the same key on the main keyboard.
    if (rows.front().keypad) {
        modifiers |= Qt::KeypadModifier;
    }
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(rows.front().qtKey)));
}

}  // namespace quillon::platform::window

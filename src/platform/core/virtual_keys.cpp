/*
 * Builds, once, a table that links Windows virtual-key codes, Qt key numbers, X keysyms and
 * display names, and answers lookups in each direction from it. BuildTable adds a primary row for
 * each key, followed by alias rows for right-hand modifiers, keypad navigation keysyms, shifted
 * characters and uppercase letters. It then stable-sorts the rows by code, so each code's rows sit
 * together in the order they were added. RowsOfVirtualKey binary-searches that order, and the
 * lookups from a code take the first fitting row of its range. The lookups from a Qt key or keysym
 * scan the whole table and take the first match, so on duplicates the lowest code wins.
 */
#include "platform/core/virtual_keys.h"

#include <algorithm>
#include <array>
#include <vector>

namespace quillon {
namespace {

// X keysyms (X11/keysymdef.h) used below; no X connection is needed to name them.
namespace xk {
// Keypad digits and F1 to F24 are reached by adding an offset to kKp0 and kF1, so only the first
// keysym of each run is named.
constexpr std::uint32_t kBackSpace = 0xff08, kTab = 0xff09, kClear = 0xff0b, kReturn = 0xff0d,
                        kPause = 0xff13, kScrollLock = 0xff14, kEscape = 0xff1b, kHome = 0xff50,
                        kLeft = 0xff51, kUp = 0xff52, kRight = 0xff53, kDown = 0xff54,
                        kPrior = 0xff55, kNext = 0xff56, kEnd = 0xff57, kPrint = 0xff61,
                        kInsert = 0xff63, kMenu = 0xff67, kNumLock = 0xff7f, kKpEnter = 0xff8d,
                        kKpHome = 0xff95, kKpLeft = 0xff96, kKpUp = 0xff97, kKpRight = 0xff98,
                        kKpDown = 0xff99, kKpPrior = 0xff9a, kKpNext = 0xff9b, kKpEnd = 0xff9c,
                        kKpBegin = 0xff9d, kKpInsert = 0xff9e, kKpDelete = 0xff9f,
                        kKpMultiply = 0xffaa, kKpAdd = 0xffab, kKpSeparator = 0xffac,
                        kKpSubtract = 0xffad, kKpDecimal = 0xffae, kKpDivide = 0xffaf,
                        kKp0 = 0xffb0, kF1 = 0xffbe, kShiftL = 0xffe1, kShiftR = 0xffe2,
                        kControlL = 0xffe3, kControlR = 0xffe4, kCapsLock = 0xffe5, kAltL = 0xffe9,
                        kAltR = 0xffea, kSuperL = 0xffeb, kSuperR = 0xffec, kDelete = 0xffff,
                        kIsoLeftTab = 0xfe20;
}  // namespace xk

std::vector<VirtualKey> BuildTable() {
    std::vector<VirtualKey> t;
    // Order of calls matters: within one code, the first row added becomes the primary one.
    auto add = [&t](int code, int qt, bool keypad, std::uint32_t keysym, const char* name) {
        t.push_back({code, qt, keypad, keysym, name});
    };
    static const std::array<const char*, 26> kLetters = {
        "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
        "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    static const std::array<const char*, 10> kDigits = {"0", "1", "2", "3", "4",
                                                        "5", "6", "7", "8", "9"};
    // The characters that Shift makes of the digit keys of a US keyboard, '0' to '9'.
    static const std::array<int, 10> kShiftedDigits = {')', '!', '@', '#', '$',
                                                       '%', '^', '&', '*', '('};
    static const std::array<const char*, 10> kKeypadNames = {
        "Num 0", "Num 1", "Num 2", "Num 3", "Num 4", "Num 5", "Num 6", "Num 7", "Num 8", "Num 9"};
    static const std::array<const char*, 24> kFunctionNames = {
        "F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",  "F9",  "F10", "F11", "F12",
        "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24"};

    add(vk::kBack, qt_key::kBackspace, false, xk::kBackSpace, "Backspace");
    add(vk::kTab, qt_key::kTab, false, xk::kTab, "Tab");
    // Backtab and ISO_Left_Tab map back to the Tab code; as the second Tab row, this one is never
    // primary.
    add(vk::kTab, qt_key::kBacktab, false, xk::kIsoLeftTab, "Tab");
    add(vk::kClear, qt_key::kClear, false, xk::kClear, "Clear");
    // Keypad 5 without Num Lock sends KP_Begin with the keypad flag; it counts as Clear.
    add(vk::kClear, qt_key::kClear, true, xk::kKpBegin, "Clear");
    add(vk::kReturn, qt_key::kReturn, false, xk::kReturn, "Enter");
    add(vk::kReturn, qt_key::kEnter, true, xk::kKpEnter, "Enter");
    add(vk::kShift, qt_key::kShift, false, xk::kShiftL, "Shift");
    // A Qt key of 0 keeps this alias row out of Qt lookups, so only the keysym lookup reaches it.
    add(vk::kShift, 0, false, xk::kShiftR, "Shift");
    add(vk::kControl, qt_key::kControl, false, xk::kControlL, "Ctrl");
    add(vk::kControl, 0, false, xk::kControlR, "Ctrl");
    add(vk::kMenu, qt_key::kAlt, false, xk::kAltL, "Alt");
    add(vk::kMenu, 0, false, xk::kAltR, "Alt");
    add(vk::kPause, qt_key::kPause, false, xk::kPause, "Pause");
    add(vk::kCapital, qt_key::kCapsLock, false, xk::kCapsLock, "Caps Lock");
    add(vk::kEscape, qt_key::kEscape, false, xk::kEscape, "Esc");
    // The keysym of Space is the character ' ' itself (0x20), the same number as qt_key::kSpace.
    add(vk::kSpace, qt_key::kSpace, false, ' ', "Space");
    // Without Num Lock the keypad sends the navigation keys; they count as those keys.
    add(vk::kPrior, qt_key::kPageUp, false, xk::kPrior, "Page Up");
    add(vk::kPrior, 0, false, xk::kKpPrior, "Page Up");
    add(vk::kNext, qt_key::kPageDown, false, xk::kNext, "Page Down");
    add(vk::kNext, 0, false, xk::kKpNext, "Page Down");
    add(vk::kEnd, qt_key::kEnd, false, xk::kEnd, "End");
    add(vk::kEnd, 0, false, xk::kKpEnd, "End");
    add(vk::kHome, qt_key::kHome, false, xk::kHome, "Home");
    add(vk::kHome, 0, false, xk::kKpHome, "Home");
    add(vk::kLeft, qt_key::kLeft, false, xk::kLeft, "Left");
    add(vk::kLeft, 0, false, xk::kKpLeft, "Left");
    add(vk::kUp, qt_key::kUp, false, xk::kUp, "Up");
    add(vk::kUp, 0, false, xk::kKpUp, "Up");
    add(vk::kRight, qt_key::kRight, false, xk::kRight, "Right");
    add(vk::kRight, 0, false, xk::kKpRight, "Right");
    add(vk::kDown, qt_key::kDown, false, xk::kDown, "Down");
    add(vk::kDown, 0, false, xk::kKpDown, "Down");
    add(vk::kSnapshot, qt_key::kPrint, false, xk::kPrint, "Print Screen");
    add(vk::kInsert, qt_key::kInsert, false, xk::kInsert, "Insert");
    add(vk::kInsert, 0, false, xk::kKpInsert, "Insert");
    add(vk::kDelete, qt_key::kDelete, false, xk::kDelete, "Delete");
    add(vk::kDelete, 0, false, xk::kKpDelete, "Delete");
    for (int i = 0; i < 10; ++i) {
        // Two rows per digit, plain before shifted, so the plain one is primary. For i = 1 this
        // gives code 0x31 with '1', then '!' (0x21) as both Qt key and keysym.
        add(vk::k0 + i, qt_key::k0 + i, false, static_cast<std::uint32_t>('0' + i), kDigits[i]);
        add(vk::k0 + i, kShiftedDigits[i], false, static_cast<std::uint32_t>(kShiftedDigits[i]),
            kDigits[i]);
    }
    for (int i = 0; i < 26; ++i) {
        add(vk::kA + i, qt_key::kA + i, false, static_cast<std::uint32_t>('a' + i), kLetters[i]);
        // The lowercase row is primary, so KeysymFromVirtualKey(0x5A) gives 'z' (0x7A). This
        // uppercase row lets keysym 'Z' map to 0x5A too, and its Qt key 0 leaves Qt lookups to the
        // primary row.
        add(vk::kA + i, 0, false, static_cast<std::uint32_t>('A' + i), kLetters[i]);
    }
    add(vk::kLWin, qt_key::kSuperL, false, xk::kSuperL, "Win");
    // Keysym 0 keeps this row out of keysym lookups; the Qt Meta key yields the left Win code.
    add(vk::kLWin, qt_key::kMeta, false, 0, "Win");
    add(vk::kRWin, qt_key::kSuperR, false, xk::kSuperR, "Win");
    add(vk::kApps, qt_key::kMenu, false, xk::kMenu, "Menu");
    for (int i = 0; i < 10; ++i) {
        // Keypad digits share Qt numbers with the top-row digits and differ only in the keypad
        // flag. VirtualKeyFromQtKey(qt_key::k0 + 5, true) gives 0x65; with false it gives 0x35.
        add(vk::kNumpad0 + i, qt_key::k0 + i, true, xk::kKp0 + static_cast<std::uint32_t>(i),
            kKeypadNames[i]);
    }
    add(vk::kMultiply, qt_key::kAsterisk, true, xk::kKpMultiply, "Num *");
    add(vk::kAdd, qt_key::kPlus, true, xk::kKpAdd, "Num +");
    add(vk::kSeparator, qt_key::kComma, true, xk::kKpSeparator, "Num ,");
    add(vk::kSubtract, qt_key::kMinus, true, xk::kKpSubtract, "Num -");
    add(vk::kDecimal, qt_key::kPeriod, true, xk::kKpDecimal, "Num .");
    add(vk::kDivide, qt_key::kSlash, true, xk::kKpDivide, "Num /");
    for (int i = 0; i < 24; ++i) {
        // For i = 4 this is F5: code 0x74 (116), Qt kF1 + 4, keysym kF1 + 4.
        add(vk::kF1 + i, qt_key::kF1 + i, false, xk::kF1 + static_cast<std::uint32_t>(i),
            kFunctionNames[i]);
    }
    add(vk::kNumLock, qt_key::kNumLock, false, xk::kNumLock, "Num Lock");
    add(vk::kScroll, qt_key::kScrollLock, false, xk::kScrollLock, "Scroll Lock");
    // Punctuation of a US keyboard, the unshifted character first.
    struct Punctuation {
        int code;
        char plain;
        char shifted;
        const char* name;
    };
    static const std::array<Punctuation, 11> kPunctuation = {{
        {vk::kOem1, ';', ':', ";"},
        {vk::kOemPlus, '=', '+', "="},
        {vk::kOemComma, ',', '<', ","},
        {vk::kOemMinus, '-', '_', "-"},
        {vk::kOemPeriod, '.', '>', "."},
        {vk::kOem2, '/', '?', "/"},
        {vk::kOem3, '`', '~', "`"},
        {vk::kOem4, '[', '{', "["},
        {vk::kOem5, '\\', '|', "\\"},
        {vk::kOem6, ']', '}', "]"},
        {vk::kOem7, '\'', '"', "'"},
    }};
    for (const Punctuation& p : kPunctuation) {
        // Printable Latin-1 keys have the same number as Qt key and as keysym.
        add(p.code, p.plain, false, static_cast<std::uint32_t>(p.plain), p.name);
        // Added after the plain row, so the plain character is primary. For kOem1 (0xBA), the
        // keysym and name are ';', and keysym ':' also maps to 0xBA.
        add(p.code, p.shifted, false, static_cast<std::uint32_t>(p.shifted), p.name);
    }
    // Rows of one code must be neighbours (RowsOfVirtualKey); keep the insertion order within.
    std::stable_sort(t.begin(), t.end(), [](const VirtualKey& a, const VirtualKey& b) {
        return a.virtualKey < b.virtualKey;
    });
    return t;
}

// A function-local static, built on the first lookup from any function; the language makes its
// initialisation run once even across threads.
const std::vector<VirtualKey>& Table() {
    static const std::vector<VirtualKey> table = BuildTable();
    return table;
}

// Null for an unknown code, since its range is empty.
const VirtualKey* Primary(int virtualKey) {
    const auto rows = RowsOfVirtualKey(virtualKey);
    return rows.empty() ? nullptr : &rows.front();
}

}  // namespace

std::span<const VirtualKey> VirtualKeyTable() {
    return Table();
}

// Two passes: an exact keypad-flag match first, then any row with that Qt key. Qt '+' with keypad
// gives kAdd (0x6B); without it, the first pass skips kAdd and finds kOemPlus (0xBB).
std::optional<int> VirtualKeyFromQtKey(int qtKey, bool keypad) {
    // Zero would match every alias row that has no Qt key.
    if (qtKey == 0) {
        return std::nullopt;
    }
    // A Qt key of a keypad key may have its own code (Num +); otherwise it is the plain key.
    for (const VirtualKey& row : Table()) {
        if (row.qtKey == qtKey && row.keypad == keypad) {
            return row.virtualKey;
        }
    }
    // This pass catches keypad keys without their own Qt number. Page Up with the keypad flag
    // finds no exact row here, so it falls back to kPrior (0x21).
    for (const VirtualKey& row : Table()) {
        if (row.qtKey == qtKey) {
            return row.virtualKey;
        }
    }
    return std::nullopt;
}

std::optional<int> VirtualKeyFromKeysym(std::uint32_t keysym) {
    // Zero would match the Meta row, which has no keysym.
    if (keysym == 0) {
        return std::nullopt;
    }
    for (const VirtualKey& row : Table()) {
        if (row.keysym == keysym) {
            return row.virtualKey;
        }
    }
    return std::nullopt;
}

std::optional<int> QtKeyFromVirtualKey(int virtualKey) {
    // Skips alias rows with Qt key 0. For vk::k0 + 1 this returns qt_key::k0 + 1, not '!'. An
    // unknown code gives an empty range and so nullopt.
    for (const VirtualKey& row : RowsOfVirtualKey(virtualKey)) {
        if (row.qtKey != 0) {
            return row.qtKey;
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> KeysymFromVirtualKey(int virtualKey) {
    for (const VirtualKey& row : RowsOfVirtualKey(virtualKey)) {
        // For kLWin this is the Super_L row; the Meta row, which has keysym 0, comes second
        // anyway.
        if (row.keysym != 0) {
            return row.keysym;
        }
    }
    return std::nullopt;
}

std::span<const VirtualKey> RowsOfVirtualKey(int virtualKey) {
    const std::vector<VirtualKey>& table = Table();
    // equal_range relies on BuildTable's sort by code. The comparator reads only virtualKey, so
    // the probe's other fields are ignored.
    const auto [first, last] = std::equal_range(
        table.begin(), table.end(), VirtualKey{virtualKey, 0, false, 0, ""},
        [](const VirtualKey& a, const VirtualKey& b) { return a.virtualKey < b.virtualKey; });
    // The span points into the static table and stays valid for the rest of the program.
    return {first, last};
}

std::string VirtualKeyName(int virtualKey) {
    const VirtualKey* row = Primary(virtualKey);
    return row != nullptr ? std::string(row->name) : std::string();
}

bool IsModifierVirtualKey(int virtualKey) {
    // Either Win key counts; Caps Lock, Num Lock and Scroll Lock do not.
    return virtualKey == vk::kShift || virtualKey == vk::kControl || virtualKey == vk::kMenu ||
           virtualKey == vk::kLWin || virtualKey == vk::kRWin;
}

}  // namespace quillon

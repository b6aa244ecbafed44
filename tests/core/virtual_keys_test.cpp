/*
 * Tests the table of stored key codes: each code maps forward to a Qt key, an X keysym and a
 * display name, and what Qt or X reports maps back to the code. The round-trip test walks every
 * code in the table, taking the keypad flag from the code's first row, so any added row must keep
 * both directions consistent. Codes, Qt keys and keysyms outside the table give an empty name or
 * no value.
 */
#include "platform/core/virtual_keys.h"

#include <gtest/gtest.h>

#include <set>

namespace quillon {
namespace {

TEST(VirtualKeys, StoredCodesMapToQtKeysKeysymsAndNames) {
    struct Case {
        int code;
        int qtKey;
        std::uint32_t keysym;
        const char* name;
    };
    // Keypad codes reuse Qt's digit and symbol keys, e.g. 0x60 gives '0' and 0x6B gives '+', so
    // the Qt key alone does not tell them apart from the main keys.
    const Case cases[] = {
        {32, qt_key::kSpace, 0x20, "Space"},
        {90, 'Z', 0x7a, "Z"},
        {0x41, 'A', 0x61, "A"},
        {0x35, '5', 0x35, "5"},
        {116, qt_key::kF1 + 4, 0xffc2, "F5"},
        {0x87, qt_key::kF1 + 23, 0xffd5, "F24"},
        {13, qt_key::kReturn, 0xff0d, "Enter"},
        {9, qt_key::kTab, 0xff09, "Tab"},
        {27, qt_key::kEscape, 0xff1b, "Esc"},
        {0x25, qt_key::kLeft, 0xff51, "Left"},
        {0x22, qt_key::kPageDown, 0xff56, "Page Down"},
        {0x2E, qt_key::kDelete, 0xffff, "Delete"},
        {0x60, '0', 0xffb0, "Num 0"},
        {0x6B, '+', 0xffab, "Num +"},
        {0xBA, ';', 0x3b, ";"},
        {0xDE, '\'', 0x27, "'"},
        {0x5B, qt_key::kSuperL, 0xffeb, "Win"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QtKeyFromVirtualKey(c.code), c.qtKey) << c.name;
        EXPECT_EQ(KeysymFromVirtualKey(c.code), c.keysym) << c.name;
        EXPECT_EQ(VirtualKeyName(c.code), c.name);
    }
    // Codes outside the table give an empty name and no keysym.
    EXPECT_EQ(VirtualKeyName(0), "");
    EXPECT_EQ(VirtualKeyName(0xFF), "");
    EXPECT_FALSE(KeysymFromVirtualKey(0).has_value());
}

TEST(VirtualKeys, WhatQtAndXReportMapsBackToTheStoredCode) {
    struct Case {
        int qtKey;
        bool keypad;
        int code;
    };
    // The keypad flag separates keys Qt reports alike: * and + map to a main-keyboard code without
    // it and to the keypad code with it, and shifted symbols map back to their unshifted key.
    const Case qtCases[] = {
        {'!', false, '1'},    // Shift+1
        {'*', false, '8'},  // Shift+8
        {'*', true, 0x6A},  // keypad *
        {'+', false, 0xBB},     // Shift+=
        {'+', true, 0x6B},      // keypad +
        {'-', true, 0x6D},    {'7', true, 0x67},
        {'7', false, '7'},        {qt_key::kHome, true, 0x24},  // keypad 7 without Num Lock
        {qt_key::kEnter, true, 13},      {qt_key::kBacktab, false, 9},
        {qt_key::kMeta, false, 0x5B},    {':', false, 0xBA},
    };
    for (const Case& c : qtCases) {
        EXPECT_EQ(VirtualKeyFromQtKey(c.qtKey, c.keypad), c.code) << std::hex << c.qtKey;
    }
    // Qt keys not in the table, and 0, give no code.
    EXPECT_FALSE(VirtualKeyFromQtKey(0x01000070 /* volume up */).has_value());
    EXPECT_FALSE(VirtualKeyFromQtKey(0).has_value());

    // Both cases of a letter keysym give the same code.
    const std::pair<std::uint32_t, int> keysymCases[] = {
        {0x5a, 90},      // Z
        {0x7a, 90},      // z
        {0xff9e, 0x2D},  // KP_Insert
        {0xffe4, 0x11},  // Control_R
        {0xff8d, 13},    // KP_Enter
        {0xffac, 0x6C},  // KP_Separator
    };
    for (const auto& [keysym, code] : keysymCases) {
        EXPECT_EQ(VirtualKeyFromKeysym(keysym), code) << std::hex << keysym;
    }
    EXPECT_FALSE(VirtualKeyFromKeysym(0x1008ff13).has_value());  // XF86AudioRaiseVolume
}

TEST(VirtualKeys, EveryCodeSurvivesTheWayThroughQtAndX) {
    std::set<int> codes;
    for (const VirtualKey& row : VirtualKeyTable()) {
        codes.insert(row.virtualKey);
    }
    for (const int code : codes) {
        // The code's first row decides the keypad flag used for the way back, since one Qt key can
        // belong to several codes.
        const VirtualKey& primary = RowsOfVirtualKey(code).front();
        EXPECT_FALSE(VirtualKeyName(code).empty()) << code;
        if (const auto qt = QtKeyFromVirtualKey(code)) {
            EXPECT_EQ(VirtualKeyFromQtKey(*qt, primary.keypad), code) << code;
        }
        if (const auto keysym = KeysymFromVirtualKey(code)) {
            EXPECT_EQ(VirtualKeyFromKeysym(*keysym), code) << code;
        }
    }
    // A floor of 87 distinct codes, so a shrunken table fails instead of passing with fewer
    // checks.
    EXPECT_GE(codes.size(), 26u + 10u + 24u + 16u + 11u);
}

// Five codes count as modifiers, while nearby codes such as 0x14 and 0x5D do not.
TEST(VirtualKeys, ModifierKeys) {
    for (const int code : {0x10, 0x11, 0x12, 0x5B, 0x5C}) {
        EXPECT_TRUE(IsModifierVirtualKey(code)) << code;
    }
    for (const int code : {0x14, 0x20, 0x5D, 0x90}) {
        EXPECT_FALSE(IsModifierVirtualKey(code)) << code;
    }
}

}  // namespace
}  // namespace quillon

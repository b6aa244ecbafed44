#include "platform/wayland/key_triggers.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillon::platform::wayland {
namespace {

constexpr int kZ = vk::kA + ('Z' - 'A');
constexpr int kK = vk::kA + ('K' - 'A');
constexpr int kF5 = vk::kF1 + 4;

struct Case {
    HotKeyCombination combination;
    const char* portal;
    const char* accelerator;
    int kde;  // Qt key number | Qt modifier bits (Meta 0x10000000, Alt 0x08000000, ...)
};

// Both directions, for the defaults and keys whose names differ between the layers.
const Case kCases[] = {
    {{kModWin, vk::kSpace}, "LOGO+space", "<Super>space", 0x10000020},
    {{kModWin, kZ}, "LOGO+z", "<Super>z", 0x1000005a},
    {{kModControl | kModShift, kF5}, "CTRL+SHIFT+F5", "<Control><Shift>F5", 0x06000000 | 0x1000034},
    {{kModControl | kModAlt, kK}, "CTRL+ALT+k", "<Control><Alt>k", 0x0c00004b},
    {{kModAll, vk::k0 + 7}, "CTRL+ALT+SHIFT+LOGO+7", "<Control><Shift><Alt><Super>7", 0x1e000037},
    {{0, vk::kF12}, "F12", "F12", 0x100003b},
    {{kModAlt, vk::kPrior}, "ALT+Prior", "<Alt>Prior", 0x08000000 | 0x1000016},
    {{kModControl, vk::kOemComma}, "CTRL+comma", "<Control>comma", 0x0400002c},
    {{kModControl, vk::kOemPlus}, "CTRL+equal", "<Control>equal", 0x0400003d},
    {{kModWin, vk::kAdd}, "LOGO+KP_Add", "<Super>KP_Add", 0x3000002b},
    {{kModWin, vk::kReturn}, "LOGO+Return", "<Super>Return", 0x11000004},
    {{kModShift, vk::kOem5}, "SHIFT+backslash", "<Shift>backslash", 0x0200005c},
};

TEST(KeyTriggers, StoredCombinationsBecomeTheDesktopsFormsAndBack) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.portal);
        EXPECT_EQ(PortalTrigger(c.combination), c.portal);
        EXPECT_EQ(GSettingsAccelerator(c.combination), c.accelerator);
        EXPECT_EQ(CombinationFromPortalTrigger(c.portal), c.combination);
        EXPECT_EQ(CombinationFromGSettingsAccelerator(c.accelerator), c.combination);
        EXPECT_EQ(KdeShortcutKey(c.combination), c.kde);
        EXPECT_EQ(CombinationFromKdeShortcutKey(c.kde), c.combination);
    }
}

// What the desktops themselves write, in spellings we never write.
TEST(KeyTriggers, OtherSpellingsOfTheSameCombinationAreRead) {
    struct Read {
        const char* text;
        HotKeyCombination expected;
    };
    const Read accelerators[] = {
        {"<Primary><Shift>F5", {kModControl | kModShift, kF5}},
        {"<Ctrl><Mod1>k", {kModControl | kModAlt, kK}},
        {"<Mod4>Z", {kModWin, kZ}},
        {"<super>space", {kModWin, vk::kSpace}},
        {"<Shift><Control>F5", {kModControl | kModShift, kF5}},
        {"Page_Up", {0, vk::kPrior}},
    };
    for (const Read& r : accelerators) {
        EXPECT_EQ(CombinationFromGSettingsAccelerator(r.text), r.expected) << r.text;
    }
    const Read triggers[] = {
        {"LOGO+Z", {kModWin, kZ}},
        {"shift+ctrl+F5", {kModControl | kModShift, kF5}},
        {"Logo+space", {kModWin, vk::kSpace}},
    };
    for (const Read& r : triggers) {
        EXPECT_EQ(CombinationFromPortalTrigger(r.text), r.expected) << r.text;
    }
}

// A combination the desktop cannot name is not offered to it: an empty text, which the backend
// reports as a key that does not exist, as the X11 grabber does.
TEST(KeyTriggers, CombinationsWithoutAKeyHaveNoDesktopForm) {
    const HotKeyCombination cases[] = {
        {kModControl, 0},           // a recorded modifier alone ("Ctrl+")
        {kModWin, vk::kLWin},       // the Windows key as the main key
        {kModControl, vk::kShift},  // a modifier as the main key
        {kModWin, 0xFF},            // a code with no key
    };
    for (const HotKeyCombination& c : cases) {
        EXPECT_EQ(PortalTrigger(c), "") << c.virtualKey;
        EXPECT_EQ(GSettingsAccelerator(c), "") << c.virtualKey;
        EXPECT_EQ(KdeShortcutKey(c), 0) << c.virtualKey;
    }
}

TEST(KeyTriggers, TextsThatNameNoCombinationAreRefused) {
    const char* accelerators[] = {
        "", "<Super>", "<Super", "<Hyper>z", "<Super>nokey", "<Control>Shift_L", "<Super>Super_L"};
    for (const char* text : accelerators) {
        EXPECT_EQ(CombinationFromGSettingsAccelerator(text), std::nullopt) << text;
    }
    const char* triggers[] = {"",        "LOGO+",          "LOGO+LOGO+z",
                              "HYPER+z", "CTRL+Control_L", "LOGO+nokey"};
    for (const char* text : triggers) {
        EXPECT_EQ(CombinationFromPortalTrigger(text), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace quillon::platform::wayland

// The rules of the sway services that need no compositor: stored combinations to sway's key names
// and back, the bindings a configuration already holds, the IPC framing and sway's JSON.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/core/virtual_keys.h"
#include "platform/wayland/sway_config.h"
#include "platform/wayland/sway_ipc.h"
#include "platform/wayland/sway_keys.h"
#include "platform/wayland/sway_tree.h"

namespace quillon::platform::wayland {
namespace {

// The key code of Z, counted from vk::kA because the letter codes are consecutive.
constexpr int kZ = vk::kA + ('Z' - 'A');

// One stored combination and the sway key string SwayKeysOf must give for it.
struct KeysCase {
    HotKeyCombination combination;
    const char* keys;  // nullptr: sway cannot bind it
};

class SwayKeys : public ::testing::TestWithParam<KeysCase> {};

TEST_P(SwayKeys, TurnsAStoredCombinationIntoABindingAndBack) {
    const KeysCase& c = GetParam();
    const std::optional<std::string> keys = SwayKeysOf(c.combination);
    if (c.keys == nullptr) {
        // The streamed message runs only when the check fails, that is only when a value came
        // back, so dereferencing keys here is valid.
        EXPECT_FALSE(keys) << *keys;
        return;
    }
    ASSERT_TRUE(keys);
    EXPECT_EQ(*keys, c.keys);

    // Sway reports the keys of a binding event as modifier names and a keysym name.
    std::vector<std::string> modifiers;
    std::string rest = *keys;
    // Splits at each '+' into modifier names, renaming Ctrl to Control, and leaves the keysym name
    // in rest. For example, "Ctrl+Shift+F5" gives modifiers {Control, Shift} and rest "F5".
    for (std::size_t plus = rest.find('+'); plus != std::string::npos; plus = rest.find('+')) {
        modifiers.push_back(rest.substr(0, plus) == "Ctrl" ? "Control" : rest.substr(0, plus));
        rest.erase(0, plus + 1);
    }
    // The round trip must give back exactly the stored combination.
    EXPECT_EQ(CombinationOfSwayBinding(modifiers, rest), c.combination);
}

// Bindable cases write modifiers in the order Ctrl, Shift, Mod4 (Win), Mod1 (Alt), letters as
// lower-case keysyms, and keypad or OEM keys by names such as KP_Add and slash. The four nullptr
// cases cannot be bound: no key at all, a modifier key used as the key, and code 0x07.
INSTANTIATE_TEST_SUITE_P(
    Combinations, SwayKeys,
    ::testing::Values(
        KeysCase{{kModWin, vk::kSpace}, "Mod4+space"}, KeysCase{{kModWin, kZ}, "Mod4+z"},
        KeysCase{{kModControl | kModShift, vk::kF1 + 4}, "Ctrl+Shift+F5"},
        KeysCase{{kModControl | kModAlt, vk::kA + ('K' - 'A')}, "Ctrl+Mod1+k"},
        KeysCase{{kModAll, vk::k0 + 7}, "Ctrl+Shift+Mod4+Mod1+7"}, KeysCase{{0, vk::kF12}, "F12"},
        KeysCase{{kModWin, vk::kAdd}, "Mod4+KP_Add"}, KeysCase{{kModWin, vk::kOem2}, "Mod4+slash"},
        KeysCase{{kModControl, 0}, nullptr}, KeysCase{{kModControl, vk::kControl}, nullptr},
        KeysCase{{kModWin, vk::kLWin}, nullptr}, KeysCase{{kModWin, 0x07}, nullptr}));

// The lock states Mod2 and Lock are dropped from an event's modifiers before matching. Mod5, a
// modifier keysym such as Super_L, and an unknown keysym name each give no combination.
TEST(SwayBindingEvent, LockStatesDoNotCountAndUnknownModifiersRefuse) {
    EXPECT_EQ(CombinationOfSwayBinding({"Mod4", "Mod2", "Lock"}, "space"),
              (HotKeyCombination{kModWin, vk::kSpace}));
    // Sway names the upper-case keysym when Shift is part of the binding.
    EXPECT_EQ(CombinationOfSwayBinding({"Shift", "Mod4"}, "Z"),
              (HotKeyCombination{kModShift | kModWin, kZ}));
    EXPECT_FALSE(CombinationOfSwayBinding({"Mod5"}, "space"));
    EXPECT_FALSE(CombinationOfSwayBinding({"Mod4"}, "Super_L"));
    EXPECT_FALSE(CombinationOfSwayBinding({"Mod4"}, "no-such-key"));
}

// Only bindings outside any mode block count, with $variables replaced and flags such as
// --no-repeat and --release skipped. A braced bindsym block gives one binding per line, while
// bindcode lines and comments are ignored.
TEST(SwayConfig, FindsTheBindingsOfTheDefaultModeWithTheirVariables) {
    const std::string config = R"(# a comment: bindsym Mod4+a nop
set $mod Mod4
set $modifier Ctrl
set $left h
bindsym $mod+space focus mode_toggle
bindsym --no-repeat $modifier+$left nop
    bindsym --release $mod+Shift+z exec true
bindcode $mod+65 nop
mode "resize" {
    bindsym $mod+F5 resize shrink width 10px
    bindsym {
        $mod+F6 nop
    }
}
bindsym {
    $mod+F7 nop
    Ctrl+Mod1+Delete exit
}
bindsym $mod+F8 nop
)";
    // The six expected bindings are in text order. F5 and F6 are missing because they sit inside
    // mode "resize", and $mod+65 is missing because it is a bindcode.
    const std::vector<HotKeyCombination> expected = {
        {kModWin, vk::kSpace},  {kModControl, vk::kA + ('H' - 'A')},  {kModWin | kModShift, kZ},
        {kModWin, vk::kF1 + 6}, {kModControl | kModAlt, vk::kDelete}, {kModWin, vk::kF1 + 7},
    };
    EXPECT_EQ(BoundCombinationsOfConfig(config), expected);
}

// FloatingMinimumSizeOfConfig returns the last well-formed "W x H" setting, or "0 x 0" when there
// is none. MinimumWithoutHeight keeps the width and sets the height to -1, for example "120 x 60"
// to "120 x -1".
TEST(SwayConfig, KeepsTheFloatingMinimumToGiveItBackAndLiftsOnlyItsHeight) {
    struct Case {
        const char* config;
        const char* minimum;
        const char* lifted;
    };
    for (const Case& c : {
             Case{"", "0 x 0", "0 x -1"},  // sway's own minimum, which it works out itself
             Case{"floating_minimum_size 120 x 60\n", "120 x 60", "120 x -1"},
             Case{"floating_minimum_size 10 x 5\n  floating_minimum_size  200 x 90\n", "200 x 90",
                  "200 x -1"},  // the last one counts, as when sway reads it
             Case{"floating_minimum_size 120x60\n# floating_minimum_size 1 x 1\n", "0 x 0",
                  "0 x -1"},  // not sway's form, and a comment
         }) {
        const std::string minimum = FloatingMinimumSizeOfConfig(c.config);
        EXPECT_EQ(minimum, c.minimum) << c.config;
        EXPECT_EQ(MinimumWithoutHeight(minimum), c.lifted) << c.config;
    }
}

// Reads the configuration installed on the machine and skips the test when the file is absent.
TEST(SwayConfig, DebiansDefaultConfigurationHoldsWinSpace) {
    std::ifstream file("/etc/sway/config");
    if (!file) {
        GTEST_SKIP() << "sway is not installed";
    }
    std::stringstream text;
    text << file.rdbuf();
    const std::vector<HotKeyCombination> bound = BoundCombinationsOfConfig(text.str());
    // Win+Space toggles the focus between tiled and floating windows there; Win+Z is free.
    EXPECT_NE(std::find(bound.begin(), bound.end(), HotKeyCombination{kModWin, vk::kSpace}),
              bound.end());
    EXPECT_EQ(std::find(bound.begin(), bound.end(), HotKeyCombination{kModWin, kZ}), bound.end());
}

// Three framed messages are fed in pieces of 1 byte, of 7 bytes, and as the whole stream. Every
// split must give the same three messages in order, so the reader has to carry partial headers and
// payloads across Append calls.
TEST(SwayIpcFraming, CutsMessagesOutOfWhateverPiecesArrive) {
    const std::string stream = EncodeSwayMessage(sway_ipc::kEventWindow, R"({"change":"focus"})") +
                               EncodeSwayMessage(sway_ipc::kRunCommand, "") +
                               EncodeSwayMessage(sway_ipc::kEventBinding, "{}");
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, stream.size()}) {
        SwayMessageReader reader;
        std::vector<SwayMessage> messages;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            reader.Append(std::string_view(stream).substr(at, piece));
            // Next is drained after each piece, because one piece can complete several messages.
            while (auto message = reader.Next()) {
                messages.push_back(*message);
            }
        }
        ASSERT_EQ(messages.size(), 3u) << "pieces of " << piece;
        EXPECT_EQ(messages[0].type, sway_ipc::kEventWindow);
        EXPECT_EQ(messages[0].payload, R"({"change":"focus"})");
        EXPECT_EQ(messages[1].type, sway_ipc::kRunCommand);
        EXPECT_EQ(messages[1].payload, "");
        EXPECT_EQ(messages[2].type, sway_ipc::kEventBinding);
        EXPECT_FALSE(reader.Broken());
    }
}

// Bytes without sway's framing yield no message and set Broken, so a caller can tell a bad stream
// from one that is merely incomplete.
TEST(SwayIpcFraming, StopsAtBytesThatAreNotAMessage) {
    SwayMessageReader reader;
    reader.Append("HTTP/1.1 400 Bad Request\r\n");
    EXPECT_FALSE(reader.Next());
    EXPECT_TRUE(reader.Broken());
}

// The expected windows come depth first in document order. First is the scratchpad's hidden window
// 9 under the first output, then the tiled 7, then the floating 8. The output, workspace and split
// container 6 are not listed, and text that is not JSON gives an empty list.
TEST(SwayJson, FindsTheApplicationWindowsOfATree) {
    // A tree as sway 1.7 gives it, cut down: an output, a workspace with a tiled and a floating
    // window, and the scratchpad with a hidden one.
    const char* tree = R"({"id":1,"type":"root","nodes":[
        {"id":2,"type":"output","name":"__i3","nodes":[{"id":3,"type":"workspace",
            "name":"__i3_scratch","nodes":[],"floating_nodes":[
            {"id":9,"type":"floating_con","name":"hidden","pid":300,"focused":false}]}]},
        {"id":4,"type":"output","name":"HEADLESS-1","nodes":[{"id":5,"type":"workspace",
            "name":"1","nodes":[{"id":6,"type":"con","name":null,"nodes":[
                {"id":7,"type":"con","name":"query.sql - Mousepad","pid":100,"focused":true,
                 "nodes":[]}]}],
            "floating_nodes":[{"id":8,"type":"floating_con","name":"Quillon 1.7","pid":200,
                "focused":false,"nodes":[]}]}]}]})";
    const std::vector<SwayWindow> windows = WindowsOfTree(tree);
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows[0].id, 9);
    EXPECT_EQ(windows[1].id, 7);
    EXPECT_EQ(windows[1].pid, 100);
    EXPECT_EQ(windows[1].title, "query.sql - Mousepad");
    EXPECT_TRUE(windows[1].focused);
    EXPECT_EQ(windows[2].title, "Quillon 1.7");
    EXPECT_FALSE(windows[2].focused);
    EXPECT_TRUE(WindowsOfTree("not json").empty());
}

TEST(SwayJson, ReadsEventsAndReplies) {
    // A window event needs a container; one carrying only change gives nothing.
    const auto focus = ParseWindowEvent(
        R"({"change":"focus","container":{"id":7,"pid":100,"name":"query.sql","focused":true}})");
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus->change, "focus");
    EXPECT_EQ(focus->window.id, 7);
    EXPECT_FALSE(ParseWindowEvent(R"({"change":"focus"})"));

    // A binding event is read only when change is "run"; change "other" gives nothing.
    const auto binding = ParseBindingEvent(
        R"({"change":"run","binding":{"command":"nop quillon-1-2-101",
            "event_state_mask":["Mod4"],"input_code":0,"symbol":"space","input_type":"keyboard"}})");
    ASSERT_TRUE(binding);
    EXPECT_EQ(binding->command, "nop quillon-1-2-101");
    EXPECT_EQ(binding->modifiers, std::vector<std::string>{"Mod4"});
    EXPECT_EQ(binding->symbol, "space");
    EXPECT_FALSE(ParseBindingEvent(R"({"change":"other","binding":{"command":"nop"}})"));

    // A command reply succeeds only when its array is non-empty and every entry has success true.
    EXPECT_TRUE(CommandsSucceeded(R"([{"success":true}])"));
    EXPECT_FALSE(
        CommandsSucceeded(R"([{"success":true},{"success":false,"error":"No matching node."}])"));
    EXPECT_FALSE(CommandsSucceeded("[]"));
    // Returns the config member of a reply with its JSON escapes decoded, so the \n in the raw
    // string becomes a real newline.
    EXPECT_EQ(ConfigTextOf(R"({"config":"set $mod Mod4\n"})"), "set $mod Mod4\n");
}

}  // namespace
}  // namespace quillon::platform::wayland

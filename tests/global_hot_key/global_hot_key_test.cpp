// GlobalHotKey's side of the hot keys, on an in-memory grabber and window layer: what it
// registers, and which hot-key messages in its window's hook chain make it act.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "desktop/global_hot_key.h"
#include "platform/core/hot_key.h"
#include "support/fake_hot_key_grabber.h"
#include "support/fake_window_layer.h"

namespace quillon::desktop {
namespace {

using quillon::testing::FakeHotKeyGrabber;
using quillon::testing::FakeWindowLayer;

// Counts each call of HotKeyPressed, so a test can see whether a message made the hot key act.
class CountingHotKey : public GlobalHotKey {
public:
    using GlobalHotKey::GlobalHotKey;
    void HotKeyPressed() override { ++presses; }
    int presses = 0;
};

// A hook attached before the hot keys: it shows what they pass on.
class EarlierHook : public WindowHook {
public:
    // Records every message that reaches it and hands each on with PassOn, so a test sees what the
    // hot keys let through.
    LResult TakeMessage(WindowHandle window, std::uint32_t message, WParam wParam,
                        LParam lParam) override {
        seen.push_back(message);
        return PassOn(window, message, wParam, lParam);
    }
    std::vector<std::uint32_t> seen;
};

// Each test gets its own fake grabber and window layer, and one window made before any hot key is
// set up.
class GlobalHotKeyTest : public ::testing::Test {
protected:
    // The grabber holds registrations by the window's desktop id, not by its handle.
    WindowId Owner() { return layer.DesktopIdOf(window); }
    // Copies only the HotKeyFlags part of the record into the hot key, leaving its id as it was.
    static void Set(GlobalHotKey& hotKey, const HotKeyRecord& record) {
        static_cast<HotKeyFlags&>(hotKey) = record;
    }

    FakeHotKeyGrabber grabber;
    FakeWindowLayer layer;
    WindowHandle window = layer.NewWindow();
};

TEST_F(GlobalHotKeyTest, RegistersTheFlagsAndKeyOfItsWindowUnderItsId) {
    CountingHotKey hotKey(grabber);
    hotKey.Init(window);
    hotKey.HOTKEYID = kRollHotKeyId;
    // All four flags set; the grabber then holds the combination {15, F5}.
    Set(hotKey, {1, 1, 1, 1, vk::kF1 + 4, "Ctrl+Shift+Win+Alt+F5"});
    ASSERT_EQ(hotKey.Register(), 0);
    ASSERT_EQ(grabber.held.size(), 1u);
    // A registration is held under the pair of the owner's desktop id and the hot key's id.
    EXPECT_EQ(grabber.held.begin()->first, std::make_pair(Owner(), kRollHotKeyId));
    EXPECT_EQ(grabber.held.begin()->second.first, (HotKeyCombination{15, vk::kF1 + 4}));

    hotKey.Unregister();
    EXPECT_TRUE(grabber.held.empty());
    hotKey.Unregister();  // nothing registered: harmless
}

TEST_F(GlobalHotKeyTest, RefusedRegistrationReturnsTheCode) {
    CountingHotKey hotKey(grabber);
    hotKey.Init(window);
    Set(hotKey, DefaultHotKey());
    // A non-zero refuseWith makes the grabber refuse, and Register returns that code unchanged.
    grabber.refuseWith = platform::desktop::kHotKeyAlreadyRegistered;
    EXPECT_EQ(hotKey.Register(), platform::desktop::kHotKeyAlreadyRegistered);

    CountingHotKey withoutWindow(grabber);
    Set(withoutWindow, DefaultHotKey());
    grabber.refuseWith = 0;
    // Without Init there is no window, so Register returns kHotKeyInvalidWindow and nothing is
    // held.
    EXPECT_EQ(withoutWindow.Register(), kHotKeyInvalidWindow);
    EXPECT_TRUE(grabber.held.empty());
}

TEST_F(GlobalHotKeyTest, PressReachesEveryHookWhoseCombinationItIs) {
    EarlierHook earlier;
    // EarlierHook is attached before either hot key hooks the window.
    ASSERT_TRUE(earlier.Attach(window, 0, true));
    CountingHotKey hotKey(grabber);
    hotKey.Init(window);
    Set(hotKey, DefaultHotKey());
    CountingHotKey roll(grabber);
    roll.Init(window);
    roll.HOTKEYID = kRollHotKeyId;
    Set(roll, DefaultRollHotKey());
    ASSERT_EQ(hotKey.Register(), 0);
    ASSERT_EQ(roll.Register(), 0);

    // Press calls the handler held for that owner and id, which puts a hot-key message into the
    // window's hook chain; only the hot key whose combination it carries counts it.
    grabber.Press(Owner(), kHotKeyId);
    EXPECT_EQ(hotKey.presses, 1);
    EXPECT_EQ(roll.presses, 0);
    grabber.Press(Owner(), kRollHotKeyId);
    EXPECT_EQ(roll.presses, 1);
    EXPECT_EQ(hotKey.presses, 1);
    // Both messages went on down the chain.
    EXPECT_EQ(earlier.seen, (std::vector<std::uint32_t>{msg::kHotKey, msg::kHotKey}));
}

TEST_F(GlobalHotKeyTest, ReactsToTheCombinationInTheMessageNotToTheId) {
    CountingHotKey hotKey(grabber);
    hotKey.Init(window);
    // Flags {1, 0, 1, 0} are what the modifier value 6 in the cases below matches; 7 and 2 add or
    // remove one modifier.
    Set(hotKey, {1, 0, 1, 0, vk::kF1 + 4, "Ctrl+Shift+F5"});
    struct Case {
        const char* name;
        WParam id;
        int modifiers;
        int virtualKey;
        int presses;
    };
    const Case cases[] = {
        {"own combination, own id", kHotKeyId, 6, vk::kF1 + 4, 1},
        {"own combination, another id", 999, 6, vk::kF1 + 4, 1},
        {"one modifier more", kHotKeyId, 7, vk::kF1 + 4, 0},
        {"one modifier less", kHotKeyId, 2, vk::kF1 + 4, 0},
        {"another key", kHotKeyId, 6, vk::kF1 + 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hotKey.presses = 0;
        // Dispatches straight into the hook chain without the grabber, so the id can be anything.
        WindowHook::Dispatch(window, msg::kHotKey, c.id,
                             MakeHotKeyLParam(c.modifiers, c.virtualKey));
        EXPECT_EQ(hotKey.presses, c.presses);
    }
    // Other messages only pass through.
    WindowHook::Dispatch(window, msg::kKeyDown, vk::kF1 + 4, MakeHotKeyLParam(6, vk::kF1 + 4));
    EXPECT_EQ(hotKey.presses, 0);
}

TEST_F(GlobalHotKeyTest, RegistrationEndsWithTheObjectAndPressesOutliveTheWindowHarmlessly) {
    const WindowHandle window2 = layer.NewWindow();
    const WindowId owner2 = layer.DesktopIdOf(window2);
    {
        CountingHotKey hotKey(grabber);
        hotKey.Init(window2);
        Set(hotKey, DefaultHotKey());
        ASSERT_EQ(hotKey.Register(), 0);
        // Leaving the block destroys the hot key, and its registration goes with it.
        ASSERT_EQ(grabber.held.count({owner2, kHotKeyId}), 1u);
    }
    EXPECT_TRUE(grabber.held.empty());

    CountingHotKey hotKey(grabber);
    hotKey.Init(window2);
    Set(hotKey, DefaultHotKey());
    ASSERT_EQ(hotKey.Register(), 0);
    // Keeps a copy of the grabber's handler so it can still be called once the window is
    // destroyed.
    auto handler = grabber.held.at({owner2, kHotKeyId}).second;
    layer.Destroy(window2);
    // Called after Destroy, the handler finds no window and no press is counted.
    handler(kHotKeyId, {8, vk::kSpace});  // the window is gone: nothing to deliver to
    EXPECT_EQ(hotKey.presses, 0);
}

}  // namespace
}  // namespace quillon::desktop

// Which window receives a chosen name, the text each key gives, and the insertion itself.

#include "browser/text_insertion.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "support/fake_desktop.h"

namespace quillon::browser {
namespace {

TEST(TextInsertion, TheTargetIsTheLastForegroundWindowThatIsNotTheProgramsOwn) {
    const std::set<WindowId> own = {0x100, 0x200};  // the main window and a closed dialog
    const auto isOwn = [&own](WindowId window) { return own.contains(window); };
    WindowId target = 0x42;  // the window in front when the program started
    for (const WindowId foreground : {WindowId{0x100}, WindowId{0}, WindowId{0x200}}) {
        TrackTargetWindow(foreground, isOwn, target);
        EXPECT_EQ(target, 0x42u);
    }
    TrackTargetWindow(0x77, isOwn, target);
    EXPECT_EQ(target, 0x77u);
    TrackTargetWindow(0x200, isOwn, target);  // a dialog opened and closed since: still the editor
    EXPECT_EQ(target, 0x77u);
}

TEST(TextInsertion, EachKeyGivesItsText) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {ObjectText("Orders AS o  ", false), "Orders AS o"},
        {ObjectText("Orders AS o", true), "Orders AS o,"},
        {ObjectText("Orders o", false), "Orders o"},
        {FieldText("o ", "OrderID ", false), "o.OrderID"},
        {FieldText("o", "OrderID", true), "o.OrderID,"},
        {FieldText("   ", "OrderID", false), "OrderID"},
        // The server reads a field typed bare only when it is a regular identifier.
        {FieldText("", "Order Date", true), "[Order Date],"},
        {FieldText("od", "Unit Price", false), "od.[Unit Price]"},
        {FieldText(" order ", "Größe", false), "[order].Größe"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, c.expected);
    }
}

TEST(TextInsertion, TheTextGoesOnTheClipboardAndIsPastedIntoTheTarget) {
    testing::FakeDesktopServices desktop;
    desktop.foreground = 0x100;
    testing::FakeClipboardPaster paster(&desktop);
    PasteIntoTarget("o.OrderID  ", 0x77, paster, desktop);
    EXPECT_EQ(paster.clipboard, "o.OrderID");
    EXPECT_EQ(paster.pastes,
              (std::vector<testing::FakeClipboardPaster::Paste>{{"o.OrderID", 0x77}}));

    // A clipboard that cannot be set and a target that cannot come forward stop nothing.
    paster.clipboardWorks = false;
    desktop.refused.insert(0x99);
    PasteIntoTarget("Customers", 0x99, paster, desktop);
    EXPECT_EQ(paster.pastes.back(), (testing::FakeClipboardPaster::Paste{"o.OrderID", 0x77}));
    EXPECT_EQ(paster.pastes.size(), 2u);
}

}  // namespace
}  // namespace quillon::browser

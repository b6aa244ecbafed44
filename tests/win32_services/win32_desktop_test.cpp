// The desktop services on real windows of the test under Wine: hot keys, the clipboard and the
// paste keys, the foreground and the focus, the choosers, help and message boxes.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop/global_hot_key.h"
#include "platform/desktop/desktop_session.h"
#include "platform/win32/html_help.h"
#include "platform/win32/win32_choosers.h"
#include "platform/win32/win32_clipboard_paster.h"
#include "platform/win32/win32_desktop_services.h"
#include "platform/win32/win32_hot_keys.h"
#include "platform/win32/win32_message_box.h"
#include "platform/win32/win32_process.h"
#include "platform/win32/win32_window_layer.h"
#include "support/recording_message_box.h"
#include "support/temp_dir.h"
#include "win32_services/win32_test_windows.h"

namespace quillon::platform::win32 {
namespace {

using desktop::kHotKeyAlreadyRegistered;
using desktop::kHotKeyNoSuchKey;
using desktop::kHotKeyOk;
using testing::Activate;
using testing::EntryIn;
using testing::PressKey;
using testing::PumpUntil;
using testing::TextOf;
using testing::TopWindow;
using testing::UniqueWindow;

// One call of a hot key handler; the defaulted == lets a whole list of calls be compared at once.
struct Press {
    int id;
    HotKeyCombination combination;
    friend bool operator==(const Press&, const Press&) = default;
};

constexpr HotKeyCombination kCtrlAltF9{kModControl | kModAlt, VK_F9};

// The steps run in order and each depends on the registrations left by the ones before it: id 101
// takes Ctrl+Alt+F9 first, so the next two are refused, while registering 101 again on the same
// window succeeds.
TEST(Win32HotKeys, RegisterRefuseAndRelease) {
    UniqueWindow owner = TopWindow("Quillon hot keys");
    UniqueWindow other = TopWindow("Quillon other", nullptr, 450);
    Win32HotKeyGrabber grabber;
    const auto none = [](int, HotKeyCombination) {};
    struct Step {
        const char* what;
        HWND window;
        int id;
        HotKeyCombination combination;
        int result;
    };
    const Step steps[] = {
        {"a free combination", owner.get(), 101, kCtrlAltF9, kHotKeyOk},
        {"the same combination for another id", owner.get(), 102, kCtrlAltF9,
         kHotKeyAlreadyRegistered},
        {"... or for another window", other.get(), 101, kCtrlAltF9, kHotKeyAlreadyRegistered},
        {"the same id anew replaces its own registration", owner.get(), 101, kCtrlAltF9, kHotKeyOk},
        {"no key", owner.get(), 103, {kModWin, 0}, kHotKeyNoSuchKey},
        {"no window", nullptr, 104, {kModWin, VK_F8}, ERROR_INVALID_WINDOW_HANDLE},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(grabber.Register(IdOf(s.window), s.id, s.combination, none), s.result) << s.what;
    }
    // Once id 101 is released, the other window can take the combination; destroying that window
    // then frees it again for the owner.
    grabber.Unregister(IdOf(owner.get()), 101);
    EXPECT_EQ(grabber.Register(IdOf(other.get()), 101, kCtrlAltF9, none), kHotKeyOk)
        << "released by Unregister";
    other.reset();
    EXPECT_EQ(grabber.Register(IdOf(owner.get()), 101, kCtrlAltF9, none), kHotKeyOk)
        << "released with its window";

    // A second grabber is refused because the combination is still held by the first; after the
    // first releases it, the second can take it, and a repeated Unregister does nothing.
    Win32HotKeyGrabber second;
    EXPECT_EQ(second.Register(IdOf(owner.get()), 105, kCtrlAltF9, none), kHotKeyAlreadyRegistered);
    grabber.Unregister(IdOf(owner.get()), 101);
    grabber.Unregister(IdOf(owner.get()), 101);  // harmless
    EXPECT_EQ(second.Register(IdOf(owner.get()), 105, kCtrlAltF9, none), kHotKeyOk);
}

TEST(Win32HotKeys, TheHotKeyMessageReachesItsHandlerOnce) {
    UniqueWindow owner = TopWindow("Quillon hot keys");
    Win32HotKeyGrabber grabber;
    std::vector<Press> presses;
    ASSERT_EQ(grabber.Register(IdOf(owner.get()), 101, kCtrlAltF9,
                               [&](int id, HotKeyCombination c) {
                                   presses.push_back({id, c});
                               }),
              kHotKeyOk);
    ::PostMessageW(owner.get(), WM_HOTKEY, 101, MAKELPARAM(kModControl | kModAlt, VK_F9));
    ::PostMessageW(owner.get(), WM_HOTKEY, 999, MAKELPARAM(kModControl | kModAlt, VK_F9));
    ASSERT_TRUE(PumpUntil([&] { return !presses.empty(); }));
    // Dispatches what remains in the queue, so a handler call for id 999 would already be in the
    // list when it is compared.
    testing::PumpPending();
    EXPECT_EQ(presses, (std::vector<Press>{{101, kCtrlAltF9}})) << "only its own id";

    // Pressed on the keyboard, the combination comes as the same message.
    presses.clear();
    // The owner is activated first, and F9 is then pressed with Ctrl and Alt held.
    ASSERT_TRUE(Activate(owner.get()));
    ASSERT_TRUE(PressKey(VK_F9, {VK_CONTROL, VK_MENU}));
    ASSERT_TRUE(PumpUntil([&] { return !presses.empty(); }));
    EXPECT_EQ(presses, (std::vector<Press>{{101, kCtrlAltF9}}));
}

// Two hot key objects on one window with the same combination: the second registration is refused,
// yet a single WM_HOTKEY for kHotKeyId runs both handlers.
TEST(Win32HotKeys, APressReachesTheGlobalHotKeyThroughTheWindowsHooks) {
    UniqueWindow owner = TopWindow("Quillon hot keys");
    Win32HotKeyGrabber grabber;
    class CountingHotKey : public quillon::desktop::GlobalHotKey {
    public:
        using GlobalHotKey::GlobalHotKey;
        void HotKeyPressed() override { ++presses; }
        int presses = 0;
    } hotKey(grabber), roll(grabber);
    hotKey.Init(HandleOf(owner.get()));
    static_cast<HotKeyFlags&>(hotKey) = {1, 1, 0, 0, VK_F9};
    roll.Init(HandleOf(owner.get()));
    // A different id from hotKey, so that the two registrations do not replace each other.
    roll.HOTKEYID = kRollHotKeyId;
    static_cast<HotKeyFlags&>(roll) = {1, 1, 0, 0, VK_F9};
    ASSERT_EQ(hotKey.Register(), 0);
    EXPECT_EQ(roll.Register(), kHotKeyAlreadyRegistered) << "both set to the same combination";

    ::PostMessageW(owner.get(), WM_HOTKEY, kHotKeyId, MAKELPARAM(kModControl | kModAlt, VK_F9));
    ASSERT_TRUE(PumpUntil([&] { return hotKey.presses == 1; }));
    EXPECT_EQ(roll.presses, 1) << "one press runs both actions";
    // Both objects are killed, and the registered one is unregistered first.
    roll.Kill();
    hotKey.Unregister();
    hotKey.Kill();
}

TEST(Win32Clipboard, UnicodeTextRoundTripsAndAnEmptyTextEmptiesIt) {
    Win32ClipboardPaster paster;
    // Reads CF_UNICODETEXT directly from the clipboard; nullopt when the clipboard cannot be
    // opened or holds no Unicode text.
    const auto clipboardText = []() -> std::optional<std::string> {
        if (!::OpenClipboard(nullptr)) {
            return std::nullopt;
        }
        std::optional<std::string> text;
        if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* units = static_cast<const wchar_t*>(::GlobalLock(data))) {
                text = Utf8FromWide(units);
                ::GlobalUnlock(data);
            }
        }
        ::CloseClipboard();
        return text;
    };
    // ASCII text, non-ASCII text including a character outside the Basic Multilingual Plane, and a
    // CRLF line break must each survive unchanged.
    for (const std::string text : {"o.OrderID", "Größe AS ü, 𝄞 — Σ", "line\r\nbreak"}) {
        ASSERT_TRUE(paster.SetClipboardText(text));
        EXPECT_EQ(clipboardText(), text);
    }
    // An empty text leaves no CF_UNICODETEXT format at all, rather than an empty string.
    ASSERT_TRUE(paster.SetClipboardText(""));
    EXPECT_FALSE(::IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_EQ(clipboardText(), std::nullopt);
}

// The entry is given focus before the paste keys are sent; the text shows up only once the queued
// input is processed, hence the polling.
TEST(Win32Clipboard, ThePasteKeysPasteIntoTheFocusedWindow) {
    UniqueWindow editor = TopWindow("Quillon editor");
    const HWND entry = EntryIn(editor.get());
    ASSERT_TRUE(Activate(editor.get(), entry));
    Win32ClipboardPaster paster;
    ASSERT_TRUE(paster.CanSendKeys());
    const std::string text = "Straße AS s, Ærø";
    ASSERT_TRUE(paster.SetClipboardText(text));
    ASSERT_TRUE(paster.SendPasteKeys());
    EXPECT_TRUE(PumpUntil([&] { return TextOf(entry) == text; })) << TextOf(entry);
    // The high bit of GetKeyState is set while the key is down, so this waits for Ctrl to be
    // reported released after the paste.
    EXPECT_TRUE(PumpUntil([] { return (::GetKeyState(VK_CONTROL) & 0x8000) == 0; }))
        << "Ctrl is released";
}

// first is activated before the watch starts, so the change to second is the first report; reports
// come asynchronously, hence PumpUntil.
TEST(Win32Desktop, ForegroundFocusOwnershipAndStackingBetweenTwoWindows) {
    Win32DesktopServices desktop;
    UniqueWindow first = TopWindow("Quillon first");
    UniqueWindow second = TopWindow("Quillon second", nullptr, 450);
    const HWND entry = EntryIn(second.get());
    ASSERT_TRUE(Activate(first.get()));

    std::vector<WindowId> reported;
    desktop.WatchForeground([&] { reported.push_back(desktop.ForegroundWindow()); });
    ASSERT_TRUE(desktop.SetForegroundWindow(IdOf(second.get())));
    ::SetFocus(entry);
    ASSERT_TRUE(PumpUntil([&] {
        return desktop.ForegroundWindow() == IdOf(second.get()) && !reported.empty() &&
               reported.back() == IdOf(second.get());
    })) << "the change of foreground is reported: foreground "
        << desktop.ForegroundWindow() << ", " << reported.size() << " reports, second "
        << IdOf(second.get());
    EXPECT_EQ(desktop.FocusWindow(), IdOf(entry));
    // With second on top, first is the next window below it.
    EXPECT_EQ(desktop.NextWindowBelow(IdOf(second.get())), IdOf(first.get()));

    ASSERT_TRUE(desktop.SetForegroundWindow(IdOf(first.get())));
    ASSERT_TRUE(PumpUntil([&] { return reported.back() == IdOf(first.get()); }));
    // An empty callback stops the reports; the count is taken afterwards, and PumpPending lets any
    // late report arrive before the count is compared.
    desktop.WatchForeground({});
    const std::size_t count = reported.size();
    ASSERT_TRUE(desktop.SetForegroundWindow(IdOf(second.get())));
    ASSERT_TRUE(PumpUntil([&] { return desktop.ForegroundWindow() == IdOf(second.get()); }));
    testing::PumpPending();
    EXPECT_EQ(reported.size(), count) << "no reports once stopped";

    ::ShowWindow(first.get(), SW_MINIMIZE);
    // Once first is minimised, it is no longer returned as the window below second.
    EXPECT_NE(desktop.NextWindowBelow(IdOf(second.get())), IdOf(first.get()))
        << "a minimised window cannot take the focus";

    // owned is a top window whose owner is second.
    UniqueWindow owned = TopWindow("Quillon owned", second.get());
    struct Case {
        HWND window;
        HWND owner;
        bool belongs;
    };
    // A window belongs to itself, to its parent and to its owner, but not to an unrelated window;
    // an owner does not belong to the window it owns, and null belongs to nothing.
    const Case cases[] = {
        {second.get(), second.get(), true}, {entry, second.get(), true},
        {owned.get(), second.get(), true},  {entry, first.get(), false},
        {second.get(), owned.get(), false}, {nullptr, second.get(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(desktop.BelongsTo(IdOf(c.window), IdOf(c.owner)), c.belongs)
            << c.window << " of " << c.owner;
    }
}

// Under Wine the session reports X11, every service is available and no notice is shown.
TEST(Win32Desktop, TheSessionHasEveryServiceAndSaysNothing) {
    quillon::testing::RecordingMessageBox notices;
    const std::unique_ptr<desktop::DesktopSession> session =
        desktop::DesktopSession::Create(notices);
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->HasX11());
    EXPECT_TRUE(session->Services().Available());
    EXPECT_TRUE(session->Paster().CanSendKeys());
    EXPECT_TRUE(notices.messages.empty());
}

// Answers the first dialog box of this process whose caption is `caption` (any caption when
// empty) with `command`, from another thread, once it is on screen; notes what it showed.
class DialogAnswer {
public:
    // The thread starts as soon as the object is built and polls for 20 seconds, so it runs while
    // the main thread is blocked in the modal box; only visible dialog windows of this process
    // count, and the box's text is read before the command is posted.
    DialogAnswer(std::wstring caption, WPARAM command)
        : thread_([this, caption = std::move(caption), command] {
              const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
              while (!stop_ && std::chrono::steady_clock::now() < deadline) {
                  const HWND box =
                      ::FindWindowW(L"#32770", caption.empty() ? nullptr : caption.c_str());
                  DWORD process = 0;
                  if (box != nullptr && ::IsWindowVisible(box) &&
                      ::GetWindowThreadProcessId(box, &process) != 0 &&
                      process == ::GetCurrentProcessId()) {
                      text = testing::TextOf(::GetDlgItem(box, 0xFFFF));
                      ::PostMessageW(box, WM_COMMAND, command, 0);
                      answered = true;
                      return;
                  }
                  std::this_thread::yield();
              }
          }) {}
    // Setting stop_ ends a thread that never found its box, so the join does not wait out the 20
    // seconds.
    ~DialogAnswer() {
        stop_ = true;
        thread_.join();
    }
    // answered is atomic because the test thread reads it while the answering thread writes it;
    // text is set before answered.
    std::atomic<bool> answered{false};
    std::string text;

private:
    std::atomic<bool> stop_{false};
    // Declared last so the other members already exist when the thread starts and uses them.
    std::thread thread_;
};

TEST(Win32Boxes, AMessageBoxShowsItsUnicodeCaptionAndText) {
    UniqueWindow owner = TopWindow("Quillon owner");
    Win32MessageBox box(owner.get());
    DialogAnswer answer(L"Connect — Ærø", IDOK);
    // Show returns only after the answering thread posts IDOK to the box.
    box.Show("Connect — Ærø", "Can not connect to server Größe !!!");
    EXPECT_TRUE(answer.answered);
    EXPECT_EQ(answer.text, "Can not connect to server Größe !!!");
}

TEST(Win32Boxes, AMissingHelpFileIsToldInABox) {
    UniqueWindow owner = TopWindow("Quillon owner");
    // A folder that does not exist, so the help file cannot be found there.
    const std::filesystem::path missing =
        std::filesystem::temp_directory_path() / "quillon-no-such-folder" / "quillon.chm";
    HtmlHelp help(missing);
    DialogAnswer answer(L"Help", IDOK);
    help.ShowContents(HandleOf(owner.get()));
    ASSERT_TRUE(answer.answered);
    EXPECT_NE(answer.text.find("was not found"), std::string::npos) << answer.text;
    EXPECT_EQ(HelpFileBesideProgram().filename(), "quillon.chm");
}

// --help and --version of the windowed program: to the starter's output when there is one (a
// file here), else in a box, since a test program has no parent console to attach to.
TEST(Win32Boxes, TextForTheStarterGoesToItsOutputElseIntoABox) {
    // The standard output is replaced with a file for the first call and with null for the second,
    // then restored, so the rest of the process keeps its own output.
    const HANDLE before = ::GetStdHandle(STD_OUTPUT_HANDLE);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "quillon-print-for-starter.txt";
    const HANDLE output = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_TEMPORARY, nullptr);
    ASSERT_NE(output, INVALID_HANDLE_VALUE);
    ::SetStdHandle(STD_OUTPUT_HANDLE, output);
    // With a file as output, the UTF-8 bytes go to the file unchanged and no box appears.
    PrintForStarter("Quillon", "quillon 0.1.0 \xc3\xa6\n");
    ::CloseHandle(output);
    ::SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
    {
        DialogAnswer answer(L"Quillon", IDOK);
        // With no output at all, the text is shown in a box captioned with the first argument.
        PrintForStarter("Quillon", "Usage: quillon [/NEGXY]");
        EXPECT_TRUE(answer.answered);
        EXPECT_EQ(answer.text, "Usage: quillon [/NEGXY]");
    }
    ::SetStdHandle(STD_OUTPUT_HANDLE, before);
    EXPECT_EQ(testing::ReadFile(file), "quillon 0.1.0 \xc3\xa6\n") << "UTF-8, as given";
    std::filesystem::remove(file);
}

// An empty caption answers whatever dialog this process opens next; IDOK returns the starting
// colour unchanged, and IDCANCEL returns nullopt.
TEST(Win32Boxes, TheColourChooserStartsFromTheColourAndCancelGivesNothing) {
    UniqueWindow owner = TopWindow("Quillon owner");
    Win32Choosers choosers;
    {
        DialogAnswer answer(L"", IDOK);
        EXPECT_EQ(choosers.ChooseColour(HandleOf(owner.get()), 0x00345678), 0x00345678);
        EXPECT_TRUE(answer.answered);
    }
    {
        DialogAnswer answer(L"", IDCANCEL);
        EXPECT_EQ(choosers.ChooseColour(HandleOf(owner.get()), 0x00345678), std::nullopt);
    }
}

// Accepting at once returns the same face and size the chooser was opened with.
TEST(Win32Boxes, TheFontChooserStartsFromTheFaceAndSize) {
    UniqueWindow owner = TopWindow("Quillon owner");
    Win32Choosers choosers;
    DialogAnswer answer(L"", IDOK);
    const std::optional<FontChoice> chosen =
        choosers.ChooseFont(HandleOf(owner.get()), {"DejaVu Sans", 10});
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, (FontChoice{"DejaVu Sans", 10}));
}

}  // namespace
}  // namespace quillon::platform::win32

#include "platform/win32/win32_clipboard_paster.h"

#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "platform/win32/win32_text.h"

namespace quillon::platform::win32 {
namespace {

// Another program may hold the clipboard open for a moment.
constexpr int kOpenAttempts = 50;
constexpr auto kOpenRetry = std::chrono::milliseconds(10);
// How long the window that gets the paste keys may take to answer before they are sent.
constexpr UINT kCatchUpMs = 200;

struct GlobalFreer {
    void operator()(void* memory) const { ::GlobalFree(memory); }
};
using UniqueGlobal = std::unique_ptr<void, GlobalFreer>;

// The clipboard, open for one change.
class OpenClipboard {
public:
    explicit OpenClipboard(HWND owner) {
        for (int attempt = 0; attempt < kOpenAttempts && !open_; ++attempt) {
            open_ = ::OpenClipboard(owner) != FALSE;
            if (!open_) {
                std::this_thread::sleep_for(kOpenRetry);
            }
        }
    }
    ~OpenClipboard() {
        if (open_) {
            ::CloseClipboard();
        }
    }
    OpenClipboard(const OpenClipboard&) = delete;
    OpenClipboard& operator=(const OpenClipboard&) = delete;
    bool IsOpen() const { return open_; }

private:
    bool open_ = false;
};

UniqueGlobal UnicodeTextMemory(const std::wstring& text) {
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    UniqueGlobal memory(::GlobalAlloc(GMEM_MOVEABLE, bytes));
    if (!memory) {
        return nullptr;
    }
    void* data = ::GlobalLock(memory.get());
    if (data == nullptr) {
        return nullptr;
    }
    std::memcpy(data, text.c_str(), bytes);
    ::GlobalUnlock(memory.get());
    return memory;
}

INPUT Key(WORD virtualKey, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

}  // namespace

Win32ClipboardPaster::Win32ClipboardPaster()
    : owner_(::CreateWindowExW(0, L"STATIC", L"Quillon clipboard", 0, 0, 0, 0, 0, HWND_MESSAGE,
                               nullptr, ::GetModuleHandleW(nullptr), nullptr)) {}

Win32ClipboardPaster::~Win32ClipboardPaster() {
    if (owner_ != nullptr) {
        ::DestroyWindow(owner_);
    }
}

bool Win32ClipboardPaster::SetClipboardText(std::string_view text) {
    UniqueGlobal memory;
    if (!text.empty()) {
        memory = UnicodeTextMemory(WideFromUtf8(text));
        if (!memory) {
            return false;
        }
    }
    const OpenClipboard clipboard(owner_);
    if (!clipboard.IsOpen() || !::EmptyClipboard()) {
        return false;
    }
    if (!memory) {
        return true;  // an empty text leaves the clipboard empty
    }
    if (::SetClipboardData(CF_UNICODETEXT, memory.get()) == nullptr) {
        return false;
    }
    memory.release();  // the clipboard owns it now
    return true;
}

bool Win32ClipboardPaster::SendPasteKeys() {
    // The window that gets the keys first handles what its activation brought: one message that its
    // thread answers once it has. Under Wine that includes the X server's keyboard state, which
    // comes with the focus and would otherwise release a Ctrl sent before it; a thread that does
    // not answer in time gets the keys all the same.
    if (const HWND foreground = ::GetForegroundWindow(); foreground != nullptr) {
        DWORD_PTR ignored = 0;
        ::SendMessageTimeoutW(foreground, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kCatchUpMs, &ignored);
    }
    // V where the layout has it (VkKeyScanW gives the key that types 'v'); 'V' when none does.
    const SHORT scanned = ::VkKeyScanW(L'v');
    const WORD v = scanned != -1 ? static_cast<WORD>(LOBYTE(scanned)) : static_cast<WORD>('V');
    std::array<INPUT, 4> keys = {Key(VK_CONTROL, false), Key(v, false), Key(v, true),
                                 Key(VK_CONTROL, true)};
    return ::SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT)) == keys.size();
}

}  // namespace quillon::platform::win32

#pragma once

// Real Win32 windows for the tests of the Win32 services, and waiting for their state while
// the test's thread runs the message loop.

#include "platform/win32/win32_api.h"

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/win32/win32_text.h"

namespace quillon::testing {

struct WindowDestroyer {
    void operator()(HWND window) const {
        if (::IsWindow(window)) {
            ::DestroyWindow(window);
        }
    }
};
using UniqueWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDestroyer>;

// Runs the message loop (with TranslateMessage, so key downs type characters) until `done`
// holds; false when it still does not after `limit`.
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        if (done()) {
            return true;
        }
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::milliseconds(0)) {
            return false;
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(wait > 20 ? 20 : wait),
                                    QS_ALLINPUT);
    }
}

// Handles whatever is queued now, and what that sends.
inline void PumpPending() {
    PumpUntil([] { return false; }, std::chrono::milliseconds(0));
}

inline const wchar_t* TestWindowClass() {
    static const ATOM atom = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = &::DefWindowProcW;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.lpszClassName = L"QuillonTestWindow";
        return ::RegisterClassExW(&windowClass);
    }();
    return atom != 0 ? L"QuillonTestWindow" : nullptr;
}

// A shown top-level window; `owner` makes it an owned window.
inline UniqueWindow TopWindow(const char* title, HWND owner = nullptr, int x = 100) {
    const HWND window =
        ::CreateWindowExW(0, TestWindowClass(), platform::win32::WideFromUtf8(title).c_str(),
                          WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, 100, 300, 200, owner, nullptr,
                          ::GetModuleHandleW(nullptr), nullptr);
    PumpPending();
    return UniqueWindow(window);
}

// An entry control filling its parent.
inline HWND EntryIn(HWND parent) {
    return ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 0,
                             0, 280, 24, parent, reinterpret_cast<HMENU>(1),
                             ::GetModuleHandleW(nullptr), nullptr);
}

inline std::string TextOf(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return platform::win32::Utf8FromWide(text);
}

// Brings our own window to the front with the keyboard focus on `focus`, and waits until the
// system says so.
inline bool Activate(HWND window, HWND focus = nullptr) {
    ::SetForegroundWindow(window);
    if (focus != nullptr) {
        ::SetFocus(focus);
    }
    return PumpUntil([&] {
        return ::GetForegroundWindow() == window && (focus == nullptr || ::GetFocus() == focus);
    });
}

// Key presses as the keyboard makes them, through the system's input queue.
inline INPUT KeyInput(WORD virtualKey, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// Presses `key` while the `held` keys are down, then releases them all.
inline bool PressKey(WORD key, std::initializer_list<WORD> held = {}) {
    std::vector<INPUT> inputs;
    for (const WORD modifier : held) {
        inputs.push_back(KeyInput(modifier, false));
    }
    inputs.push_back(KeyInput(key, false));
    inputs.push_back(KeyInput(key, true));
    for (auto it = held.end(); it != held.begin();) {
        inputs.push_back(KeyInput(*--it, true));
    }
    return ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) ==
           inputs.size();
}

}  // namespace quillon::testing

/*
 * Sits between the desktop rules and Win32 windows. It subclasses a window so that its input
 * messages reach a MessageReceiver, keeps the modifier keys each message was sent with, stores
 * named markers as window properties, and calls watchers when the session ends. Deliveries can
 * nest, because a receiver may cause another message on the same or another window. Each is kept
 * on a per-thread chain and a per-window chain, so that EventModifiers and OwnHandling find the
 * right one. A listener stopped during a delivery stays alive until its last delivery returns.
 */
#include "platform/win32/win32_window_layer.h"

#include <array>

#include "platform/core/virtual_keys.h"
#include "platform/win32/win32_text.h"

namespace quillon::platform::win32 {
namespace {

// Listening and session watching use separate subclass ids, so both can sit on one window at once.
constexpr UINT_PTR kListenerSubclass = 0x51540002;
constexpr UINT_PTR kSessionSubclass = 0x51540003;

// The messages of a window's input that reach its receiver.
bool IsInputMessage(UINT message) {
    switch (message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_NCLBUTTONDBLCLK:
            return true;
        default:
            return false;
    }
}

// The high bit of the returned state is set while the key is down.
bool Held(int virtualKey, bool async) {
    const SHORT state = async ? ::GetAsyncKeyState(virtualKey) : ::GetKeyState(virtualKey);
    return (static_cast<unsigned short>(state) & 0x8000u) != 0;
}

// One message on its way through a window's receiver.
struct Delivery {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    Modifiers modifiers;
    bool ownDone = false;
    LRESULT ownResult = 0;
    Delivery* outer = nullptr;  // the delivery it interrupted, on any window
};

// Per thread, because each thread delivers its own windows' messages. It heads the chain of
// deliveries under way, innermost first.
thread_local Delivery* tInnermost = nullptr;

BOOL CALLBACK CollectPropertyName(HWND, LPWSTR name, HANDLE, ULONG_PTR names) {
    // Properties named by an atom number instead of a string do not count.
    if (reinterpret_cast<ULONG_PTR>(name) > 0xFFFF) {
        reinterpret_cast<std::vector<std::string>*>(names)->push_back(Utf8FromWide(name));
    }
    return TRUE;
}

}  // namespace

struct Win32WindowLayer::Listener {
    Win32WindowLayer* layer;
    HWND window;
    MessageReceiver* receiver;
    Delivery* current = nullptr;  // the innermost delivery to this window
    int depth = 0;                // deliveries to this window under way
    bool stopped = false;         // forgotten once the deliveries under way are over
};

Win32WindowLayer::~Win32WindowLayer() {
    // Removes every subclass still in place when the layer goes; session watches are removed the
    // same way.
    for (auto& [window, listener] : listeners_) {
        ::RemoveWindowSubclass(window, &ListenerProc, kListenerSubclass);
    }
    for (auto& [window, watches] : sessionWatches_) {
        ::RemoveWindowSubclass(window, &SessionProc, kSessionSubclass);
    }
}

Win32WindowLayer::Listener* Win32WindowLayer::Find(HWND window) {
    const auto found = listeners_.find(window);
    // A stopped listener is treated as gone, although it stays in the map until its deliveries
    // end.
    return found != listeners_.end() && !found->second->stopped ? found->second.get() : nullptr;
}

void Win32WindowLayer::Forget(Listener& listener) {
    listener.receiver = nullptr;
    listener.stopped = true;
    // While a delivery to this window is under way, ListenerProc still uses the listener, so
    // removal waits until depth returns to 0 there.
    if (listener.depth == 0) {
        ::RemoveWindowSubclass(listener.window, &ListenerProc, kListenerSubclass);
        listeners_.erase(listener.window);  // destroys the listener
    }
}

LRESULT CALLBACK Win32WindowLayer::ListenerProc(HWND window, UINT message, WPARAM wParam,
                                                LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto& listener = *reinterpret_cast<Listener*>(data);
    if (message == WM_NCDESTROY) {
        // Receiver and layer are read before Forget, which may destroy the listener.
        MessageReceiver* receiver = listener.receiver;
        Win32WindowLayer& layer = *listener.layer;
        layer.Forget(listener);
        if (receiver != nullptr) {
            receiver->WindowDestroyed();
        }
        return ::DefSubclassProc(window, message, wParam, lParam);
    }
    // Messages other than input, and windows whose receiver is gone, pass straight on.
    if (listener.receiver == nullptr || !IsInputMessage(message)) {
        return ::DefSubclassProc(window, message, wParam, lParam);
    }
    // The keyboard state as of this message: what was held when the user pressed the key.
    Modifiers modifiers = ModifiersFromKeyState(false);
    Delivery delivery{message, wParam, lParam, modifiers};
    delivery.outer = tInnermost;
    // The delivery goes onto both chains and is taken off again in reverse order after Receive
    // returns, so nested deliveries restore their outer ones.
    Delivery* const outerHere = listener.current;
    listener.current = &delivery;
    ++listener.depth;
    tInnermost = &delivery;
    const LRESULT result = listener.receiver->Receive({message, wParam, lParam});
    tInnermost = delivery.outer;
    listener.current = outerHere;
    --listener.depth;
    // A listener stopped during this delivery is removed once the outermost delivery to its window
    // returns.
    if (listener.stopped && listener.depth == 0) {
        listener.layer->Forget(listener);
    }
    return result;
}

bool Win32WindowLayer::Listen(WindowHandle window, MessageReceiver* receiver) {
    const HWND hwnd = HwndOf(window);
    if (hwnd == nullptr || !::IsWindow(hwnd)) {
        return false;
    }
    const auto found = listeners_.find(hwnd);
    // An existing entry is reused: a listener stopped mid-delivery is revived with the new
    // receiver instead of being removed later.
    if (found != listeners_.end()) {
        // A listener on its way out (stopped during a delivery) takes the receiver again.
        found->second->receiver = receiver;
        found->second->stopped = false;
        return true;
    }
    auto listener = std::make_unique<Listener>(Listener{this, hwnd, receiver});
    // If subclassing fails, the new listener is dropped and nothing is stored.
    if (!::SetWindowSubclass(hwnd, &ListenerProc, kListenerSubclass,
                             reinterpret_cast<DWORD_PTR>(listener.get()))) {
        return false;
    }
    listeners_[hwnd] = std::move(listener);
    return true;
}

void Win32WindowLayer::StopListening(WindowHandle window) {
    // Goes through Find, so a listener that is already stopped is not forgotten twice.
    if (Listener* listener = Find(HwndOf(window))) {
        Forget(*listener);
    }
}

LResult Win32WindowLayer::OwnHandling(WindowHandle window) {
    const auto found = listeners_.find(HwndOf(window));
    // Outside a delivery to this window there is no message to handle, and 0 is returned.
    if (found == listeners_.end() || found->second->current == nullptr) {
        return 0;
    }
    Delivery& delivery = *found->second->current;
    // The default handling runs at most once per delivery; later calls for the same message get
    // the stored result.
    if (!delivery.ownDone) {
        delivery.ownDone = true;
        // Called from inside ListenerProc for this very message, so the subclass chain knows
        // where it is.
        delivery.ownResult =
            ::DefSubclassProc(HwndOf(window), delivery.message, delivery.wParam, delivery.lParam);
    }
    return delivery.ownResult;
}

Modifiers ModifiersFromKeyState(bool async) {
    Modifiers held;
    if (Held(VK_SHIFT, async)) {
        held = held | Modifier::Shift;
    }
    if (Held(VK_CONTROL, async)) {
        held = held | Modifier::Ctrl;
    }
    if (Held(VK_MENU, async)) {
        held = held | Modifier::Alt;
    }
    // Either Windows key counts as Win.
    if (Held(VK_LWIN, async) || Held(VK_RWIN, async)) {
        held = held | Modifier::Win;
    }
    return held;
}

Modifiers Win32WindowLayer::EventModifiers() {
    // During a delivery this gives the keys held when the message was sent; outside one it gives
    // the keys held now.
    return tInnermost != nullptr ? tInnermost->modifiers : KeyboardModifiers();
}

Modifiers Win32WindowLayer::KeyboardModifiers() {
    return ModifiersFromKeyState(true);
}

std::vector<std::string> Win32WindowLayer::MarkerNames(WindowHandle window) {
    std::vector<std::string> names;
    const HWND hwnd = HwndOf(window);
    if (hwnd != nullptr && ::IsWindow(hwnd)) {
        ::EnumPropsExW(hwnd, &CollectPropertyName, reinterpret_cast<LPARAM>(&names));
    }
    return names;
}

// The value is stored as the property's handle, so any number that fits a pointer survives.
void Win32WindowLayer::SetMarker(WindowHandle window, const char* name, std::uintptr_t value) {
    ::SetPropW(HwndOf(window), WideFromUtf8(name).c_str(), reinterpret_cast<HANDLE>(value));
}

void Win32WindowLayer::RemoveMarker(WindowHandle window, const char* name) {
    ::RemovePropW(HwndOf(window), WideFromUtf8(name).c_str());
}

WindowId Win32WindowLayer::DesktopIdOf(WindowHandle window) {
    const HWND hwnd = HwndOf(window);
    // A handle that is null or no longer a window gives 0.
    return hwnd != nullptr && ::IsWindow(hwnd) ? IdOf(hwnd) : 0;
}

void Win32WindowLayer::SetText(WindowHandle control, std::string_view text) {
    ::SetWindowTextW(HwndOf(control), WideFromUtf8(text).c_str());
}

void Win32WindowLayer::SetReadOnly(WindowHandle control) {
    ::SendMessageW(HwndOf(control), EM_SETREADONLY, TRUE, 0);
}

LRESULT CALLBACK Win32WindowLayer::SessionProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto& layer = *reinterpret_cast<Win32WindowLayer*>(data);
    switch (message) {
        case WM_QUERYENDSESSION:
        case WM_ENDSESSION: {
            // WM_ENDSESSION with FALSE means the shutdown was cancelled, so no watcher is called.
            if (message == WM_ENDSESSION && wParam == FALSE) {
                break;  // the session goes on
            }
            // A copy: a watcher may close the window and so end the watches.
            const std::vector<SessionWatch> watches = layer.sessionWatches_[window];
            for (const SessionWatch& watch : watches) {
                const std::function<void()>& call =
                    message == WM_QUERYENDSESSION ? watch.queryEnd : watch.end;
                if (call) {
                    call();
                }
            }
            // Answering TRUE to WM_QUERYENDSESSION lets the session end after the watchers have
            // run.
            return message == WM_QUERYENDSESSION ? TRUE : 0;
        }
        case WM_NCDESTROY:
            // Watches die with their window, and the subclass goes with them.
            layer.sessionWatches_.erase(window);
            ::RemoveWindowSubclass(window, &SessionProc, kSessionSubclass);
            break;
        default:
            break;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

void Win32WindowLayer::OnSessionEnd(WindowHandle window, std::function<void()> queryEnd,
                                    std::function<void()> end) {
    const HWND hwnd = HwndOf(window);
    // Setting the same subclass again on a window that already has it keeps one subclass, and each
    // call only adds another watch to the window's list.
    if (hwnd == nullptr || !::IsWindow(hwnd) ||
        !::SetWindowSubclass(hwnd, &SessionProc, kSessionSubclass,
                             reinterpret_cast<DWORD_PTR>(this))) {
        return;
    }
    sessionWatches_[hwnd].push_back({std::move(queryEnd), std::move(end)});
}

std::string Win32WindowLayer::KeyName(const WindowMessage& keyDown) {
    // The scan code takes bits 16 to 24 of lParam, so the extended-key bit is included. A message
    // without one gets the base layer's name instead.
    const auto scanCode = (static_cast<std::uint32_t>(keyDown.lParam) >> 16) & 0x1FFu;
    if (scanCode == 0) {
        return WindowLayer::KeyName(keyDown);
    }
    std::array<wchar_t, 256> name{};
    const int length = ::GetKeyNameTextW(static_cast<LONG>(keyDown.lParam), name.data(),
                                         static_cast<int>(name.size()));
    // An unnamed key gives an empty string.
    return length > 0 ? Utf8FromWide({name.data(), static_cast<std::size_t>(length)})
                      : std::string();
}

WindowHandle HandleOf(HWND window) {
    // One layer for the whole process, made on the first call. It becomes current only if no layer
    // has been set before.
    static Win32WindowLayer layer;
    if (CurrentWindowLayer() == nullptr) {
        SetCurrentWindowLayer(&layer);
    }
    return reinterpret_cast<WindowHandle>(window);
}

}  // namespace quillon::platform::win32

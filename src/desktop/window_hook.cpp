/*
 * Puts a chain of hooks in front of a window's own input handling. A process-wide map owns one
 * shared HookChain per window, which listens to the window layer. A message runs from the hook
 * attached last, through PassOn to earlier hooks, and then to the window's own handling; a message
 * that came from Dispatch ends in 0 instead. Each delivery through hooks pushes a Frame, linked
 * per chain and per thread. That lets nested deliveries unwind correctly and lets CurrentModifiers
 * tell input from dispatched messages.
 */
#include "desktop/window_hook.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/window_layer.h"

namespace quillon::desktop {
namespace detail {
namespace {

// One delivery of a message to a chain: from the window's input (its own handling waits at the
// bottom) or from Dispatch (nothing waits there).
struct Frame {
    // True only for a message from the layer's input, the one case in which passing past the first
    // hook reaches the window's own handling.
    bool fromInput = false;
    // The innermost delivery on this thread when this one began; it is put back into tInnermost
    // when this one ends.
    Frame* outer = nullptr;
};

// The innermost delivery on this thread across all chains, read by CurrentModifiers; null outside
// any delivery.
thread_local Frame* tInnermost = nullptr;

// The map's entry is the owning reference that keeps a chain alive between deliveries.
std::unordered_map<WindowHandle, std::shared_ptr<HookChain>>& Chains() {
    static std::unordered_map<WindowHandle, std::shared_ptr<HookChain>> chains;
    return chains;
}

}  // namespace

// The hooks of one window in the order they were attached. A chain lives while it has hooks,
// and while a message is on its way through it.
class HookChain final : public MessageReceiver, public std::enable_shared_from_this<HookChain> {
public:
    HookChain(WindowLayer& layer, WindowHandle window) : layer_(layer), window_(window) {}

    // Runs when the last shared reference goes, e.g. when Attach drops a new chain whose Add
    // failed. StopListening is skipped once Remove or WindowDestroyed has ended listening.
    ~HookChain() override {
        for (WindowHook* hook : hooks_) {
            Forget(*hook);
        }
        if (listening_) {
            layer_.StopListening(window_);
        }
    }

    static std::shared_ptr<HookChain> Of(WindowHandle window) {
        const auto found = Chains().find(window);
        return found == Chains().end() ? nullptr : found->second;
    }

    bool Listen() {
        listening_ = layer_.Listen(window_, this);
        return listening_;
    }

    bool Add(WindowHook* hook) {
        if (hooks_.size() >= WindowHook::kSlots) {
            return false;
        }
        // Only the eight slot names count: markers of others are left alone.
        const std::vector<std::string> taken = layer_.MarkerNames(window_);
        // The first free name wins, so the slot need not follow attach order: with slots 0 and 2
        // marked, a third hook gets slot 1. Only the position in hooks_ decides delivery order.
        for (int slot = 0; slot < WindowHook::kSlots; ++slot) {
            const char* name = WindowHook::SlotPropertyName(slot);
            if (std::find(taken.begin(), taken.end(), name) == taken.end()) {
                layer_.SetMarker(window_, name, reinterpret_cast<std::uintptr_t>(hook));
                hook->propNum_ = slot;
                hooks_.push_back(hook);
                return true;
            }
        }
        return false;
    }

    void Remove(WindowHook* hook) {
        // Unregister may drop the map's reference, the last one; self keeps this object alive
        // until Remove returns.
        const std::shared_ptr<HookChain> self = shared_from_this();
        const auto found = std::find(hooks_.begin(), hooks_.end(), hook);
        if (found == hooks_.end()) {
            return;
        }
        hooks_.erase(found);
        layer_.RemoveMarker(window_, WindowHook::SlotPropertyName(hook->propNum_));
        if (hooks_.empty()) {
            // Without hooks the window handles its input as if none had ever been attached.
            layer_.StopListening(window_);
            listening_ = false;
            Unregister();
        }
    }

    LResult Receive(const WindowMessage& m) override { return Deliver(m, true); }

    void WindowDestroyed() override {
        const std::shared_ptr<HookChain> self = shared_from_this();
        listening_ = false;
        Unregister();
        // Every hook is forgotten before any is told, so each WindowDestroyed sees all of them
        // detached, and a Detach made from there only resets fields.
        const std::vector<WindowHook*> hooks = std::move(hooks_);
        hooks_.clear();
        for (WindowHook* hook : hooks) {
            Forget(*hook);
        }
        for (WindowHook* hook : hooks) {
            hook->WindowDestroyed(window_);
        }
    }

    // An empty chain still answers: input falls through to the window's own handling, and a
    // dispatched message gives 0.
    LResult Deliver(const WindowMessage& m, bool fromInput) {
        if (hooks_.empty()) {
            return fromInput ? layer_.OwnHandling(window_) : 0;
        }
        const std::shared_ptr<HookChain> self = shared_from_this();
        // The frame lives on this stack for the whole delivery; current_ and tInnermost are
        // restored afterwards, so a Dispatch made inside a hook nests without disturbing the outer
        // delivery.
        Frame frame{fromInput, tInnermost};
        Frame* const outer = current_;
        current_ = &frame;
        tInnermost = &frame;
        // With hooks A, B and C attached in that order, C takes the message first, then B on C's
        // PassOn, then A, then the own handling.
        const LResult result = hooks_.back()->TakeMessage(window_, m.message, m.wParam, m.lParam);
        current_ = outer;
        tInnermost = frame.outer;
        return result;
    }

    LResult PassOn(const WindowHook* hook, WindowHandle window, const WindowMessage& m) {
        const auto found = std::find(hooks_.begin(), hooks_.end(), hook);
        if (found != hooks_.end() && found != hooks_.begin()) {
            return (*(found - 1))->TakeMessage(window, m.message, m.wParam, m.lParam);
        }
        // Past the first hook, or for a hook no longer listed, the chain's innermost delivery
        // decides: own handling for input, 0 for Dispatch or outside any delivery.
        return current_ != nullptr && current_->fromInput ? layer_.OwnHandling(window_) : 0;
    }

private:
    static void Forget(WindowHook& hook) {
        hook.chain_ = nullptr;
        hook.window_ = nullptr;
        hook.propNum_ = -1;
    }

    void Unregister() {
        const auto found = Chains().find(window_);
        // Erases only its own entry, so a newer chain registered for the same window stays.
        if (found != Chains().end() && found->second.get() == this) {
            Chains().erase(found);
        }
    }

    WindowLayer& layer_;
    WindowHandle window_;
    std::vector<WindowHook*> hooks_;
    Frame* current_ = nullptr;
    bool listening_ = false;
};

}  // namespace detail

WindowHook::~WindowHook() {
    Detach();
}

bool WindowHook::Attach(WindowHandle window, int controlNumber, bool noControl) {
    WindowLayer* layer = CurrentWindowLayer();
    if (window == nullptr || layer == nullptr || IsAttached()) {
        return false;
    }
    std::shared_ptr<detail::HookChain> chain = detail::HookChain::Of(window);
    const bool created = chain == nullptr;
    if (created) {
        chain = std::make_shared<detail::HookChain>(*layer, window);
        if (!chain->Listen()) {
            return false;
        }
        detail::Chains()[window] = chain;
    }
    // Add refuses when every slot name is marked; a chain built just now is dropped again, and its
    // destructor stops listening.
    if (!chain->Add(this)) {
        if (created) {
            detail::Chains().erase(window);  // the chain stops listening as it goes
        }
        return false;
    }
    window_ = window;
    chain_ = chain.get();
    controlFeq_ = noControl ? 0 : controlNumber;
    return true;
}

void WindowHook::Detach() {
    if (chain_ != nullptr) {
        // chain_ is cleared first, so the hook already reads as detached while Remove runs.
        detail::HookChain* chain = chain_;
        chain_ = nullptr;
        chain->Remove(this);
    }
    window_ = nullptr;
    propNum_ = -1;
}

LResult WindowHook::PassOn(WindowHandle window, std::uint32_t message, WParam wParam,
                           LParam lParam) {
    if (chain_ == nullptr) {
        return 0;
    }
    return chain_->PassOn(this, window, {message, wParam, lParam});
}

LResult WindowHook::TakeMessage(WindowHandle window, std::uint32_t message, WParam wParam,
                                LParam lParam) {
    return PassOn(window, message, wParam, lParam);
}

LResult WindowHook::Dispatch(WindowHandle window, std::uint32_t message, WParam wParam,
                             LParam lParam) {
    const std::shared_ptr<detail::HookChain> chain = detail::HookChain::Of(window);
    if (chain == nullptr) {
        return 0;
    }
    return chain->Deliver({message, wParam, lParam}, false);
}

Modifiers WindowHook::CurrentModifiers() {
    WindowLayer* layer = CurrentWindowLayer();
    if (layer == nullptr) {
        return {};
    }
    // Only the innermost delivery counts: a Dispatch made while input is being handled reads the
    // keyboard state, not the event's.
    if (detail::tInnermost != nullptr && detail::tInnermost->fromInput) {
        return layer->EventModifiers();
    }
    return layer->KeyboardModifiers();
}

const char* WindowHook::SlotPropertyName(int slot) {
    static constexpr std::array<const char*, kSlots> kNames = {
        "xCallBackClassProp",  "xCallBackClassProp1", "xCallBackClassProp2", "xCallBackClassProp3",
        "xCallBackClassProp4", "xCallBackClassProp5", "xCallBackClassProp6", "xCallBackClassProp7"};
    // A slot outside 0 to 7 gets an empty name.
    return slot >= 0 && slot < kSlots ? kNames[static_cast<std::size_t>(slot)] : "";
}

}  // namespace quillon::desktop

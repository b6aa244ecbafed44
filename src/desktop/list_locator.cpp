#include "desktop/list_locator.h"

#include <chrono>

#include "desktop/window_timers.h"
#include "platform/core/text.h"
#include "platform/core/unicode.h"
#include "platform/core/unicode_rules.h"
#include "platform/core/virtual_keys.h"

namespace quillon::desktop {
namespace {

// How long a search runs before it lets the window's timers and posted events run.
constexpr auto kYieldEvery = std::chrono::milliseconds(5);

std::size_t TrailingBlanks(std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? text.size() : text.size() - last - 1;
}

bool IsResetKey(WParam key) {
    switch (static_cast<int>(key)) {
        case vk::kDown:
        case vk::kUp:
        case vk::kHome:
        case vk::kNext:
        case vk::kPrior:
        case vk::kEnd:
        case vk::kReturn:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool FieldStartsWith(std::string_view field, std::string_view typed) {
    if (StartsWithFoldingCase(field, typed)) {
        return true;
    }
    // Padded with blanks, a shorter field equals the text when both agree up to their trailing
    // blanks and the text has more of them.
    if (typed.empty() || typed.back() != ' ') {
        return false;
    }
    const std::size_t fieldBlanks = TrailingBlanks(field);
    const std::size_t typedBlanks = TrailingBlanks(typed);
    return fieldBlanks < typedBlanks &&
           EqualsFoldingCase(field.substr(0, field.size() - fieldBlanks),
                             typed.substr(0, typed.size() - typedBlanks));
}

ListLocator::~ListLocator() {
    Kill();
}

bool ListLocator::InitList(std::unique_ptr<LocatedList> list, std::string* variable) {
    if (list == nullptr || list->List() == nullptr) {
        return false;
    }
    list_ = std::move(list);
    variable_ = variable;
    list_->OnLocatorAccepted([this](std::string text) {
        if (variable_ != nullptr) {
            *variable_ = std::move(text);
        }
        Refresh();
    });
    return Attach(list_->List(), 0, false);
}

void ListLocator::Kill() {
    Detach();
    if (ListExists()) {
        KillWindowTimer(list_->List(), kTimerId);
    }
    if (list_ != nullptr) {
        list_->OnLocatorAccepted({});
    }
    fieldText_ = {};
    variable_ = nullptr;
    FLAGUSELOCATOR = 0;
}

LResult ListLocator::TakeMessage(WindowHandle window, std::uint32_t message, WParam wParam,
                                 LParam lParam) {
    if (FLAGUSELOCATOR != 1) {
        return PassOn(window, message, wParam, lParam);
    }
    switch (message) {
        case msg::kChar: {
            // The list sees the character first; the search then decides the selection.
            const LResult result = PassOn(window, message, wParam, lParam);
            if (wParam == vk::kBack) {
                if (!typed_.empty()) {
                    typed_.pop_back();
                }
            } else if (typed_.size() < kMaxTyped) {
                typed_.push_back(static_cast<char16_t>(wParam));
            }
            ShowTyped();
            LASTLETTERTIME = Now();
            // The tick runs only while typed text waits for its reset: an idle list costs nothing.
            if (!typed_.empty() && ListExists()) {
                SetWindowTimer(list_->List(), kTimerId, kTickMs);  // ticks are timer messages
            }
            Search();
            return result;
        }
        case msg::kKeyUp:
            if (IsResetKey(wParam)) {
                Reset();
            }
            break;
        case msg::kLButtonUp:
        case msg::kRButtonUp:
            Reset();
            break;
        case msg::kTimer:
            if (wParam == kTimerId && !typed_.empty() &&
                HundredthsBetween(LASTLETTERTIME, Now()) >= kIdleReset) {
                Reset();
            }
            break;
        default:
            break;
    }
    return PassOn(window, message, wParam, lParam);
}

void ListLocator::Search() {
    if (!fieldText_ || !ListExists()) {
        return;
    }
    // A copy: a tick handled while yielding may reset the typed text.
    const std::string typed = Utf16ToUtf8(typed_);
    auto lastYield = std::chrono::steady_clock::now();
    for (int position = 1; position <= records_(); ++position) {
        if (std::chrono::steady_clock::now() - lastYield >= kYieldEvery) {
            // Typing waits until the search is over; timers and posted events run.
            list_->LetEventsRun();
            lastYield = std::chrono::steady_clock::now();
            if (!ListExists() || !fieldText_) {
                return;
            }
        }
        const std::string* text = fieldText_(position);
        if (text != nullptr && FieldStartsWith(*text, typed)) {
            list_->SelectPosted(position);
            return;
        }
    }
}

void ListLocator::Reset() {
    typed_.clear();
    ShowTyped();
    if (ListExists()) {
        KillWindowTimer(list_->List(), kTimerId);
    }
}

void ListLocator::Refresh() {
    if (variable_ != nullptr) {
        typed_ = Utf8ToUtf16(TrimTrailingBlanks(*variable_)).substr(0, kMaxTyped);
    }
    Search();
}

std::string ListLocator::CSTRLOCATORVARIABLE() const {
    return Utf16ToUtf8(typed_);
}

void ListLocator::ShowTyped() {
    const std::string text = Utf16ToUtf8(typed_);
    if (variable_ != nullptr) {
        *variable_ = text;
    }
    if (list_ != nullptr) {
        list_->ShowTyped(text);
    }
}

}  // namespace quillon::desktop

#pragma once

// Driving Win32 windows from inside the test program: controls found by their table's label,
// a list's texts, and steps run from a thread timer, each waiting for its state.

#include "platform/win32/win32_api.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/control_table.h"
#include "platform/win32/dialog_template.h"
#include "platform/win32/win32_text.h"

namespace quillon::testing {

inline HWND ControlOf(HWND window, const std::vector<Control>& table, std::string_view label) {
    for (std::size_t index = 0; index < table.size(); ++index) {
        if (table[index].label == label) {
            return GetDlgItem(window, platform::win32::kFirstControlId + static_cast<int>(index));
        }
    }
    return nullptr;
}

inline std::vector<std::string> ListTexts(HWND list) {
    std::vector<std::string> texts;
    for (int index = 0; index < ListView_GetItemCount(list); ++index) {
        wchar_t text[256] = L"";
        ListView_GetItemText(list, index, 0, text, 255);
        texts.push_back(platform::win32::Utf8FromWide(text));
    }
    return texts;
}

// Steps run one after another from a thread timer, each waiting until its state has come; the
// whole run fails at its deadline.
class Steps {
public:
    using Step = std::function<bool()>;  // true once done
    // `atDeadline` ends what the steps wait in (closes the window) when they take over a minute.
    Steps(std::vector<Step> steps, std::function<void()> atDeadline)
        : steps_(std::move(steps)), atDeadline_(std::move(atDeadline)) {
        current_ = this;
        started_ = GetTickCount();
        timer_ = SetTimer(nullptr, 0, 50, Tick);
    }
    ~Steps() {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    // How many steps came to their state before the deadline.
    std::size_t done() const { return done_; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        Steps* self = current_;
        if (self == nullptr || self->busy_ || self->next_ >= self->steps_.size()) {
            return;
        }
        if (GetTickCount() - self->started_ > 60000) {
            self->next_ = self->steps_.size();
            self->atDeadline_();
            return;
        }
        self->busy_ = true;  // a step may run a modal loop that ticks again
        if (self->steps_[self->next_]()) {
            ++self->next_;
            self->done_ = self->next_;
        }
        self->busy_ = false;
    }

    static inline Steps* current_ = nullptr;
    std::vector<Step> steps_;
    std::function<void()> atDeadline_;
    std::size_t next_ = 0;
    std::size_t done_ = 0;
    UINT_PTR timer_ = 0;
    DWORD started_ = 0;
    bool busy_ = false;
};

}  // namespace quillon::testing

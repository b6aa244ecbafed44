#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "desktop/time_of_day.h"
#include "desktop/window_hook.h"
#include "platform/core/located_list.h"
#include "platform/core/queue.h"

namespace quillon::desktop {

// Type-ahead for a list: the characters typed into the list build a text, and the first row
// whose search field starts with it (letter case aside) is selected, with a posted new
// selection. Backspace takes the last character off; one idle second, a mouse button released
// in the list and the release of a navigation key or Enter start the text afresh.
class ListLocator : public WindowHook {
public:
    static constexpr int kTimerId = 2;  // the tick timer's number on the list
    static constexpr int kTickMs = 100;
    static constexpr std::int32_t kIdleReset = 100;  // hundredths of a second
    static constexpr int kMaxTyped = 1023;           // UTF-16 units, as the messages bring them

    ListLocator() = default;
    ~ListLocator() override;

    // Hooks into the list; its tick runs while typed text waits for its reset. `variable`
    // (optional) and the list's locator control show the typed text; the control's accepted
    // text is searched (Refresh).
    template <class Record>
    bool Init(Queue<Record>& queue, std::unique_ptr<LocatedList> list,
              std::string* variable = nullptr) {
        queue_ = &queue;
        records_ = [&queue] { return queue.Records(); };
        fieldText_ = {};
        return InitList(std::move(list), variable);
    }

    // The field typed text is matched against; turns the locator on. False when the field is
    // not one of the queue given to Init.
    template <class Record>
    bool SetSearchField(std::string Record::*field) {
        auto* const* queue = std::any_cast<Queue<Record>*>(&queue_);
        if (queue == nullptr) {
            return false;
        }
        fieldText_ = [q = *queue, field](int position) -> const std::string* {
            const Record* record = q->At(position);
            return record != nullptr ? &(record->*field) : nullptr;
        };
        FLAGUSELOCATOR = 1;
        return true;
    }

    // Takes the hook out, stops the tick, releases field and variable.
    void Kill();
    void Search();
    void Reset();
    virtual void Refresh();

    LResult TakeMessage(WindowHandle window, std::uint32_t message, WParam wParam,
                        LParam lParam) override;

    // The typed text, in UTF-8.
    std::string CSTRLOCATORVARIABLE() const;
    WindowHandle LISTBOXFEQ() const { return list_ != nullptr ? list_->List() : nullptr; }
    std::uint8_t FLAGUSELOCATOR = 0;
    std::int32_t LASTLETTERTIME = 0;

    void SetClock(TimeOfDaySource clock) { clock_ = std::move(clock); }

private:
    bool InitList(std::unique_ptr<LocatedList> list, std::string* variable);
    bool ListExists() const { return list_ != nullptr && list_->Exists(); }
    void ShowTyped();
    std::int32_t Now() const { return clock_ ? clock_() : TimeOfDayNow(); }

    std::any queue_;
    std::function<int()> records_;
    std::function<const std::string*(int position)> fieldText_;
    std::unique_ptr<LocatedList> list_;
    std::string* variable_ = nullptr;
    std::u16string typed_;
    TimeOfDaySource clock_;
};

// Whether a row's field starts with the typed text, letter case ignored in every script. A field
// shorter than the text counts as padded with blanks, as a fixed-length field would be.
bool FieldStartsWith(std::string_view field, std::string_view typed);

}  // namespace quillon::desktop

#pragma once

// Opening and closing the rows of a tree shown from a queue with a LEVEL field, by key.

#include <array>
#include <concepts>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

#include "db/engine_yield.h"
#include "platform/core/queue.h"
#include "platform/core/virtual_keys.h"

namespace quillon::browser {

// Alert-key codes of the trees: the virtual-key code, plus 0x200 with Ctrl.
namespace tree_key {
inline constexpr int kCtrl = 0x200;
inline constexpr int kKeypadPlus = vk::kAdd;
inline constexpr int kKeypadMinus = vk::kSubtract;
inline constexpr int kRight = vk::kRight;
inline constexpr int kLeft = vk::kLeft;
inline constexpr int kCtrlRight = kCtrl + vk::kRight;
inline constexpr int kCtrlLeft = kCtrl + vk::kLeft;
// The keys a tree list registers.
inline constexpr std::array<int, 6> kAll = {kKeypadPlus, kKeypadMinus, kRight,
                                            kLeft,       kCtrlRight,   kCtrlLeft};
}  // namespace tree_key

// A record shown as a tree row: the absolute value of LEVEL is the depth (1 = top), a negative
// value closes the row.
template <class Record>
concept TreeRecord = requires(Record record) {
    { record.LEVEL } -> std::same_as<std::int32_t&>;
};

namespace detail {

// A row has children when the next row is deeper.
template <TreeRecord Record>
bool HasChildren(const Queue<Record>& queue, int position, std::int32_t level) {
    const Record* next = queue.At(position + 1);
    return next != nullptr && std::abs(next->LEVEL) > std::abs(level);
}

template <TreeRecord Record>
void WriteLevel(Queue<Record>& queue, int position, Record record, std::int32_t level) {
    record.LEVEL = level;
    queue.Put(position, std::move(record));
}

}  // namespace detail

// Keypad +, Right and Ctrl+Right open the selected row; keypad - and Ctrl+Left close it when it
// has children; Left closes an open row with children, and on an open row without children
// closes its parent and moves there. Returns the position to select afterwards: `selected`
// unless Left went to the parent. Other keys, and an empty tree, change nothing.
template <TreeRecord Record>
int HandleTreeKey(Queue<Record>& queue, int selected, int key, db::EngineYield& yield) {
    std::optional<Record> record = queue.Get(selected);
    if (!record) {
        return selected;
    }
    const std::int32_t level = record->LEVEL;
    switch (key) {
        case tree_key::kKeypadPlus:
        case tree_key::kRight:
        case tree_key::kCtrlRight:
            if (level < 0) {
                detail::WriteLevel(queue, selected, std::move(*record), -level);
            }
            return selected;
        case tree_key::kKeypadMinus:
        case tree_key::kCtrlLeft:
            if (level > 0 && detail::HasChildren(queue, selected, level)) {
                detail::WriteLevel(queue, selected, std::move(*record), -level);
            }
            return selected;
        case tree_key::kLeft:
            if (level <= 0) {
                return selected;
            }
            if (detail::HasChildren(queue, selected, level)) {
                detail::WriteLevel(queue, selected, std::move(*record), -level);
                return selected;
            }
            for (int position = selected; position >= 1; --position) {
                yield.Yield();
                std::optional<Record> parent = queue.Get(position);
                if (parent && std::abs(parent->LEVEL) < level) {
                    const std::int32_t closed = -std::abs(parent->LEVEL);
                    detail::WriteLevel(queue, position, std::move(*parent), closed);
                    return position;
                }
            }
            return selected;
        default:
            return selected;
    }
}

}  // namespace quillon::browser

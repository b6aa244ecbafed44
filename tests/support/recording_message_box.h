/*
 * A message box for tests: each Show appends a copy of its caption and text to the public messages
 * list, which the test inspects afterwards.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/message_box.h"

namespace quillon::testing {

// Keeps every message instead of showing it.
class RecordingMessageBox final : public MessageBox {
public:
    struct Message {
        std::string caption;
        std::string text;
    };

    void Show(std::string_view caption, std::string_view text) override {
        messages.push_back({std::string(caption), std::string(text)});
    }

    std::vector<Message> messages;
};

}  // namespace quillon::testing

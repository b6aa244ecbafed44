#pragma once

#include <string_view>

namespace quillon {

// Tells the user something in a modal box with a caption and an OK button. The program shows a
// real box; tests record what would have been shown.
class MessageBox {
public:
    virtual ~MessageBox() = default;
    virtual void Show(std::string_view caption, std::string_view text) = 0;
};

}  // namespace quillon

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/window_handle.h"

namespace quillon {

// Colours are kept as 0x00BBGGRR numbers; -1 means no colour.
inline constexpr std::int32_t kNoColour = -1;

struct FontChoice {
    std::string face;
    int points = 8;
    friend bool operator==(const FontChoice&, const FontChoice&) = default;
};

// The platform's colour and font choosers, in front of `owner`; nothing back when the user
// cancels.
class Choosers {
public:
    virtual ~Choosers() = default;
    // Starts from `start` unless it is -1.
    virtual std::optional<std::int32_t> ChooseColour(WindowHandle owner, std::int32_t start) = 0;
    // Only face and size are taken from the chooser.
    virtual std::optional<FontChoice> ChooseFont(WindowHandle owner, const FontChoice& start) = 0;
};

}  // namespace quillon

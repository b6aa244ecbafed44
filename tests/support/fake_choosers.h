#pragma once

#include <optional>
#include <vector>

#include "platform/core/choosers.h"

namespace quillon::testing {

// Answers the colour and font choosers with what a test sets (nullopt: the user cancelled) and
// notes where each chooser started.
class FakeChoosers final : public Choosers {
public:
    std::optional<std::int32_t> ChooseColour(WindowHandle, std::int32_t start) override {
        colourStarts.push_back(start);
        return colourAnswer;
    }
    std::optional<FontChoice> ChooseFont(WindowHandle, const FontChoice& start) override {
        fontStarts.push_back(start);
        return fontAnswer;
    }

    std::optional<std::int32_t> colourAnswer;
    std::optional<FontChoice> fontAnswer;
    std::vector<std::int32_t> colourStarts;
    std::vector<FontChoice> fontStarts;
};

}  // namespace quillon::testing

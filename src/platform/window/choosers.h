#pragma once

#include <QColor>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/choosers.h"

namespace quillon::platform::window {

using quillon::Choosers;
using quillon::FontChoice;
using quillon::kNoColour;

QColor ColourFromNumber(std::int32_t bgr);            // invalid QColor for -1
std::int32_t NumberFromColour(const QColor& colour);  // -1 for an invalid colour

// Qt's colour and font dialogs, without a title.
class QtChoosers final : public Choosers {
public:
    std::optional<std::int32_t> ChooseColour(WindowHandle owner, std::int32_t start) override;
    std::optional<FontChoice> ChooseFont(WindowHandle owner, const FontChoice& start) override;
};

}  // namespace quillon::platform::window

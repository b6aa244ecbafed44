#pragma once

#include "platform/win32/win32_api.h"

#include <array>

#include "platform/core/choosers.h"

namespace quillon::platform::win32 {

// The system's colour chooser (ChooseColorW, full, with the custom colours of this object) and
// font chooser (ChooseFontW, screen fonts, face and size only), modal to the owner window.
class Win32Choosers final : public Choosers {
public:
    std::optional<std::int32_t> ChooseColour(WindowHandle owner, std::int32_t start) override;
    std::optional<FontChoice> ChooseFont(WindowHandle owner, const FontChoice& start) override;

private:
    std::array<COLORREF, 16> customColours_{};
};

}  // namespace quillon::platform::win32

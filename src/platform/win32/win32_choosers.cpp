/*
 * Runs the system colour and font choosers and converts between the program's values and the Win32
 * structures. Colours pass as COLORREF values. Font sizes pass as points, turned into logical
 * heights with the screen's vertical DPI and back again. A cancelled chooser gives nothing.
 */
#include "platform/win32/win32_choosers.h"

#include <cwchar>

#include "platform/win32/win32_text.h"
#include "platform/win32/win32_window_handle.h"

namespace quillon::platform::win32 {
namespace {

// Pixels per inch of the screen, for points to pixels and back.
int ScreenDpi() {
    const HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    // A failed query falls back to 96, so the MulDiv conversions below always get a positive DPI.
    return dpi > 0 ? dpi : 96;
}

}  // namespace

std::optional<std::int32_t> Win32Choosers::ChooseColour(WindowHandle owner, std::int32_t start) {
    CHOOSECOLORW choice{};
    choice.lStructSize = sizeof choice;
    choice.hwndOwner = HwndOf(owner);
    choice.lpCustColors = customColours_.data();
    choice.Flags = CC_FULLOPEN | CC_ANYCOLOR;
    if (start != kNoColour) {
        // Colours are kept as 0x00BBGGRR, as COLORREF holds them.
        choice.rgbResult = static_cast<COLORREF>(start) & 0x00FFFFFFu;
        choice.Flags |= CC_RGBINIT;
    }
    if (!::ChooseColorW(&choice)) {
        return std::nullopt;
    }
    // Masking off the top byte keeps the result a non-negative 0x00BBGGRR value.
    return static_cast<std::int32_t>(choice.rgbResult & 0x00FFFFFFu);
}

std::optional<FontChoice> Win32Choosers::ChooseFont(WindowHandle owner, const FontChoice& start) {
    LOGFONTW font{};
    // A negative height asks for the character height. At 96 DPI, 8 points give -MulDiv(8, 96, 72)
    // = -11.
    font.lfHeight = -::MulDiv(start.points, ScreenDpi(), 72);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    const std::wstring face = WideFromUtf8(start.face);
    // At most LF_FACESIZE - 1 characters are copied, and the zeroed LOGFONTW keeps the name
    // terminated.
    std::wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);

    CHOOSEFONTW choice{};
    choice.lStructSize = sizeof choice;
    choice.hwndOwner = HwndOf(owner);
    choice.lpLogFont = &font;
    choice.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_NOVERTFONTS;
    // After OK, the size is iPointSize rounded to the nearest point, so 105 tenths give 11. When
    // no size is reported, the chosen height is converted back through the DPI.
    if (!::ChooseFontW(&choice)) {
        return std::nullopt;
    }
    // iPointSize is in tenths of a point.
    const int points = choice.iPointSize > 0 ? (choice.iPointSize + 5) / 10
                                             : ::MulDiv(-font.lfHeight, 72, ScreenDpi());
    return FontChoice{Utf8FromWide(font.lfFaceName), points};
}

}  // namespace quillon::platform::win32

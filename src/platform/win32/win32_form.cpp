/*
 * Binds a dialog's control table to the controls the dialog manager made from it; the control at
 * table index i has the id kFirstControlId + i. Attach collects the handles and gives each control
 * its limit, style, picture, fitted width and tip. Display copies the bound values into the
 * controls, and Command copies user changes back and turns clicks into reports by label. The form
 * also converts between dialog units and pixels, and lays out anchored controls when the window is
 * resized. It answers the colour and owner-draw messages, and frees the brushes, pictures and font
 * it created.
 */
#include "platform/win32/win32_form.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "platform/win32/dialog_template.h"
#include "platform/win32/pictures.h"
#include "platform/win32/win32_text.h"

namespace quillon::platform::win32 {

namespace {

// GetWindowTextW needs room for the terminator, so the buffer is one longer than the text and is
// cut back afterwards. An empty control gives empty text.
std::string WindowText(HWND control) {
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(control, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return Utf8FromWide(text);
}

bool IsEntry(ControlKind kind) {
    return kind == ControlKind::Entry || kind == ControlKind::PasswordEntry ||
           kind == ControlKind::MultiLineText;
}

}  // namespace

Win32Form::Win32Form(std::vector<Control> table, UnitSize designSize)
    : table_(std::move(table)), designSize_(designSize), referenceSize_(designSize) {}

Win32Form::~Win32Form() {
    // Frees each colour-box brush and picture, and the font from ApplyFace. The control windows
    // are destroyed with the dialog itself.
    for (Built& built : controls_) {
        if (built.brush != nullptr) {
            DeleteObject(built.brush);
        }
        DestroyPicture(built.spec.kind, built.picture);
    }
    if (face_ != nullptr) {
        DeleteObject(face_);
    }
}

void Win32Form::Attach(HWND window) {
    window_ = window;
    // controls_ keeps one entry per table row, even when a control is missing. This lets an id
    // minus kFirstControlId index both table_ and controls_.
    controls_.clear();
    controls_.reserve(table_.size());
    for (std::size_t index = 0; index < table_.size(); ++index) {
        Built built{.spec = table_[index]};
        built.control = GetDlgItem(window, kFirstControlId + static_cast<int>(index));
        // The designed rectangle, in dialog units, is where anchored layout starts from.
        built.reference = DesignedRect(built.spec, designSize_);
        if (built.control != nullptr) {
            // A positive maxLength limits what can be typed into an entry. A value of 0 or less
            // keeps the control's default limit.
            if (const int limit = built.spec.maxLength; limit > 0 && IsEntry(built.spec.kind)) {
                SendMessageW(built.control, EM_SETLIMITTEXT, static_cast<WPARAM>(limit), 0);
            }
            if (built.spec.kind == ControlKind::List) {
                ListView_SetExtendedListViewStyle(built.control,
                                                  LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
            }
            if (built.spec.kind == ControlKind::IconButton && !built.spec.tip.empty()) {
                // An icon button's text is not drawn: it names the button for screen readers.
                SetWindowTextW(built.control, WideFromUtf8(built.spec.tip).c_str());
            }
            SetPicture(built);
            FitToText(built);
            AddTip(built);
        }
        controls_.push_back(built);
    }
    // Layout measures growth from the designed size until TakePresentAsReference replaces it.
    referenceSize_ = designSize_;
}

void Win32Form::SetPicture(Built& built) {
    const std::string_view path = built.spec.text;
    // Only a text that starts with ":/" names a picture. Any other text stays as the control's
    // caption.
    if (!path.starts_with(":/")) {
        return;
    }
    if (built.spec.kind == ControlKind::IconButton || built.spec.kind == ControlKind::Radio) {
        RECT rect{};
        GetClientRect(built.control, &rect);
        // The icon is 4 pixels smaller than the shorter side of the client area, but at least 8
        // pixels. A 24 by 20 client area gets a 16-pixel icon.
        const int side = std::max(8, static_cast<int>(std::min(rect.right, rect.bottom)) - 4);
        built.picture = LoadPictureIcon(path, side);
        SendMessageW(built.control, BM_SETIMAGE, IMAGE_ICON,
                     reinterpret_cast<LPARAM>(built.picture));
    }
}

void Win32Form::AddTip(const Built& built) {
    if (built.spec.tip.empty()) {
        return;
    }
    // One tooltip window serves every control of the form. It is created for the first control
    // that has a tip.
    if (tips_ == nullptr) {
        tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    std::wstring tip = WideFromUtf8(built.spec.tip);
    TTTOOLINFOW info{};
    info.cbSize = sizeof(info);
    // TTF_IDISHWND makes uId the control's handle. TTF_SUBCLASS lets the tooltip watch that
    // control's mouse messages itself.
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = window_;
    info.uId = reinterpret_cast<UINT_PTR>(built.control);
    info.lpszText = tip.data();
    SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

// A control of natural width is as wide as its text in the window's font (the template could
// only estimate it), with the box of a check box or radio button.
void Win32Form::FitToText(Built& built) {
    const bool boxed =
        built.spec.kind == ControlKind::CheckBox || built.spec.kind == ControlKind::Radio;
    // Only check boxes, radio buttons and text labels with a designed width of 0 are fitted.
    if (built.spec.w != 0 || !(boxed || built.spec.kind == ControlKind::Text)) {
        return;
    }
    const std::wstring text = WideFromUtf8(built.spec.text);
    HDC dc = GetDC(built.control);
    // Text is measured with the dialog's font, since the DC from GetDC does not carry the font set
    // on the control.
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(window_, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(built.control, dc);
    RECT placed{};
    GetWindowRect(built.control, &placed);
    // Check boxes and radio buttons add the check mark's width and two edges. The width is then
    // padded by 2 pixels.
    const int box = boxed ? GetSystemMetrics(SM_CXMENUCHECK) + GetSystemMetrics(SM_CXEDGE) * 2 : 0;
    // The placed height is kept; only the width changes.
    SetWindowPos(built.control, nullptr, 0, 0, extent.cx + box + 2, placed.bottom - placed.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Anchored moves start from the fitted width.
    built.reference.right =
        built.reference.left + ToUnits(RECT{0, 0, extent.cx + box + 2, 0}).right;
}

const Win32Form::Built* Win32Form::FindBuilt(std::string_view label) const {
    const auto found = std::find_if(controls_.begin(), controls_.end(),
                                    [label](const Built& b) { return b.spec.label == label; });
    return found == controls_.end() ? nullptr : &*found;
}

HWND Win32Form::Find(std::string_view label) const {
    const Built* built = FindBuilt(label);
    return built == nullptr ? nullptr : built->control;
}

std::string_view Win32Form::LabelOf(int id) const {
    // Ids outside the table give an empty label.
    const int index = id - kFirstControlId;
    if (index < 0 || index >= static_cast<int>(table_.size())) {
        return {};
    }
    return table_[static_cast<std::size_t>(index)].label;
}

void Win32Form::Display() {
    // displaying_ stops the EN_CHANGE sent by the SetWindowTextW calls below from being copied
    // back into the bound text by Command.
    displaying_ = true;
    // option holds the bound value of the latest Option row. Each Radio row after it is checked
    // when its value equals that value. An option holding 2 checks the radio whose value is 2 and
    // clears the others in its group.
    std::uint8_t* option = nullptr;
    for (const Built& built : controls_) {
        const Control& spec = built.spec;
        if (spec.kind == ControlKind::Option) {
            option = std::holds_alternative<std::uint8_t*>(spec.bound)
                         ? std::get<std::uint8_t*>(spec.bound)
                         : nullptr;
        }
        if (built.control == nullptr) {
            continue;
        }
        if (spec.kind == ControlKind::Radio && option != nullptr) {
            SendMessageW(built.control, BM_SETCHECK,
                         *option == spec.value ? BST_CHECKED : BST_UNCHECKED, 0);
        } else if (const auto* text = std::get_if<std::string*>(&spec.bound)) {
            // Unchanged entries are left alone and send no change notification.
            if (WindowText(built.control) != **text) {
                SetWindowTextW(built.control, WideFromUtf8(**text).c_str());
            }
        } else if (const auto* flag = std::get_if<std::uint8_t*>(&spec.bound)) {
            SendMessageW(built.control, BM_SETCHECK, **flag != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
    displaying_ = false;
}

std::optional<ControlReport> Win32Form::Command(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    const int index = id - kFirstControlId;
    // Ids outside the table, and commands with no control handle such as menu or accelerator
    // commands, are not the form's to report.
    if (index < 0 || index >= static_cast<int>(controls_.size()) || lParam == 0) {
        return std::nullopt;
    }
    const Built& built = controls_[static_cast<std::size_t>(index)];
    const Control& spec = built.spec;
    if (IsEntry(spec.kind)) {
        // Each edit updates the bound text at once. Entries themselves never produce a report.
        if (code == EN_CHANGE && !displaying_) {
            if (auto* const* text = std::get_if<std::string*>(&spec.bound)) {
                **text = WindowText(built.control);
            }
        }
        return std::nullopt;
    }
    // Only clicks are reported. STN_CLICKED covers static controls such as regions and colour
    // boxes.
    if (code != BN_CLICKED && code != STN_CLICKED) {
        return std::nullopt;
    }
    switch (spec.kind) {
        case ControlKind::CheckBox:
            // After the click, the bound flag follows the check state: 1 when checked, otherwise
            // 0.
            if (auto* const* flag = std::get_if<std::uint8_t*>(&spec.bound)) {
                **flag = SendMessageW(built.control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
            }
            return ControlReport{spec.label};
        // The search goes backward to the nearest Option row, and the report carries that option's
        // label, so the dialog reacts to the whole group. A radio with no Option row before it
        // reports its own label.
        case ControlKind::Radio:
            // The option before the radio takes its value.
            for (int before = index - 1; before >= 0; --before) {
                const Control& option = controls_[static_cast<std::size_t>(before)].spec;
                if (option.kind == ControlKind::Option) {
                    if (auto* const* value = std::get_if<std::uint8_t*>(&option.bound)) {
                        **value = static_cast<std::uint8_t>(spec.value);
                    }
                    return ControlReport{option.label};
                }
            }
            return ControlReport{spec.label};
        case ControlKind::Button:
        case ControlKind::IconButton:
        case ControlKind::Region:
        case ControlKind::ColourBox:
            return ControlReport{spec.label};
        default:
            return std::nullopt;
    }
}

RECT Win32Form::ToPixels(RECT units) const {
    // As the dialog manager does: the position and the size are mapped each on its own.
    RECT mapped{units.left, units.top, units.right - units.left, units.bottom - units.top};
    // While mapped, right and bottom hold the width and height; afterwards they are turned back
    // into edges.
    MapDialogRect(window_, &mapped);
    return RECT{mapped.left, mapped.top, mapped.left + mapped.right, mapped.top + mapped.bottom};
}

RECT Win32Form::ToUnits(RECT pixels) const {
    // The divisors are kept at 1 or more so MulDiv never divides by zero. With base units of 6 by
    // 13 pixels, 60 pixels across give MulDiv(60, 4, 6) = 40 units.
    RECT base{0, 0, 4, 8};  // the font's base units: pixels per 4 x and 8 y dialog units
    MapDialogRect(window_, &base);
    const int baseX = std::max(1, static_cast<int>(base.right));
    const int baseY = std::max(1, static_cast<int>(base.bottom));
    return RECT{MulDiv(pixels.left, 4, baseX), MulDiv(pixels.top, 8, baseY),
                MulDiv(pixels.right, 4, baseX), MulDiv(pixels.bottom, 8, baseY)};
}

RECT Win32Form::PlacedRect(std::string_view label) const {
    const Built* built = FindBuilt(label);
    if (built == nullptr || built->control == nullptr) {
        return {};
    }
    RECT rect{};
    GetWindowRect(built->control, &rect);
    // Screen coordinates become client coordinates of the dialog before they are converted to
    // units.
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&rect), 2);
    return ToUnits(rect);
}

UnitSize Win32Form::PresentSize() const {
    RECT client{};
    GetClientRect(window_, &client);
    const RECT units = ToUnits(client);
    return {units.right, units.bottom};
}

void Win32Form::Place(std::string_view label, RECT units) {
    const Built* built = FindBuilt(label);
    if (built == nullptr || built->control == nullptr) {
        return;
    }
    const RECT pixels = ToPixels(units);
    SetWindowPos(built->control, nullptr, pixels.left, pixels.top, pixels.right - pixels.left,
                 pixels.bottom - pixels.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The present placement becomes the base for later layouts: each control's rectangle and the
// client size are read back in units.
void Win32Form::TakePresentAsReference() {
    for (Built& built : controls_) {
        if (built.control != nullptr) {
            built.reference = PlacedRect(built.spec.label);
        }
    }
    referenceSize_ = PresentSize();
}

void Win32Form::ApplyFace(std::string_view face, int points) {
    HDC screen = GetDC(nullptr);
    // This uses the same conversion as the font chooser: 9 points at 96 DPI give a height of -12.
    const int height = -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    const std::wstring wide = WideFromUtf8(face);
    HFONT font = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, wide.c_str());
    // If the font cannot be made, the controls keep the one they have.
    if (font == nullptr) {
        return;
    }
    for (const Built& built : controls_) {
        if (built.control != nullptr) {
            SendMessageW(built.control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        }
    }
    // The old font is deleted only after every control has been given the new one.
    if (face_ != nullptr) {
        DeleteObject(face_);
    }
    face_ = font;
}

void Win32Form::Layout() {
    if (window_ == nullptr) {
        return;
    }
    // The controls keep their distances in pixels to the edges they are anchored to.
    RECT client{};
    GetClientRect(window_, &client);
    // Growth is measured against the reference size mapped to pixels. With a client 30 pixels
    // wider than the reference, a right-anchored control moves 30 pixels right, or grows 30 pixels
    // wider when it is also anchored left.
    const RECT reference = ToPixels(RECT{0, 0, referenceSize_.w, referenceSize_.h});
    const int grownX = client.right - reference.right;
    const int grownY = client.bottom - reference.bottom;
    // All moves are collected and applied together by EndDeferWindowPos. If the batch cannot be
    // started or fails partway, the remaining moves are skipped.
    HDWP positions = BeginDeferWindowPos(static_cast<int>(controls_.size()));
    for (const Built& built : controls_) {
        // Top-left anchored controls keep their designed place, since only the right and bottom
        // edges follow the growth.
        if (built.control == nullptr || built.spec.anchors == kAnchorTopLeft) {
            continue;
        }
        const unsigned anchors = built.spec.anchors;
        RECT pixels = ToPixels(built.reference);
        const bool left = (anchors & kAnchorLeft) != 0;
        const bool right = (anchors & kAnchorRight) != 0;
        const bool top = (anchors & kAnchorTop) != 0;
        const bool bottom = (anchors & kAnchorBottom) != 0;
        if (right) {
            pixels.right += grownX;
            pixels.left += left ? 0 : grownX;
        }
        if (bottom) {
            pixels.bottom += grownY;
            pixels.top += top ? 0 : grownY;
        }
        if (positions != nullptr) {
            positions = DeferWindowPos(positions, built.control, nullptr, pixels.left, pixels.top,
                                       pixels.right - pixels.left, pixels.bottom - pixels.top,
                                       SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (positions != nullptr) {
        EndDeferWindowPos(positions);
    }
}

void Win32Form::SetBoxColour(std::string_view label, std::int32_t bgr) {
    auto found = std::find_if(controls_.begin(), controls_.end(),
                              [label](const Built& b) { return b.spec.label == label; });
    if (found == controls_.end()) {
        return;
    }
    if (found->brush != nullptr) {
        DeleteObject(found->brush);
        found->brush = nullptr;
    }
    found->colour = bgr;
    // A negative colour means none: the box then has no brush and is drawn in the button-face
    // colour.
    if (bgr >= 0) {
        found->brush = CreateSolidBrush(static_cast<COLORREF>(bgr));
    }
    // The repaint makes WM_CTLCOLORSTATIC hand out the new brush.
    InvalidateRect(found->control, nullptr, TRUE);
}

// Returns the result when the form coloured or drew a control. It returns nothing when the
// dialog's own handling should run.
std::optional<INT_PTR> Win32Form::DrawingMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    if (message == WM_CTLCOLORSTATIC) {
        if (HBRUSH brush =
                StaticBrush(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam))) {
            return reinterpret_cast<INT_PTR>(brush);
        }
    } else if (message == WM_DRAWITEM) {
        if (DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) {
            return TRUE;
        }
    }
    return std::nullopt;
}

HBRUSH Win32Form::StaticBrush(HWND control, HDC dc) const {
    for (const Built& built : controls_) {
        if (built.control != control) {
            continue;
        }
        if (built.spec.kind == ControlKind::ColourBox) {
            return built.brush != nullptr ? built.brush : GetSysColorBrush(COLOR_BTNFACE);
        }
        // A read-only entry (a hot key recorder) looks like any other entry.
        if (built.spec.kind == ControlKind::Entry ||
            built.spec.kind == ControlKind::PasswordEntry) {
            // An entry asks for its colour through WM_CTLCOLORSTATIC only when it is read-only or
            // disabled. It then gets the window colour instead of the static background.
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            return GetSysColorBrush(COLOR_WINDOW);
        }
    }
    return nullptr;
}

bool Win32Form::DrawItem(const DRAWITEMSTRUCT& item) const {
    for (const Built& built : controls_) {
        // Only Image controls are owner-drawn here, and their text is the picture's path.
        if (built.control == item.hwndItem && built.spec.kind == ControlKind::Image) {
            DrawPicture(item.hDC, item.rcItem, built.spec.text);
            return true;
        }
    }
    return false;
}

}  // namespace quillon::platform::win32

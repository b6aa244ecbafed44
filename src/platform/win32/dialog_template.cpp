#include "platform/win32/dialog_template.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/win32/win32_text.h"

namespace quillon::platform::win32 {

namespace {

// Average character width and line height of a font, in dialog units.
constexpr int kCharWidth = 4;
constexpr int kLineHeight = 8;
// A check box's or radio button's box and the gap to its text.
constexpr int kBoxWidth = 12;

bool IsIconPath(std::string_view text) {
    return text.starts_with(":/icons/") || text.starts_with(":/pictures/");
}

DWORD ControlStyle(const Control& control, bool firstOfGroup) {
    // Every control but the later radios of an option starts a group of its own, so the arrow
    // keys move only among the radios of one option.
    // Overlapping controls (a band under a picture, a label beside an entry) must not paint
    // over each other.
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | (firstOfGroup ? WS_GROUP : 0);
    switch (control.kind) {
        case ControlKind::Image:
            return style | SS_OWNERDRAW;
        case ControlKind::Text:
            return style | SS_LEFT | SS_NOPREFIX;
        case ControlKind::Entry:
            return style | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
        case ControlKind::PasswordEntry:
            return style | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD;
        case ControlKind::CheckBox:
            return style | WS_TABSTOP | BS_AUTOCHECKBOX;
        case ControlKind::Button:
            return style | WS_TABSTOP | BS_PUSHBUTTON;
        case ControlKind::IconButton:
            return style | WS_TABSTOP | BS_PUSHBUTTON | BS_ICON | BS_FLAT;
        case ControlKind::Separator:
            return style | SS_ETCHEDHORZ;
        case ControlKind::Band:
            return style | SS_WHITERECT;
        case ControlKind::Group:
            return style | BS_GROUPBOX;
        case ControlKind::Region:
            return style | SS_NOTIFY;
        case ControlKind::ColourBox:
            return style | SS_NOTIFY | WS_BORDER;
        case ControlKind::List:
            return style | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                   LVS_NOCOLUMNHEADER;
        case ControlKind::Tree:
            return style | WS_TABSTOP | WS_BORDER | TVS_HASLINES | TVS_LINESATROOT |
                   TVS_HASBUTTONS | TVS_SHOWSELALWAYS | TVS_NOHSCROLL;
        case ControlKind::MultiLineText:
            return style | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY;
        case ControlKind::Option:
        case ControlKind::Sheet:
        case ControlKind::Page:
            return WS_CHILD;  // bookkeeping only: never shown
        case ControlKind::Radio: {
            // Drawn as buttons that stay pressed, with an icon or a text, as the toolbar's and the
            // detail strip's choices are.
            DWORD radio = style | BS_AUTORADIOBUTTON | BS_PUSHLIKE;
            if (IsIconPath(control.text)) {
                radio |= BS_ICON;
            }
            // The first radio of an option is its tab stop; arrows move within the option.
            return firstOfGroup ? radio | WS_GROUP | WS_TABSTOP : radio;
        }
    }
    return style;
}

DWORD ControlExStyle(const Control& control) {
    return control.kind == ControlKind::Region ? WS_EX_TRANSPARENT : 0;
}

class TemplateWriter {
public:
    void Word(WORD value) { words_.push_back(value); }
    void Dword(DWORD value) {
        Word(LOWORD(value));
        Word(HIWORD(value));
    }
    void Short(int value) { Word(static_cast<WORD>(static_cast<short>(value))); }
    void Text(std::wstring_view text) {
        words_.insert(words_.end(), text.begin(), text.end());
        Word(0);
    }
    void AlignToDword() {
        if (words_.size() % 2 != 0) {
            Word(0);
        }
    }
    std::vector<WORD> Take() { return std::move(words_); }

private:
    std::vector<WORD> words_;
};

}  // namespace

std::wstring_view ControlClass(ControlKind kind) {
    switch (kind) {
        case ControlKind::Entry:
        case ControlKind::PasswordEntry:
        case ControlKind::MultiLineText:
            return L"Edit";
        case ControlKind::CheckBox:
        case ControlKind::Button:
        case ControlKind::IconButton:
        case ControlKind::Group:
        case ControlKind::Radio:
            return L"Button";
        case ControlKind::List:
            return WC_LISTVIEWW;
        case ControlKind::Tree:
            return WC_TREEVIEWW;
        default:
            return L"Static";
    }
}

RECT DesignedRect(const Control& control, UnitSize window) {
    int width = control.w;
    int height = control.h;
    const int characters = static_cast<int>(WideFromUtf8(control.text).size());
    if (width == kFullWidth) {
        width = std::max(0, window.w - control.x);
    } else if (width == 0) {
        const bool boxed =
            control.kind == ControlKind::CheckBox || control.kind == ControlKind::Radio;
        width = characters * kCharWidth + (boxed ? kBoxWidth : 2);
    }
    if (height == 0) {
        height = control.kind == ControlKind::CheckBox ? kLineHeight + 2 : kLineHeight;
    }
    return RECT{control.x, control.y, control.x + width, control.y + height};
}

std::vector<WORD> BuildDialogTemplate(const DialogLook& look, const std::vector<Control>& table) {
    TemplateWriter out;
    out.Word(1);       // dlgVer
    out.Word(0xFFFF);  // signature: the extended template
    out.Dword(0);      // helpID
    DWORD exStyle = WS_EX_CONTROLPARENT;
    DWORD style = DS_SETFONT | DS_FIXEDSYS;
    if (look.child) {
        style |= WS_CHILD | DS_CONTROL;
    } else {
        style |= WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        if (look.shownAtOnce) {
            style |= WS_VISIBLE;
        }
        if (look.resizable) {
            style |= WS_THICKFRAME;
        }
        if (look.toolWindow) {
            exStyle |= WS_EX_TOOLWINDOW;
        } else {
            exStyle |= WS_EX_APPWINDOW;
        }
        if (look.topmost) {
            exStyle |= WS_EX_TOPMOST;
        }
    }
    out.Dword(exStyle);
    out.Dword(style);
    out.Word(static_cast<WORD>(table.size()));
    out.Short(0);
    out.Short(0);
    out.Short(look.size.w);
    out.Short(look.size.h);
    out.Word(0);  // no menu
    out.Word(0);  // the dialog class
    out.Text(WideFromUtf8(look.caption));
    out.Word(static_cast<WORD>(look.points));
    out.Word(FW_NORMAL);
    out.Word(0x0100);  // not italic; DEFAULT_CHARSET
    out.Text(look.fontFace);

    bool previousWasRadio = false;
    for (std::size_t index = 0; index < table.size(); ++index) {
        const Control& control = table[index];
        const bool isRadio = control.kind == ControlKind::Radio;
        const bool firstOfGroup = !isRadio || !previousWasRadio;
        previousWasRadio = isRadio;
        const RECT rect = DesignedRect(control, look.size);
        out.AlignToDword();
        out.Dword(0);  // helpID
        out.Dword(ControlExStyle(control));
        out.Dword(ControlStyle(control, firstOfGroup));
        out.Short(rect.left);
        out.Short(rect.top);
        out.Short(rect.right - rect.left);
        out.Short(rect.bottom - rect.top);
        out.Dword(static_cast<DWORD>(kFirstControlId + static_cast<int>(index)));
        out.Text(ControlClass(control.kind));
        // Pictures and icons are set once the control exists; other texts go in as they are.
        out.Text(IsIconPath(control.text) ? std::wstring() : WideFromUtf8(control.text));
        out.Word(0);  // no creation data
    }
    return out.Take();
}

}  // namespace quillon::platform::win32

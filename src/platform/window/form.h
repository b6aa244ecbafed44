#pragma once

// A window laid out from its table of controls, the way the window designs are written down:
// one row per control with its label, kind, text or picture, tip, key, position and size in
// dialog units, and the variable it shows. The table's order is the tab order; every widget's
// objectName is its label, so code and tests find controls by label.

#include <QButtonGroup>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/window/dialog_units.h"

namespace quillon::platform::window {

enum class ControlKind {
    Image,          // a picture scaled to the control's rectangle
    Text,           // a line of text; with a bound variable it shows the variable
    Entry,          // a one-line entry
    PasswordEntry,  // an entry whose characters are hidden
    CheckBox,       // values 1 and 0
    Button,         // a push button with a text
    IconButton,     // a flat push button showing only its icon
    Separator,      // a horizontal line
    Band,           // a filled panel (a header band)
    Group,          // a group box drawn around controls that follow it in the table
    Region,         // an invisible area that reports clicks
    ColourBox,      // a box filled with a colour (see SetBoxColour); clicks go through it
    List,           // a list of rows (a QTreeView without tree decoration)
    Tree,           // a list drawn as a tree, with connecting lines
    MultiLineText,  // read-only text of several lines
    Option,         // the group of the Radio controls that follow it; bound to their value
    Radio,          // one choice of the Option before it: a radio button, or an icon button
    Sheet,          // a stack of pages that only the program turns; takes no room of its own
    Page,           // a page of the Sheet before it
};

// Which edges of the window a control keeps its distance to when the window changes size.
// Left and right together stretch the control; right alone moves it. Likewise top and bottom.
enum Anchor : unsigned {
    kAnchorLeft = 1,
    kAnchorTop = 2,
    kAnchorRight = 4,
    kAnchorBottom = 8,
    kAnchorTopLeft = kAnchorLeft | kAnchorTop,
    kAnchorAll = kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom,
};

// A width of kFullWidth spans the window; 0 for width or height takes the control's natural size.
inline constexpr int kFullWidth = -1;

using BoundVariable = std::variant<std::monostate, std::string*, std::uint8_t*>;

struct Control {
    std::string_view label = {};  // "?LOGON:SERVER"
    ControlKind kind = ControlKind::Text;
    std::string_view text = {};  // caption, or the resource path of a picture or icon
    std::string_view tip = {};   // tool tip
    int key = 0;                 // the key code that presses a button, 0 for none
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    // Entries, texts and multi-line texts: std::string*; check boxes and options: std::uint8_t*.
    BoundVariable bound = {};
    int maxLength = 0;  // entries: characters, 0 = unlimited
    int value = 0;      // radios: the value their option takes
    unsigned anchors = kAnchorTopLeft;
};

// The font of a window's controls: `face` at `points`. A face that is not installed falls back,
// through fontconfig's matching, to the desktop's scalable sans face, never to a bitmap font.
QFont ControlFont(std::string_view face, int points);

// Builds the controls of `window` from `table` and keeps them laid out in dialog units of the
// window's font. Bound variables are copied into the controls by Display; the user's edits are
// copied back into them at once. Pressed buttons and keys, clicked regions and toggled check
// boxes raise the Accepted control event of the window (ControlEvents).
class Form final : public QObject {
    Q_OBJECT
public:
    // `designSize` is the window's client size in dialog units. The bound variables are not read
    // until Display.
    Form(QWidget& window, std::vector<Control> table, QSize designSize);

    // The control with this label; null when there is none (or of another type).
    template <class Widget = QWidget>
    Widget* Find(std::string_view label) const {
        return qobject_cast<Widget*>(FindWidget(label));
    }

    // Gives the window and every control the face at `points` and lays them out again for it.
    void SetFont(std::string_view face, int points);
    // Copies every bound variable into its control.
    void Display();
    // Places every control for the window's current size, by its anchors.
    void Layout();
    // The designed client size in pixels of the current font.
    QSize DesignedPixels() const;
    const DialogUnits& Units() const { return units_; }

    // Fills a ColourBox with a 0x00BBGGRR colour; -1 leaves it without fill.
    void SetBoxColour(std::string_view label, std::int32_t bgr);

    // Gives the controls the face at `points` without laying them out again: the layout stays
    // in the dialog units of the window's font.
    void ApplyFace(std::string_view face, int points);
    // Places a control at a rectangle in dialog units of the present window.
    void Place(std::string_view label, QRect units);
    // The control's present rectangle in dialog units.
    QRect PlacedRect(std::string_view label) const;
    // Later changes of the window's size move and stretch the controls from where they are now.
    void TakePresentAsReference();
    // The window's present client size in dialog units.
    QSize PresentSize() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Built {
        Control spec;
        QPointer<QWidget> widget;
        QRect reference;  // dialog units, in a window of referenceSize_
    };

    QWidget* FindWidget(std::string_view label) const;
    QWidget* Make(const Control& control);
    void Accept(QWidget* control);

    QWidget& window_;
    std::vector<Built> controls_;
    QSize designSize_;
    QSize referenceSize_;
    DialogUnits units_;
    QButtonGroup* currentOption_ = nullptr;  // the group of the radios being built
};

}  // namespace quillon::platform::window

#pragma once

// A window laid out from its table of controls (platform/core/control_table.h) with Qt widgets.
// Every widget's objectName is its label, so code and tests find controls by label.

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

#include "platform/core/control_table.h"
#include "platform/window/dialog_units.h"

namespace quillon::platform::window {

using quillon::Anchor;
using quillon::BoundVariable;
using quillon::Control;
using quillon::ControlKind;
using quillon::kAnchorAll;
using quillon::kAnchorBottom;
using quillon::kAnchorLeft;
using quillon::kAnchorRight;
using quillon::kAnchorTop;
using quillon::kAnchorTopLeft;
using quillon::kFullWidth;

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

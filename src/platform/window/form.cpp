/*
 * Turns a table of control specs into child widgets of one window and keeps them placed in dialog
 * units of the window's font. The constructor builds each widget with Make, names it by its label,
 * chains tab order through the focusable ones and records its reference rectangle; a filter on the
 * window then calls Layout on every resize. Layout converts each reference rectangle to pixels and
 * shifts or stretches it by how far the window has grown past the reference size, according to its
 * anchors. Display pushes bound variables into the widgets, while lambdas made in Make write the
 * user's edits straight back and raise Accepted through Accept. An Option must come before its
 * Radio controls in the table, since a radio joins whichever group currentOption_ last pointed at.
 */
#include "platform/window/form.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QTreeView>
#include <functional>

#include "platform/window/choosers.h"
#include "platform/window/control_events.h"
#include "platform/window/key_codes.h"
#include "platform/window/option_keys.h"

namespace quillon::platform::window {
namespace {

// Built from pointer and length, so a string_view that is not null-terminated converts correctly;
// the bytes are read as UTF-8.
QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A Region: invisible, and a left click on it is the control's Accepted event.
class ClickRegion final : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> onClick;

protected:
    // Fires on release, and only while the pointer is still inside the region, so dragging off
    // before releasing cancels the click; with no onClick set a click does nothing.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
            onClick) {
            onClick();
        }
    }
};

// A list whose type-ahead belongs to the program (the list locator): Qt's own search of the row
// texts would select a second row for every typed character.
class ListView final : public QTreeView {
public:
    using QTreeView::QTreeView;
    // Left empty so typing in the list never moves the selection through Qt's row search.
    void keyboardSearch(const QString&) override {}
};

}  // namespace

QFont ControlFont(std::string_view face, int points) {
    // Surrounding spaces are trimmed before the face is looked up; the installed families are
    // compared without regard to case.
    QString family = ToQString(face).trimmed();
    // fontconfig answers any family name with its best match, which for an unknown Windows face
    // can be a bitmap font; a face that is not installed takes the desktop's sans face instead.
    if (family.isEmpty() || !QFontDatabase::families().contains(family, Qt::CaseInsensitive)) {
        family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }
    QFont font(family);
    // A zero or negative size falls back to 8 points.
    font.setPointSize(points > 0 ? points : 8);
    font.setStyleHint(QFont::SansSerif, QFont::PreferOutline);
    return font;
}

Form::Form(QWidget& window, std::vector<Control> table, QSize designSize)
    : QObject(&window),
      window_(window),
      designSize_(designSize),
      referenceSize_(designSize),
      units_(window.font()) {
    controls_.reserve(table.size());
    QWidget* previous = nullptr;
    for (const Control& spec : table) {
        QWidget* widget = Make(spec);
        widget->setObjectName(ToQString(spec.label));
        if (!spec.tip.empty()) {
            widget->setToolTip(ToQString(spec.tip));
        }
        // Only widgets that can take focus join the tab chain, in table order: labels, frames,
        // regions and the transparent Option, Sheet and Page widgets are passed over.
        if (widget->focusPolicy() != Qt::NoFocus) {
            if (previous != nullptr) {
                QWidget::setTabOrder(previous, widget);
            }
            previous = widget;
        }
        // kFullWidth spans the whole designed client width: with designSize 200x100 the rectangle
        // is 200 units wide, starting at spec.x.
        const int width = spec.w == kFullWidth ? designSize.width() : spec.w;
        controls_.push_back({spec, widget, QRect(spec.x, spec.y, width, spec.h)});
    }
    // Installed only after every widget exists, so no resize lays out a half-built form.
    window_.installEventFilter(this);
    // The window is usually not yet visible here, so Layout measures against the reference size
    // and no control grows or moves.
    Layout();
}

QWidget* Form::Make(const Control& spec) {
    const QString text = ToQString(spec.text);
    switch (spec.kind) {
        case ControlKind::Image: {
            auto* label = new QLabel(&window_);
            label->setPixmap(QPixmap(text));
            // The picture is stretched to the control's rectangle rather than shown at its own
            // size.
            label->setScaledContents(true);
            return label;
        }
        case ControlKind::Text:
            return new QLabel(text, &window_);
        case ControlKind::Entry:
        case ControlKind::PasswordEntry: {
            auto* entry = new QLineEdit(&window_);
            if (spec.maxLength > 0) {
                entry->setMaxLength(spec.maxLength);
            }
            if (spec.kind == ControlKind::PasswordEntry) {
                entry->setEchoMode(QLineEdit::Password);
            }
            if (auto* const* variable = std::get_if<std::string*>(&spec.bound)) {
                std::string* target = *variable;
                // textEdited fires only for the user's typing, not for setText, so Display's
                // writes do not come back into the variable; the lambda writes the bound string on
                // every keystroke.
                connect(entry, &QLineEdit::textEdited, this,
                        [target](const QString& now) { *target = now.toStdString(); });
            }
            return entry;
        }
        case ControlKind::CheckBox: {
            auto* box = new QCheckBox(text, &window_);
            auto* const* variable = std::get_if<std::uint8_t*>(&spec.bound);
            // A check box with no bound byte still raises Accepted when clicked.
            std::uint8_t* target = variable != nullptr ? *variable : nullptr;
            // clicked fires only on a user toggle or a shortcut, not on Display's setChecked, so
            // Display raises no Accepted event.
            connect(box, &QCheckBox::clicked, this, [this, box, target](bool checked) {
                if (target != nullptr) {
                    *target = checked ? 1 : 0;
                }
                Accept(box);
            });
            return box;
        }
        case ControlKind::Button:
        case ControlKind::IconButton: {
            auto* button = new QPushButton(&window_);
            if (spec.kind == ControlKind::IconButton) {
                button->setIcon(QIcon(text));
                button->setFlat(true);
            } else {
                button->setText(text);
            }
            // Keeps a focused button from becoming the default that Return presses.
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this, [this, button] { Accept(button); });
            // The shortcut clicks the button, so a key press takes the same path to Accepted as a
            // mouse click; keys KeySequenceOf cannot map get no shortcut.
            if (const auto sequence = KeySequenceOf(spec.key)) {
                auto* shortcut = new QShortcut(*sequence, &window_);
                connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
            }
            return button;
        }
        case ControlKind::Separator: {
            auto* line = new QFrame(&window_);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            return line;
        }
        case ControlKind::Band: {
            auto* band = new QFrame(&window_);
            band->setAutoFillBackground(true);
            band->setBackgroundRole(QPalette::Base);
            band->setFrameShape(QFrame::NoFrame);
            return band;
        }
        case ControlKind::Group:
            return new QGroupBox(text, &window_);
        case ControlKind::Region: {
            auto* region = new ClickRegion(&window_);
            region->onClick = [this, region] { Accept(region); };
            return region;
        }
        case ControlKind::ColourBox: {
            auto* box = new QFrame(&window_);
            box->setFrameShape(QFrame::Box);
            // Clicks pass through the colour box to whatever lies beneath it.
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
            return box;
        }
        case ControlKind::List:
        case ControlKind::Tree: {
            auto* list = new ListView(&window_);
            const bool tree = spec.kind == ControlKind::Tree;
            list->setRootIsDecorated(tree);
            list->setItemsExpandable(tree);
            list->setUniformRowHeights(true);
            list->setAllColumnsShowFocus(true);
            // ApplyListFormat shows the header again when any column of the format has a heading.
            list->header()->hide();
            return list;
        }
        case ControlKind::MultiLineText: {
            auto* text = new QPlainTextEdit(&window_);
            text->setReadOnly(true);
            text->setLineWrapMode(QPlainTextEdit::NoWrap);
            return text;
        }
        case ControlKind::Option: {
            // The option is the radios' group: it takes no room and no focus of its own.
            auto* option = new QWidget(&window_);
            option->setAttribute(Qt::WA_TransparentForMouseEvents);
            // currentOption_ keeps pointing at this group, so every Radio after it in the table
            // joins it until the next Option; the group is a child of the option widget, which is
            // how Display finds it with findChild.
            currentOption_ = new QButtonGroup(option);
            auto* const* variable = std::get_if<std::uint8_t*>(&spec.bound);
            std::uint8_t* target = variable != nullptr ? *variable : nullptr;
            // The id is the spec.value the radio was added with: clicking a radio of value 2
            // stores 2 in the bound byte and raises Accepted for the option, not the radio.
            connect(currentOption_, &QButtonGroup::idClicked, this, [this, option, target](int id) {
                if (target != nullptr) {
                    *target = static_cast<std::uint8_t>(id);
                }
                Accept(option);
            });
            return option;
        }
        case ControlKind::Radio: {
            // Radios of a toolbar look like flat buttons, pressed while chosen: an indicator
            // would not leave room for the text in the designed width.
            auto* radio = new QToolButton(&window_);
            radio->setAutoRaise(true);
            // Text starting with ':' is taken as a Qt resource path and shown as an icon; such
            // icon radios take no keyboard focus.
            if (text.startsWith(QLatin1Char(':'))) {
                radio->setIcon(QIcon(text));
                radio->setFocusPolicy(Qt::NoFocus);
            } else {
                radio->setText(text);
                radio->setToolButtonStyle(Qt::ToolButtonTextOnly);
                radio->setFocusPolicy(Qt::TabFocus);
            }
            radio->setCheckable(true);
            // A radio before any Option belongs to no group and toggles on its own.
            if (currentOption_ != nullptr) {
                currentOption_->addButton(radio, spec.value);
                OptionKeys::Attach(currentOption_, radio);
            }
            if (const auto sequence = KeySequenceOf(spec.key)) {
                auto* shortcut = new QShortcut(*sequence, &window_);
                connect(shortcut, &QShortcut::activated, radio, &QAbstractButton::click);
            }
            return radio;
        }
        case ControlKind::Sheet:
        case ControlKind::Page: {
            auto* placeholder = new QWidget(&window_);
            // Sheets and pages take no room in the form and let clicks through.
            placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
            return placeholder;
        }
    }
    // Reached only for a kind value outside the enumerators: an empty widget still fills the
    // control's place.
    return new QWidget(&window_);
}

// Linear search in table order, so with duplicate labels the first wins; a widget Qt has already
// destroyed comes back as null through the QPointer.
QWidget* Form::FindWidget(std::string_view label) const {
    for (const Built& built : controls_) {
        if (built.spec.label == label) {
            return built.widget.data();
        }
    }
    return nullptr;
}

void Form::Accept(QWidget* control) {
    ControlEvents::For(&window_)->Raise(control, ControlEvent::Accepted);
}

// Unlike ApplyFace, the window's font changes too and the dialog units are measured again from the
// new font, so the same unit rectangles cover more pixels with a larger font.
void Form::SetFont(std::string_view face, int points) {
    const QFont font = ControlFont(face, points);
    window_.setFont(font);
    for (const Built& built : controls_) {
        if (!built.widget.isNull()) {
            built.widget->setFont(font);
        }
    }
    units_ = DialogUnits(font);
    Layout();
}

// Widgets already destroyed are skipped.
void Form::Display() {
    for (const Built& built : controls_) {
        QWidget* widget = built.widget.data();
        if (widget == nullptr) {
            continue;
        }
        if (auto* const* text = std::get_if<std::string*>(&built.spec.bound)) {
            const QString value = QString::fromStdString(**text);
            if (auto* entry = qobject_cast<QLineEdit*>(widget)) {
                // Comparing first keeps an unchanged entry from resetting its cursor and undo
                // history.
                if (entry->text() != value) {
                    entry->setText(value);
                }
            } else if (auto* label = qobject_cast<QLabel*>(widget)) {
                label->setText(value);
            } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
                if (text->toPlainText() != value) {
                    text->setPlainText(value);
                }
            }
        } else if (auto* const* flag = std::get_if<std::uint8_t*>(&built.spec.bound)) {
            if (auto* box = qobject_cast<QCheckBox*>(widget)) {
                // Only the value 1 checks the box; any other value clears it.
                box->setChecked(**flag == 1);
            } else if (auto* group = widget->findChild<QButtonGroup*>()) {
                if (QAbstractButton* chosen = group->button(**flag)) {
                    chosen->setChecked(true);
                }
            }
        }
    }
}

QSize Form::DesignedPixels() const {
    return units_.ToPixels(designSize_);
}

// Worked example: reference 400x300 pixels, window now 500x320, so growX 100 and growY 20. A
// control anchored left and right widens by 100; one anchored only right moves 100 to the right;
// one anchored top and bottom grows 20 taller.
void Form::Layout() {
    const QSize reference = units_.ToPixels(referenceSize_);
    // A hidden window has no meaningful size yet, so growth is zero until it is shown.
    const QSize now = window_.isVisible() ? window_.size() : reference;
    const int growX = now.width() - reference.width();
    const int growY = now.height() - reference.height();
    for (const Built& built : controls_) {
        QWidget* widget = built.widget.data();
        if (widget == nullptr) {
            continue;
        }
        QRect rect = units_.ToPixels(built.reference);
        const QSize natural = widget->sizeHint();
        // A zero width or height in the table means the widget's natural size.
        if (built.reference.width() == 0) {
            rect.setWidth(natural.width());
        }
        if (built.reference.height() == 0) {
            rect.setHeight(natural.height());
        }
        const unsigned anchors = built.spec.anchors;
        if ((anchors & kAnchorRight) != 0) {
            if ((anchors & kAnchorLeft) != 0) {
                // Clamped at 0 when the window is smaller than its reference size.
                rect.setWidth(std::max(0, rect.width() + growX));
            } else {
                rect.moveLeft(rect.left() + growX);
            }
        }
        if ((anchors & kAnchorBottom) != 0) {
            if ((anchors & kAnchorTop) != 0) {
                rect.setHeight(std::max(0, rect.height() + growY));
            } else {
                rect.moveTop(rect.top() + growY);
            }
        }
        widget->setGeometry(rect);
    }
}

void Form::SetBoxColour(std::string_view label, std::int32_t bgr) {
    auto* box = Find<QFrame>(label);
    if (box == nullptr) {
        return;
    }
    // kNoColour fills nothing and resets the palette to the window's own background.
    box->setAutoFillBackground(bgr != kNoColour);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, bgr != kNoColour
                                           ? ColourFromNumber(bgr)
                                           : window_.palette().color(QPalette::Window));
    box->setPalette(palette);
    box->setProperty("fillColour", bgr);
    box->update();
}

void Form::ApplyFace(std::string_view face, int points) {
    const QFont font = ControlFont(face, points);
    for (const Built& built : controls_) {
        if (!built.widget.isNull()) {
            built.widget->setFont(font);
        }
    }
}

// A label with no control is ignored. The new place is not stored as the reference, so the next
// Layout, on any resize, puts the control back unless TakePresentAsReference is called first.
void Form::Place(std::string_view label, QRect units) {
    if (QWidget* widget = FindWidget(label)) {
        widget->setGeometry(units_.ToPixels(units));
    }
}

// An unknown label gives an empty rectangle; the pixel geometry is turned back into units axis by
// axis.
QRect Form::PlacedRect(std::string_view label) const {
    const QWidget* widget = FindWidget(label);
    if (widget == nullptr) {
        return {};
    }
    const QRect pixels = widget->geometry();
    return QRect(units_.FromPixelsX(pixels.x()), units_.FromPixelsY(pixels.y()),
                 units_.FromPixelsX(pixels.width()), units_.FromPixelsY(pixels.height()));
}

QSize Form::PresentSize() const {
    return QSize(units_.FromPixelsX(window_.width()), units_.FromPixelsY(window_.height()));
}

// After Place calls, makes the present positions the ones later resizes start from; a destroyed
// widget keeps its old reference.
void Form::TakePresentAsReference() {
    for (Built& built : controls_) {
        if (!built.widget.isNull()) {
            built.reference = PlacedRect(built.spec.label);
        }
    }
    // With the present size as reference, growth is zero until the window changes size again.
    referenceSize_ = PresentSize();
}

// Lays out again after each resize of the window, then passes the event on unchanged so the window
// still receives it.
bool Form::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Resize) {
        Layout();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quillon::platform::window

/*
 * Shows the saved connections list over a SavedConnectionsWindowLogic and returns the record the
 * user selects. The list view shows logic_.rows through a one-column queue model. The logic's
 * highlighted position and the view's selection are kept in step both ways: React copies a new
 * selection into the logic, and Display puts the logic's position back into the view. Keys typed
 * in the list go to the logic's server-letter search, and a double click raises the same event as
 * "Select".
 */
#include "dialogs/saved_connections_dialog.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTreeView>

#include "dialogs/dialog_tables.h"
#include "platform/window/list_format_view.h"

namespace quillon::dialogs {

using platform::window::Control;
using platform::window::ControlEvent;
using platform::window::ControlEvents;

SavedConnectionsDialog::SavedConnectionsDialog(SavedConnectionsWindowLogic& logic,
                                               settings::DBConnectionsFile& connections,
                                               DialogServices& services, std::string_view fontFace,
                                               QWidget* parent)
    : DialogFrame(parent, SavedConnectionsDesign(), services, SavedConnectionsControls(), fontFace),
      connections_(connections),
      logic_(logic) {
    // The table must contain "?LIST"; the pointer is used from here on without a check.
    list_ = Control<QTreeView>("?LIST");
    model_ = new platform::window::QueueListModel<ConnectionRow>(
        logic_.rows, {platform::window::FieldColumn(&ConnectionRow::CONNDESC)}, this);
    list_->setModel(model_);
    platform::window::ApplyListFormat(list_, kSavedConnectionsListFormat);
    platform::window::SetRowHeight(list_, kSavedConnectionsLineHeight);
    // Selection changes reach React as NewSelection events from list_.
    ControlEvents::For(this)->WatchSelection(list_);
    list_->installEventFilter(this);
    // A double click counts only while the buttons are enabled. It raises Accepted from "?SELECT",
    // so it goes through React's "?SELECT" branch like a button press.
    connect(list_, &QTreeView::doubleClicked, this, [this] {
        if (logic_.ButtonsEnabled()) {
            ControlEvents::For(this)->Raise(Control("?SELECT"), ControlEvent::Accepted);
        }
    });
}

std::optional<settings::ConnectionRecord> SavedConnectionsDialog::Pick() {
    logic_.Open();
    Display();
    list_->setFocus();
    if (Run() != QDialog::Accepted) {
        return std::nullopt;
    }
    // accept is called only after Select has fetched the record into the file's buffer, so
    // Accepted means buffer holds the picked record.
    return connections_.buffer;
}

void SavedConnectionsDialog::Display() {
    auto* events = ControlEvents::For(this);
    // Position 0 clears the view. Otherwise the view is changed only when its selected row differs
    // from the logic's.
    if (logic_.highlighted == 0) {
        list_->setCurrentIndex({});
        list_->clearSelection();
    } else if (ControlEvents::SelectedPosition(list_) != logic_.highlighted) {
        events->SelectRow(list_, logic_.highlighted);
    }
    auto* select = Control<QPushButton>("?SELECT");
    // "Select" also needs at least one row; "Delete connection" follows only the enabled flag. The
    // default button follows "Select"'s enabled state, so Enter does not go to a disabled button.
    select->setEnabled(logic_.ButtonsEnabled() && !logic_.rows.IsEmpty());
    select->setDefault(select->isEnabled());
    Control("?BUTTONDELETE")->setEnabled(logic_.ButtonsEnabled());
}

void SavedConnectionsDialog::React(QWidget* control, ControlEvent event) {
    const QString label = control->objectName();
    // The selection case is checked first, before the label comparisons.
    if (event == ControlEvent::NewSelection && control == list_) {
        logic_.highlighted = ControlEvents::SelectedPosition(list_);
    } else if (label == QLatin1String("?SELECT")) {
        if (logic_.Select()) {
            accept();
            return;
        }
    } else if (label == QLatin1String("?BUTTONDELETE")) {
        logic_.Delete();
    }
    // AfterEvent runs after every event that keeps the window open, including a failed Select.
    logic_.AfterEvent();
    Display();
}

bool SavedConnectionsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        // Type-ahead goes by the server's first letter, not by Qt's search of the row text.
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // Keys with Ctrl or Alt and keys with no printable text, such as arrows or Enter, go to
        // the normal handling. Only the first code point is used, and returning true keeps Qt's
        // own search from moving the selection.
        if (plain && !text.isEmpty() && text.at(0).isPrint()) {
            logic_.TypeCharacter(text.toUcs4().value(0));
            logic_.AfterEvent();
            Display();
            return true;
        }
    }
    return DialogFrame::eventFilter(watched, event);
}

std::optional<settings::ConnectionRecord> SavedConnectionsWindow(
    settings::DBConnectionsFile& connections, DialogServices& services, std::string_view fontFace,
    QWidget* parent) {
    // The logic and dialog live only for this call. The picked record is copied out of the buffer
    // before the logic's destructor closes the file.
    SavedConnectionsWindowLogic logic(connections);
    SavedConnectionsDialog dialog(logic, connections, services, fontFace, parent);
    return dialog.Pick();
}

}  // namespace quillon::dialogs

/*
 * Shows the connect window over a LogonWindowLogic. The constructor builds the controls from the
 * logon table. RunLogon opens the logic, sets the first focus and runs the window, and React hands
 * each button to the logic and then redraws. The dialog is also the logic's LogonView, which lets
 * the logic write status text and switch the wait cursor while OK runs. LogonWindow wires "..." to
 * the saved connections window through the pick callback.
 */
#include "dialogs/logon_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/dialog_tables.h"
#include "dialogs/saved_connections_dialog.h"

namespace quillon::dialogs {

using platform::window::Control;

LogonDialog::LogonDialog(db::LogonWindowLogic& logic, DialogServices& services,
                         std::string_view fontFace, PickSavedConnection pickSavedConnection,
                         QWidget* parent)
    : DialogFrame(parent, LogonDesign(), services, LogonControls(logic), fontFace),
      logic_(logic),
      pickSavedConnection_(std::move(pickSavedConnection)) {
    setWindowIcon(QIcon(QStringLiteral(":/icons/quillon.svg")));
    // As the default button, OK is the one Enter presses.
    if (auto* ok = Control<QPushButton>("?BUTTONOK")) {
        ok->setDefault(true);
    }
    // The status text is drawn on the status strip.
    if (auto* status = Control<QLabel>("?LOC:STATUSINFO")) {
        // Raising the label and making it see-through shows its text over the strip instead of
        // covering the strip with its own background.
        status->raise();
        status->setAttribute(Qt::WA_TranslucentBackground);
    }
}

int LogonDialog::RunLogon() {
    // Open comes before Display, so the controls and the credential enabling show the logic's
    // opening values.
    logic_.Open();
    Display();
    // With no control under that label, focus stays where Qt put it; in an entry, the whole text
    // is selected so typing replaces it.
    if (auto* first = Control(logic_.InitialFocus())) {
        first->setFocus();
        if (auto* entry = qobject_cast<QLineEdit*>(first)) {
            entry->selectAll();
        }
    }
    // Cancel, closing the window and any other result give 0.
    return Run() == QDialog::Accepted ? 1 : 0;
}

void LogonDialog::Display() {
    form().Display();
    // The credential controls are enabled again from the logic on every redraw, so a change from a
    // pick or from OK shows at once.
    for (const std::string_view label : db::kCredentialControls) {
        if (auto* control = Control(label)) {
            control->setEnabled(logic_.CredentialsEnabled());
        }
    }
}

void LogonDialog::React(QWidget* control, platform::window::ControlEvent) {
    const QString label = control->objectName();
    if (label == QLatin1String("?BUTTONOK")) {
        // When Ok fails, the window stays open and the code falls through to Display, so whatever
        // the logic changed is shown.
        if (logic_.Ok(*this)) {
            accept();
            return;
        }
    } else if (label == QLatin1String("?BUTTONCANCEL")) {
        reject();
        return;
    } else if (label == QLatin1String("?BUTTONCONNECTIONS")) {
        // With no callback, or when the pick gives nothing, the logic is left alone and only the
        // redraw happens.
        if (pickSavedConnection_) {
            if (const auto picked = pickSavedConnection_(this)) {
                logic_.Pick(*picked);
            }
        }
    }
    Display();
}

void LogonDialog::ShowStatus(std::string_view text) {
    if (auto* status = Control<QLabel>("?LOC:STATUSINFO")) {
        // A string_view carries no terminator, so its length is passed explicitly.
        status->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        status->repaint();  // the test connection blocks the event loop
    }
}

void LogonDialog::SetWaitCursor(bool on) {
    if (on) {
        // emplace destroys any WaitCursor already held before making a new one, so repeated "on"
        // calls hold only one.
        waitCursor_.emplace();
    } else {
        waitCursor_.reset();
    }
}

int LogonWindow(db::LogonWindowLogic& logic, settings::DBConnectionsFile& connections,
                DialogServices& services, std::string_view fontFace, QWidget* parent) {
    // The view's text is copied so the lambda owns its face; connections and services are taken by
    // reference and outlive the local dialog.
    const std::string face(fontFace);
    LogonDialog dialog(
        logic, services, fontFace,
        [&connections, &services, face](QWidget* owner) {
            return SavedConnectionsWindow(connections, services, face, owner);
        },
        parent);
    return dialog.RunLogon();
}

}  // namespace quillon::dialogs

#include "dialogs/logon_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/saved_connections_dialog.h"

namespace quillon::dialogs {

using platform::window::Control;
using platform::window::ControlKind;
using platform::window::kFullWidth;

namespace {

std::vector<Control> LogonControls(db::LogonWindowLogic& logic) {
    using K = ControlKind;
    // clang-format off
    return {
        {.label = "?IMAGEBACK", .kind = K::Image, .text = ":/pictures/connect_back.svg", .x = 0, .y = 0, .w = kFullWidth, .h = 60},
        {.label = "?IMAGEKEYS", .kind = K::Image, .text = ":/pictures/connect_keys.svg", .x = 190, .y = 0, .w = 60, .h = 60},
        {.label = "?IMAGESTATUS", .kind = K::Image, .text = ":/pictures/connect_status.svg", .x = 0, .y = 60, .w = kFullWidth, .h = 12},
        {.label = "?LOC:STATUSINFO", .kind = K::Text, .x = 122, .y = 62, .w = 120, .h = 9, .bound = &logic.statusInfo},
        {.label = "?STRING1", .kind = K::Text, .text = "User name", .x = 2, .y = 105},
        {.label = "?STRING2", .kind = K::Text, .text = "Password", .x = 2, .y = 119},
        {.label = "?LOGON:SERVER", .kind = K::Entry, .x = 48, .y = 76, .w = 197, .h = 12, .bound = &logic.logon.SERVER, .maxLength = 255},
        {.label = "?LOGON:DATABASE", .kind = K::Entry, .x = 48, .y = 90, .w = 197, .h = 12, .bound = &logic.logon.DATABASE, .maxLength = 255},
        {.label = "?LOGON:USERNAME", .kind = K::Entry, .x = 48, .y = 104, .w = 197, .h = 12, .bound = &logic.logon.USERNAME, .maxLength = 255},
        {.label = "?LOGON:PASSWORD", .kind = K::PasswordEntry, .x = 48, .y = 118, .w = 197, .h = 12, .bound = &logic.password, .maxLength = 255},
        {.label = "?LOGON:USETRUSTEDCONNECTION", .kind = K::CheckBox, .text = "use trusted connection", .x = 48, .y = 132, .bound = &logic.logon.USETRUSTEDCONNECTION},
        {.label = "?LOGON:SAVECONNECTION", .kind = K::CheckBox, .text = "save connection", .x = 177, .y = 132, .bound = &logic.logon.SAVECONNECTION},
        {.label = "?PANEL1", .kind = K::Separator, .x = 0, .y = 144, .w = kFullWidth, .h = 1},
        {.label = "?STRING3", .kind = K::Text, .text = "Server", .x = 2, .y = 77},
        {.label = "?STRING3:2", .kind = K::Text, .text = "Database", .x = 2, .y = 91},
        {.label = "?BUTTONOK", .kind = K::Button, .text = "OK", .x = 152, .y = 150, .w = 45, .h = 14},
        {.label = "?BUTTONCANCEL", .kind = K::Button, .text = "Cancel", .x = 200, .y = 150, .w = 45, .h = 14},
        {.label = "?BUTTONCONNECTIONS", .kind = K::Button, .text = "...", .tip = "Saved connections", .x = 34, .y = 76, .w = 12, .h = 12},
    };
    // clang-format on
}

}  // namespace

LogonDialog::LogonDialog(db::LogonWindowLogic& logic, DialogServices& services,
                         std::string_view fontFace, PickSavedConnection pickSavedConnection,
                         QWidget* parent)
    : DialogFrame(parent,
                  {.caption = db::kLogonWindowCaption,
                   .size = {250, 167},
                   .iniSection = settings::kSectionLogonWindow,
                   .toolLook = false,
                   .savesEveryMove = true},
                  services, LogonControls(logic), fontFace),
      logic_(logic),
      pickSavedConnection_(std::move(pickSavedConnection)) {
    setWindowIcon(QIcon(QStringLiteral(":/icons/quillon.svg")));
    if (auto* ok = Control<QPushButton>("?BUTTONOK")) {
        ok->setDefault(true);
    }
    // The status text is drawn on the status strip.
    if (auto* status = Control<QLabel>("?LOC:STATUSINFO")) {
        status->raise();
        status->setAttribute(Qt::WA_TranslucentBackground);
    }
}

int LogonDialog::RunLogon() {
    logic_.Open();
    Display();
    if (auto* first = Control(logic_.InitialFocus())) {
        first->setFocus();
        if (auto* entry = qobject_cast<QLineEdit*>(first)) {
            entry->selectAll();
        }
    }
    return Run() == QDialog::Accepted ? 1 : 0;
}

void LogonDialog::Display() {
    form().Display();
    for (const std::string_view label : db::kCredentialControls) {
        if (auto* control = Control(label)) {
            control->setEnabled(logic_.CredentialsEnabled());
        }
    }
}

void LogonDialog::React(QWidget* control, platform::window::ControlEvent) {
    const QString label = control->objectName();
    if (label == QLatin1String("?BUTTONOK")) {
        if (logic_.Ok(*this)) {
            accept();
            return;
        }
    } else if (label == QLatin1String("?BUTTONCANCEL")) {
        reject();
        return;
    } else if (label == QLatin1String("?BUTTONCONNECTIONS")) {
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
        status->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        status->repaint();  // the test connection blocks the event loop
    }
}

void LogonDialog::SetWaitCursor(bool on) {
    if (on) {
        waitCursor_.emplace();
    } else {
        waitCursor_.reset();
    }
}

int LogonWindow(db::LogonWindowLogic& logic, settings::DBConnectionsFile& connections,
                DialogServices& services, std::string_view fontFace, QWidget* parent) {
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

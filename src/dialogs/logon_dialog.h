#pragma once

#include <functional>
#include <optional>

#include "db/logon_window.h"
#include "dialogs/dialog_frame.h"
#include "platform/window/wait_cursor.h"

namespace quillon::dialogs {

// The connect window: shows LogonWindowLogic and forwards its controls' events to it. "..."
// asks `pickSavedConnection` for a saved connection (the saved connections window).
class LogonDialog final : public DialogFrame, private db::LogonView {
    Q_OBJECT
public:
    using PickSavedConnection = std::function<std::optional<settings::ConnectionRecord>(QWidget*)>;

    LogonDialog(db::LogonWindowLogic& logic, DialogServices& services, std::string_view fontFace,
                PickSavedConnection pickSavedConnection, QWidget* parent = nullptr);

    // Opens the window: 1 when OK proved the connection, 0 when it was left otherwise.
    int RunLogon();

private:
    void React(QWidget* control, platform::window::ControlEvent event) override;
    void Display();
    void ShowStatus(std::string_view text) override;
    void SetWaitCursor(bool on) override;

    db::LogonWindowLogic& logic_;
    PickSavedConnection pickSavedConnection_;
    std::optional<platform::window::WaitCursor> waitCursor_;
};

// The connect window: 1 when OK proved the connection (the logic's connection string then holds
// it), 0 when it was left otherwise. "..." opens the saved connections window on `connections`.
int LogonWindow(db::LogonWindowLogic& logic, settings::DBConnectionsFile& connections,
                DialogServices& services, std::string_view fontFace, QWidget* parent = nullptr);

}  // namespace quillon::dialogs

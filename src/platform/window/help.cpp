#include "platform/window/help.h"

#include <system_error>

#include "platform/window/qt_message_box.h"

namespace quillon::platform::window {

void HelpFile::ShowContents(QWidget* owner) {
    QtMessageBox messages(owner, QMessageBox::Information);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path_, error)) {
        messages.Show(kHelpCaption, "The help file " + path_.string() + " was not found.");
        return;
    }
    messages.Show(kHelpCaption, "The help viewer is not part of this build yet.");
}

}  // namespace quillon::platform::window

/*
 * Opens the help viewer on demand and finds the help file on disk. ShowContents opens the file and
 * makes one viewer the first time, then reuses it; a file that fails to open is reported in a
 * message box and no viewer is kept, so the next call tries again.
 */
#include "platform/window/help.h"

#include <system_error>

#include "platform/window/help_viewer.h"
#include "platform/window/qt_message_box.h"
#include "platform/window/qt_window_layer.h"

namespace quillon::platform::window {

HelpFile::HelpFile(std::filesystem::path path) : path_(std::move(path)) {}

HelpFile::~HelpFile() = default;

void HelpFile::ShowContents(WindowHandle owner) {
    if (!viewer_) {
        auto file = ChmFile::Open(path_);
        if (!file) {
            QtMessageBox messages(WidgetOf(owner), QMessageBox::Information);
            std::error_code error;
            messages.Show(kHelpCaption,
                          std::filesystem::is_regular_file(path_, error)
                              ? "The help file " + path_.string() + " cannot be read."
                              : "The help file " + path_.string() + " was not found.");
            return;
        }
        viewer_ = std::make_unique<HelpViewer>(
            std::move(*file),
            QString::fromUtf8(kHelpContentsPage.data(), kHelpContentsPage.size()));
    }
    viewer_->ShowContents();
}

std::filesystem::path FindHelpFile(const std::filesystem::path& programFolder) {
    const std::filesystem::path beside = programFolder / kHelpFileName;
    const std::filesystem::path installed =
        programFolder.parent_path() / "share" / "quillon" / kHelpFileName;
    std::error_code error;
    // The installed copy is taken only when nothing is beside the program and it exists; otherwise
    // the path beside the program is returned even when missing, so a later message names that
    // path.
    if (!std::filesystem::exists(beside, error) && std::filesystem::exists(installed, error)) {
        return installed;
    }
    return beside;
}

}  // namespace quillon::platform::window

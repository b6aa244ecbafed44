// The main window's layout kept in the settings from one run to the next.

#include <QTreeView>
#include <cstdlib>
#include <string>

#include "browser/main_window.h"
#include "platform/window/list_format_view.h"
#include "settings/settings_records.h"

namespace quillon::browser {

// Keeps the main window's layout in the settings under keyPath_ from one run to the next: saving
// writes the fields list's column format, the split bar's top, the saved height and the window
// rectangle, and restoring reads back the rectangle and the split, then applies the size rules.
// The split is stored in the form's units and is rebuilt against the present client height.
void MainWindow::SaveMainWindowSettings() {
    auto& settings = services_.settings;
    settings.WriteValue(
        settings::kValueLtcCurrent, keyPath_,
        platform::window::ListFormatText(form_->Find<QTreeView>("?LIST_TABLE_COLUMNS")));
    settings.WriteValue(settings::kValueSplitYPos, keyPath_,
                        std::to_string(form_->PlacedRect("?REGIONSPLIT").y()));
    settings.WriteValue(settings::kValueSavedHeight, keyPath_, std::to_string(savedHeight_));
    const QRect rect = geometry();
    SaveMainWindowRect(settings, keyPath_, {rect.x(), rect.y(), rect.width(), rect.height()});
}

void MainWindow::RestoreMainWindowSettings() {
    auto& settings = services_.settings;
    if (const auto window = ReadMainWindowRect(settings, keyPath_)) {
        setGeometry(window->x, window->y, window->w, window->h);
    }
    const int split = std::atoi(settings.ReadValue(settings::kValueSplitYPos, keyPath_).c_str());
    // A zero, which atoi also gives for a missing or non-numeric value, leaves the designed split
    // in place.
    if (split != 0) {
        ApplySplit(RestoreSplit(PresentSplit(), split, ClientHeight()));
    }
    ApplySizeRules();
}

}  // namespace quillon::browser

#pragma once

#include <cstdint>
#include <string>

#include "platform/core/queue.h"
#include "settings/data_files.h"

namespace quillon::dialogs {

inline constexpr std::string_view kSavedConnectionsCaption = "Connections";

// One row of the list: the text shown and copies of the record's fields.
struct ConnectionRow {
    std::string CONNDESC;  // SRV1\Sales\sa
    std::string SERVER;
    std::string DATABASE;
    std::string USERNAME;
    std::string PWD;
    std::uint8_t FLAGTRUSTEDCONN = 0;
    std::int32_t RECORDID = 0;
};

// "SRV1\Sales\sa": each part without its trailing blanks, the separators always there.
std::string ConnectionDescription(const settings::ConnectionRecord& record);

// The saved connections window without the window: the rows, the highlighted row, and what
// opening, "Select", "Delete connection" and a typed character do.
class SavedConnectionsWindowLogic {
public:
    explicit SavedConnectionsWindowLogic(settings::DBConnectionsFile& connections)
        : connections_(connections) {}
    SavedConnectionsWindowLogic(const SavedConnectionsWindowLogic&) = delete;
    SavedConnectionsWindowLogic& operator=(const SavedConnectionsWindowLogic&) = delete;
    ~SavedConnectionsWindowLogic();  // closes the file if Open opened it

    // Opens the file and fills the rows in key order; the first row is highlighted.
    void Open();

    // "Select": the highlighted row's record becomes the file's current record. False when
    // nothing is highlighted or the record has vanished.
    bool Select();

    // "Delete connection": deletes the highlighted row's record at once and moves the highlight
    // (nothing when the list had one row; the new first row when the first was deleted; else the
    // row above). Nothing happens when the record has vanished or the deletion failed.
    void Delete();

    // A character typed in the list: the first row whose server begins with it, letter case
    // ignored; the highlight stays where no row does.
    void TypeCharacter(char32_t character);

    // "Select" and "Delete connection" are enabled until the file is seen empty after an event;
    // they then stay disabled while the window is open.
    void AfterEvent();
    bool ButtonsEnabled() const { return buttonsEnabled_; }

    Queue<ConnectionRow> rows;
    int highlighted = 0;  // 1-based position in rows; 0 = none

private:
    void Fill();
    bool FetchHighlighted();

    settings::DBConnectionsFile& connections_;
    bool opened_ = false;
    bool buttonsEnabled_ = true;
};

}  // namespace quillon::dialogs

/*
 * Keeps the saved connections list in step with the connections file. Open opens the file once and
 * fills rows in unique-key order. Select and Delete look up the highlighted row's record again by
 * its RECORDID through the primary key, and AfterEvent disables the buttons once the file is seen
 * empty. Rows hold copies, so a row whose record has gone fails the fetch.
 */
#include "dialogs/saved_connections_window.h"

#include <algorithm>

#include "platform/core/text.h"
#include "platform/core/unicode.h"
#include "platform/core/unicode_rules.h"

namespace quillon::dialogs {

std::string ConnectionDescription(const settings::ConnectionRecord& record) {
    std::string text(TrimTrailingBlanks(record.SERVER));
    // '\\' is one backslash: "SRV1  ", "Sales", "sa" give "SRV1\Sales\sa". Empty parts still keep
    // both separators.
    text += '\\';
    text += TrimTrailingBlanks(record.DATABASE);
    text += '\\';
    text += TrimTrailingBlanks(record.USERNAME);
    return text;
}

SavedConnectionsWindowLogic::~SavedConnectionsWindowLogic() {
    if (opened_) {
        connections_.Close();
    }
}

void SavedConnectionsWindowLogic::Open() {
    // Calling Open again does not reopen the file. opened_ records whether this object opened it,
    // so the destructor closes the file only in that case.
    if (!opened_) {
        opened_ = connections_.Open();
    }
    Fill();
    // The first row is highlighted when there are rows, otherwise none (0).
    highlighted = rows.IsEmpty() ? 0 : 1;
    AfterEvent();
}

void SavedConnectionsWindowLogic::Fill() {
    // The rows are emptied first, so a file that did not open leaves an empty list.
    rows.Free();
    if (!opened_) {
        return;
    }
    for (const settings::ConnectionRecord& record :
         connections_.Browse(settings::ConnectionKey::KeyUnique)) {
        rows.Append({ConnectionDescription(record), record.SERVER, record.DATABASE, record.USERNAME,
                     record.PWD, record.FLAGTRUSTEDCONN, record.RECORDID});
    }
}

bool SavedConnectionsWindowLogic::FetchHighlighted() {
    // When At finds no row for the position, the result is null and the call returns false.
    const ConnectionRow* row = rows.At(highlighted);
    if (row == nullptr || !opened_) {
        return false;
    }
    // The key is cleared and only RECORDID is set, so the primary-key fetch finds that record or
    // reports that it has gone.
    connections_.ClearKey(settings::ConnectionKey::KeyPrimary);
    connections_.buffer.RECORDID = row->RECORDID;
    return connections_.Fetch(settings::ConnectionKey::KeyPrimary);
}

bool SavedConnectionsWindowLogic::Select() {
    return FetchHighlighted();
}

void SavedConnectionsWindowLogic::Delete() {
    if (!FetchHighlighted()) {
        return;
    }
    if (connections_.Delete() != platform::store::StoreStatus::Ok) {
        return;
    }
    // Example: 5 rows with row 3 deleted leaves 4 rows, and the highlight goes to min(2, 4) = 2.
    // Deleting row 1 keeps the highlight at 1, and a single row leaves 0. The min covers a refill
    // that finds fewer rows than expected.
    const int before = rows.Records();
    const int deleted = highlighted;
    Fill();
    if (before == 1 || rows.IsEmpty()) {
        highlighted = 0;
    } else if (deleted == 1) {
        highlighted = 1;
    } else {
        highlighted = std::min(deleted - 1, rows.Records());
    }
}

void SavedConnectionsWindowLogic::TypeCharacter(char32_t character) {
    // Letter case of every script: "ä" finds "Äpfel", "σ" finds "Σάμος".
    const auto lower = [](char32_t c) { return FoldCase(c); };
    // Rows are scanned from the first, and the first match wins. Empty servers are skipped because
    // there is no first character to decode.
    for (int position = 1; position <= rows.Records(); ++position) {
        const std::string& server = rows.At(position)->SERVER;
        if (server.empty()) {
            continue;
        }
        // NextUtf8 decodes the whole first character starting at byte 0, even when it takes
        // several bytes.
        std::size_t at = 0;
        if (lower(NextUtf8(server, at)) == lower(character)) {
            highlighted = position;
            return;
        }
    }
}

void SavedConnectionsWindowLogic::AfterEvent() {
    // The file, not the list, decides: another copy of the program may have changed it.
    if (!opened_ || connections_.Browse(settings::ConnectionKey::KeyPrimary).empty()) {
        buttonsEnabled_ = false;
    }
}

}  // namespace quillon::dialogs

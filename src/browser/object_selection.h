#pragma once

// What the main window does when a row of the object list is chosen and when the object kind
// is switched: the loading is done here, the window only carries out the answer.

#include <cstdint>
#include <string>
#include <string_view>

#include "browser/object_list.h"
#include "browser/table_details.h"
#include "db/connection_context.h"
#include "db/engine_yield.h"
#include "platform/core/queue.h"
#include "settings/data_files.h"

namespace quillon::browser {

struct SelectionAnswer {
    bool focusObjects = false;      // give ?LIST_OBJECTS the focus
    bool postDetailSwitch = false;  // post an accepted event to ?LOC:TABLEOBJECTS
    std::string_view page;          // the page of ?SHEETCONTENT to show; empty: leave it
};

// A new selection of ?LIST_OBJECTS at `selected`. A table or view gets its fields loaded (its
// tree is the detail switch's, which the answer asks to post); a procedure gets its definition
// in `definition` (LOC:SPDEFINITION) and the definition page. No row there: every detail queue
// and the definition are emptied, and nothing else happens.
SelectionAnswer NewSelection(const db::ConnectionContext* context, std::uint8_t kind,
                             const Queue<ObjectRow>& objects, int selected, DetailQueues& details,
                             std::string& definition, db::EngineYield& yield);

struct KindSwitchAnswer {
    bool showDetailKinds = false;   // ?LOC:TABLEOBJECTS shown (only with tables and views)
    int select = 0;                 // the row to select, giving the list the focus; 0: none
    bool postNewSelection = false;  // post a new selection to ?LIST_OBJECTS
    bool focusObjects = false;      // without a row to select, only give the list the focus
};

// The kind switch (the accepted event of ?LOC:OBJECTTYPE): loads the list for the kind. With
// objects, row 1 is selected and a new selection posted; without, the details of the previous
// object stay as they are.
KindSwitchAnswer SwitchKind(const db::ConnectionContext* context, std::uint8_t kind,
                            settings::TablesAliasesFile& aliases, std::string_view asClause,
                            Queue<ObjectRow>& objects, db::EngineYield& yield);

// What the window carries out once the list of a kind is loaded (the kind switch's answer).
KindSwitchAnswer AnswerForLoaded(std::uint8_t kind, const Queue<ObjectRow>& objects);

}  // namespace quillon::browser

/*
 * Turns a choice in the object list, or a switch of the object kind, into loaded data plus an
 * answer the window carries out. NewSelection fills the detail queues or the definition for the
 * selected row; SwitchKind reloads the list, and AnswerForLoaded decides from whether it came out
 * empty what to select and post next.
 */
#include "browser/object_selection.h"

#include "platform/core/text.h"

namespace quillon::browser {

SelectionAnswer NewSelection(const db::ConnectionContext* context, std::uint8_t kind,
                             const Queue<ObjectRow>& objects, int selected, DetailQueues& details,
                             std::string& definition, db::EngineYield& yield) {
    const ObjectRow* current = objects.At(selected);
    if (current == nullptr) {
        details.Free();
        definition.clear();
        return {};
    }
    if (kind == kTablesAndViews) {
        LoadTableColumns(context, current->OBJECT_NAME, current->OBJECT_SCHEMA,
                         details.TABLE_COLUMNS, yield);
        // Only the fields are loaded here; the field tree waits for the posted detail switch.
        return {.focusObjects = true, .postDetailSwitch = true, .page = {}};
    }
    if (kind == kProcedures) {
        definition = TrimTrailingBlanks(current->PROC_DEF);
        return {.focusObjects = true, .postDetailSwitch = false, .page = kDefinitionPage};
    }
    return {};
}

KindSwitchAnswer SwitchKind(const db::ConnectionContext* context, std::uint8_t kind,
                            settings::TablesAliasesFile& aliases, std::string_view asClause,
                            Queue<ObjectRow>& objects, db::EngineYield& yield) {
    LoadObjectList(context, kind, aliases, asClause, objects, yield);
    return AnswerForLoaded(kind, objects);
}

KindSwitchAnswer AnswerForLoaded(std::uint8_t kind, const Queue<ObjectRow>& objects) {
    KindSwitchAnswer answer;
    answer.showDetailKinds = kind == kTablesAndViews;
    if (objects.IsEmpty()) {
        answer.focusObjects = true;
    } else {
        // Row 1 is the first row of the freshly loaded list, sorted by name.
        answer.select = 1;
        answer.postNewSelection = true;
    }
    return answer;
}

}  // namespace quillon::browser

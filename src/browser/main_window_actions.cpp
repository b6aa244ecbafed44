// The main window's actions on its lists: typing the chosen name, field or join into the user's
// editor, the tree keys, and the alias of a table (Alt+A).

#include "browser/main_window_logic.h"
#include "browser/relation_join.h"
#include "browser/text_insertion.h"
#include "browser/tree_keys.h"

namespace quillon::browser {

void MainWindowLogic::Insert(std::string_view list, bool withComma) {
    // The desktop's reports that have come in (a foreground change just before this key) first.
    view_.LetEventsRun(false);
    const ObjectRow* object = objects_.At(view_.SelectedPosition("?LIST_OBJECTS"));
    const int selected = view_.SelectedPosition(list);
    std::string text;
    if (list == "?LIST_OBJECTS") {
        if (object == nullptr) {
            return;
        }
        text = ObjectText(object->TYPED_TEXT, withComma);
    } else if (list == "?LIST_TABLE_RELAT") {
        const db::RelationRow* relation =
            RelationOfRow(details_.TABLE_RELAT, details_.RELATIONS, selected);
        if (relation == nullptr) {
            return;
        }
        text = RelationJoin(*relation, objects_, services_.globals.GLO_PREFER.ASCLAUSE, withComma);
        if (text.empty()) {
            return;  // names the server did not give: no join to type
        }
    } else {
        if (object == nullptr) {
            return;
        }
        // The object as the list shows it now, when it is that one: it may have a new alias.
        const bool same = object->OBJECT_ID == detailObject_.OBJECT_ID &&
                          object->OBJECT_SCHEMA == detailObject_.OBJECT_SCHEMA &&
                          object->OBJECT_NAME == detailObject_.OBJECT_NAME;
        if (!same && requests_->Loading()) {
            // The selection's fields are still on their way: the key is carried out on the same
            // row once they are shown, as if it had waited for them.
            pendingInsert_ = std::pair{selected, withComma};
            return;
        }
        // Otherwise the fields shown are those of the object they were loaded for.
        const ColumnDetailRow* column = details_.TABLE_COLUMNS.At(selected);
        if (column == nullptr) {
            return;
        }
        text =
            FieldText(same ? object->OBJ_ALIAS : detailObject_.OBJ_ALIAS, column->NAME, withComma);
    }
    PasteIntoTarget(text, services_.globals.GLO_PREVIOUSWINDOW, services_.desktop.Paster(),
                    services_.desktop.Services(), [this] {
                        // Waits for the desktop's next news.
                        view_.LetEventsRun(true);
                    });
}

void MainWindowLogic::TreeKey(std::string_view tree, int code) {
    const int selected = view_.SelectedPosition(tree);
    int next = selected;
    if (tree == "?LIST_CONSTRAINTS") {
        next = HandleTreeKey(details_.CONSTRAINTS, selected, code, view_.Yield());
    } else if (tree == "?LIST_TABLE_INDEXES") {
        next = HandleTreeKey(details_.TABLE_INDEXES, selected, code, view_.Yield());
    } else if (tree == "?LIST_TABLE_RELAT") {
        next = HandleTreeKey(details_.TABLE_RELAT, selected, code, view_.Yield());
    }
    if (next != selected) {
        view_.SelectRow(tree, next);
    }
}

void MainWindowLogic::AliasAction() {
    const int position = view_.SelectedPosition("?LIST_OBJECTS");
    if (const auto table = AliasActionTable(listedKind_, objects_, position)) {
        const std::int32_t stored = dialogs_.AliasWindow(*table, view_.Handle());
        if (stored != 0) {
            ApplyAlias(services_.dataFiles.TablesAliases, stored,
                       services_.globals.GLO_PREFER.ASCLAUSE, objects_, position);
        }
        PutOnTop();
    }
}

}  // namespace quillon::browser

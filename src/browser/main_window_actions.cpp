// The main window's actions on its lists: typing the chosen name, field or join into the user's
// editor, the tree keys, and the alias of a table (Alt+A).
#include "browser/main_window.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QTreeView>

#include "browser/object_list.h"
#include "browser/relation_join.h"
#include "browser/text_insertion.h"
#include "browser/tree_keys.h"
#include "dialogs/alias_dialog.h"
#include "platform/window/control_events.h"
#include "platform/window/form.h"

namespace quillon::browser {

using platform::window::ControlEvents;

void MainWindow::Insert(QWidget* list, bool withComma) {
    // The desktop's reports that have come in (a foreground change just before this key) first.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    auto* objects = form_->Find<QTreeView>("?LIST_OBJECTS");
    const ObjectRow* object = objects_.At(ControlEvents::SelectedPosition(objects));
    const int selected = ControlEvents::SelectedPosition(qobject_cast<QAbstractItemView*>(list));
    std::string text;
    if (list == objects) {
        if (object == nullptr) {
            return;
        }
        text = ObjectText(object->TYPED_TEXT, withComma);
    } else if (list->objectName() == QLatin1String("?LIST_TABLE_RELAT")) {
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
                    services_.desktop.Services(), [] {
                        // Waits for the desktop's next news.
                        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                                        QEventLoop::WaitForMoreEvents);
                    });
}

void MainWindow::TreeKey(QWidget* control, int code) {
    auto* tree = qobject_cast<QTreeView*>(control);
    const int selected = ControlEvents::SelectedPosition(tree);
    int next = selected;
    if (control->objectName() == QLatin1String("?LIST_CONSTRAINTS")) {
        next = HandleTreeKey(details_.CONSTRAINTS, selected, code, yield_);
    } else if (control->objectName() == QLatin1String("?LIST_TABLE_INDEXES")) {
        next = HandleTreeKey(details_.TABLE_INDEXES, selected, code, yield_);
    } else {
        next = HandleTreeKey(details_.TABLE_RELAT, selected, code, yield_);
    }
    if (next != selected) {
        ControlEvents::For(client_)->SelectRow(tree, next);
    }
}

void MainWindow::AliasAction() {
    auto* list = form_->Find<QTreeView>("?LIST_OBJECTS");
    const int position = ControlEvents::SelectedPosition(list);
    if (const auto table = AliasActionTable(listedKind_, objects_, position)) {
        const std::int32_t stored =
            dialogs::AliasWindow(services_.dataFiles.TablesAliases, *table, services_.dialogs,
                                 services_.globals.GLO_PREFER.FONTNAME);
        if (stored != 0) {
            ApplyAlias(services_.dataFiles.TablesAliases, stored,
                       services_.globals.GLO_PREFER.ASCLAUSE, objects_, position);
        }
        PutOnTop();
    }
}

}  // namespace quillon::browser

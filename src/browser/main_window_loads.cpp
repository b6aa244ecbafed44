// The main window's catalog loads: asked of the database worker, carried out when they come.

#include <QAbstractItemView>
#include <QApplication>
#include <QTreeView>
#include <utility>

#include "browser/main_window.h"
#include "db/database_connection.h"
#include "platform/window/control_events.h"

namespace quillon::browser {

using platform::window::ControlEvent;
using platform::window::ControlEvents;

void MainWindow::ConnectAndLoad() {
    requests_->Connect(services_.client, services_.globals.GLO_CONNECTIONSTRING,
                       [this](const db::DatabaseWorker::Opened& opened) {
                           if (opened.open) {
                               LoadObjects();
                               return;
                           }
                           if (opened.initialised) {
                               services_.messages.Show(db::kConnectCaption,
                                                       db::ConnectFailedText(opened.reason));
                           }
                           SelectLoaded({.focusObjects = true});  // the list keeps its rows
                           ShowLoading();
                       });
    ShowLoading();
}

void MainWindow::LoadObjects() {
    requests_->Objects(OBJECTTYPE_, [this](ServerObjects fetched) {
        const std::uint8_t kind = fetched.kind;
        db::NoYield noYield;
        FillObjectList(std::move(fetched), services_.dataFiles.TablesAliases,
                       services_.globals.GLO_PREFER.ASCLAUSE, objects_, noYield);
        listedKind_ = kind;
        ShowDetailKinds(ClientHeight() >= kDetailKindsHeight);
        SelectLoaded(AnswerForLoaded(kind, objects_));
        ShowLoading();
    });
    ShowLoading();
}

void MainWindow::SelectLoaded(const KindSwitchAnswer& loaded) {
    auto* list = form_->Find<QAbstractItemView>("?LIST_OBJECTS");
    if (loaded.select != 0) {
        ControlEvents::For(client_)->SelectRow(list, loaded.select);
    } else if (loaded.focusObjects) {
        list->setFocus();
    }
    if (loaded.postNewSelection) {
        ControlEvents::For(client_)->Post(list, ControlEvent::NewSelection);
    }
}

// The wait cursor over the lists while a load runs or waits.
void MainWindow::ShowLoading() {
    const bool loading = Loading();
    for (const char* label : {"?LIST_OBJECTS", "?LIST_TABLE_COLUMNS", "?LIST_CONSTRAINTS",
                              "?LIST_TABLE_INDEXES", "?LIST_TABLE_RELAT", "?LOC:SPDEFINITION"}) {
        auto* view = form_->Find<QAbstractScrollArea>(label)->viewport();
        if (loading) {
            view->setCursor(Qt::WaitCursor);
        } else {
            view->unsetCursor();
        }
    }
}

void MainWindow::FocusObjectsAfterLoad(const QPointer<QWidget>& before) {
    if (QApplication::focusWidget() == before.data()) {
        form_->Find("?LIST_OBJECTS")->setFocus();
    }
}

void MainWindow::NewObjectSelection() {
    auto* list = form_->Find<QTreeView>("?LIST_OBJECTS");
    const ObjectRow* current = objects_.At(ControlEvents::SelectedPosition(list));
    const QPointer<QWidget> focus = QApplication::focusWidget();
    pendingInsert_.reset();  // a key for the fields of the selection before
    if (current != nullptr && listedKind_ == kTablesAndViews) {
        requests_->Fields(*current,
                          [this, object = *current, focus](Queue<ColumnDetailRow> columns) {
                              details_.TABLE_COLUMNS.Replace(std::move(columns));
                              detailObject_ = object;
                              form_->Display();
                              FocusObjectsAfterLoad(focus);
                              detailSwitchPosted_ = true;
                              if (const auto pending = std::exchange(pendingInsert_, {})) {
                                  auto* fields = form_->Find<QTreeView>("?LIST_TABLE_COLUMNS");
                                  ControlEvents::For(client_)->SelectRow(fields, pending->first);
                                  Insert(fields, pending->second);
                              }
                              ControlEvents::For(client_)->Post(form_->Find("?LOC:TABLEOBJECTS"),
                                                                ControlEvent::Accepted);
                              ShowLoading();
                          });
        ShowLoading();
        return;
    }
    // A procedure's definition, or no row: nothing to ask the server.
    requests_->CancelDetails();
    db::NoYield noYield;
    const SelectionAnswer answer =
        NewSelection(nullptr, listedKind_, objects_, ControlEvents::SelectedPosition(list),
                     details_, spDefinition_, noYield);
    form_->Display();
    if (!answer.page.empty()) {
        ShowPage(answer.page);
    }
    if (answer.focusObjects) {
        list->setFocus();
    }
    ShowLoading();
}

void MainWindow::DetailSwitch() {
    detailSwitchPosted_ = false;
    auto* list = form_->Find<QTreeView>("?LIST_OBJECTS");
    const ObjectRow* current = objects_.At(ControlEvents::SelectedPosition(list));
    const QPointer<QWidget> focus = QApplication::focusWidget();
    requests_->Tree(TABLEOBJECTS_, current, [this, focus](LoadedTree tree) {
        switch (tree.detailKind) {
            case kConstraintsDetail:
                details_.CONSTRAINTS.Replace(std::move(tree.queues.CONSTRAINTS));
                break;
            case kIndexesDetail:
                details_.TABLE_INDEXES.Replace(std::move(tree.queues.TABLE_INDEXES));
                break;
            case kRelationsDetail:
                details_.RELATIONS = std::move(tree.queues.RELATIONS);
                details_.TABLE_RELAT.Replace(std::move(tree.queues.TABLE_RELAT));
                break;
            default:
                break;
        }
        if (!tree.page.empty()) {
            ShowPage(tree.page);
        }
        FocusObjectsAfterLoad(focus);
        ShowLoading();
    });
    ShowLoading();
}

void MainWindow::KindSwitch() {
    LoadObjects();
}

}  // namespace quillon::browser

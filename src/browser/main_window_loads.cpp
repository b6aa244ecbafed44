// The main window's catalog loads: asked of the database worker, carried out when they come.

#include <utility>

#include "browser/main_window_logic.h"
#include "db/database_connection.h"

namespace quillon::browser {

// The requests are dropped before the worker they hold a reference to is replaced, so they never
// outlive it; the answers of a replaced worker no longer reach this window.
void MainWindowLogic::StartWorker() {
    requests_.reset();
    worker_ = std::make_unique<db::DatabaseWorker>([&view = view_](std::function<void()> answer) {
        // Any thread: the view runs it on the window's thread, and never once the window is gone.
        view.Post(std::move(answer));
    });
    // The new requests are bound to the new worker, so every later Connect, Objects, Fields or
    // Tree call goes to it.
    requests_ = std::make_unique<CatalogRequests>(*worker_);
    ShowLoading();
}

void MainWindowLogic::ConnectAndLoad() {
    // On an open connection the object list is loaded at once; on failure a message is shown only
    // when the attempt got as far as initialising.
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
                           // Without a connection the objects already listed stay as they were and
                           // only get the focus back.
                           SelectLoaded({.focusObjects = true});  // the list keeps its rows
                           ShowLoading();
                       });
    // Called right after asking, so the wait cursor shows while the connection is being made.
    ShowLoading();
}

void MainWindowLogic::LoadObjects() {
    requests_->Objects(loc_.OBJECTTYPE, [this](ServerObjects fetched) {
        // The kind is read before `fetched` is moved into FillObjectList.
        const std::uint8_t kind = fetched.kind;
        db::NoYield noYield;
        FillObjectList(std::move(fetched), services_.dataFiles.TablesAliases,
                       services_.globals.GLO_PREFER.ASCLAUSE, objects_, noYield);
        // listedKind_ changes only once the rows are filled, so a selection handled later sees the
        // kind that matches the rows.
        listedKind_ = kind;
        ShowDetailKinds(view_.ClientHeight() >= kDetailKindsHeight);
        SelectLoaded(AnswerForLoaded(kind, objects_));
        ShowLoading();
    });
    ShowLoading();
}

void MainWindowLogic::SelectLoaded(const KindSwitchAnswer& loaded) {
    // A nonzero row to select wins over focusing; posting NewSelection makes React run
    // NewObjectSelection for the row.
    if (loaded.select != 0) {
        view_.SelectRow("?LIST_OBJECTS", loaded.select);
    } else if (loaded.focusObjects) {
        view_.Focus("?LIST_OBJECTS");
    }
    if (loaded.postNewSelection) {
        view_.PostEvent("?LIST_OBJECTS", ControlEvent::NewSelection);
    }
}

// The wait cursor over the lists while a load runs or waits.
void MainWindowLogic::ShowLoading() {
    view_.SetWaitCursor(Loading());
}

// Gives ?LIST_OBJECTS the focus unless the user moved it since `before`.
void MainWindowLogic::FocusObjectsAfterLoad(const std::string& before) {
    // A focus the user moved while the load ran is left where it is.
    if (view_.FocusedControl() == before) {
        view_.Focus("?LIST_OBJECTS");
    }
}

void MainWindowLogic::NewObjectSelection() {
    const int position = view_.SelectedPosition("?LIST_OBJECTS");
    const ObjectRow* current = objects_.At(position);
    std::string focus = view_.FocusedControl();
    // A deferred Insert belongs to the previous selection and must not be typed for this one.
    pendingInsert_.reset();  // a key for the fields of the selection before
    if (current != nullptr && listedKind_ == kTablesAndViews) {
        requests_->Fields(*current, [this, object = *current,
                                     focus = std::move(focus)](Queue<ColumnDetailRow> columns) {
            // The columns and detailObject_ change together, so Insert's comparison with the
            // selected object matches what the list shows.
            details_.TABLE_COLUMNS.Replace(std::move(columns));
            detailObject_ = object;
            view_.Display();
            FocusObjectsAfterLoad(focus);
            // The flag is set here and cleared by DetailSwitch, which the Accepted event posted
            // below reaches through React.
            detailSwitchPosted_ = true;
            // std::exchange empties pendingInsert_ before Insert runs, so an Insert that defers
            // again leaves its own request in place.
            if (const auto pending = std::exchange(pendingInsert_, {})) {
                view_.SelectRow("?LIST_TABLE_COLUMNS", pending->first);
                Insert("?LIST_TABLE_COLUMNS", pending->second);
            }
            view_.PostEvent("?LOC:TABLEOBJECTS", ControlEvent::Accepted);
            ShowLoading();
        });
        ShowLoading();
        return;
    }
    // A procedure's definition, or no row: nothing to ask the server.
    requests_->CancelDetails();
    db::NoYield noYield;
    const SelectionAnswer answer = NewSelection(nullptr, listedKind_, objects_, position, details_,
                                                loc_.SPDEFINITION, noYield);
    view_.Display();
    // An empty page leaves the page shown as it was.
    if (!answer.page.empty()) {
        ShowPage(answer.page);
    }
    if (answer.focusObjects) {
        view_.Focus("?LIST_OBJECTS");
    }
    ShowLoading();
}

void MainWindowLogic::DetailSwitch() {
    detailSwitchPosted_ = false;
    const ObjectRow* current = objects_.At(view_.SelectedPosition("?LIST_OBJECTS"));
    // The tree kind comes from loc_.TABLEOBJECTS; `current` may be null when no object row is
    // selected.
    requests_->Tree(
        loc_.TABLEOBJECTS, current, [this, focus = view_.FocusedControl()](LoadedTree tree) {
            // Only the queue of the kind that came back is replaced; any other kind leaves every
            // detail queue as it was.
            switch (tree.detailKind) {
                case kConstraintsDetail:
                    details_.CONSTRAINTS.Replace(std::move(tree.queues.CONSTRAINTS));
                    break;
                case kIndexesDetail:
                    details_.TABLE_INDEXES.Replace(std::move(tree.queues.TABLE_INDEXES));
                    break;
                case kRelationsDetail:
                    // RELATIONS is kept beside its tree because Insert finds a join's relation
                    // through it from a row of TABLE_RELAT.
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

}  // namespace quillon::browser

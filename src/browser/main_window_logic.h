#pragma once

// The main window without the window: its variables and queues, the database worker and its
// catalog requests, the target tracking, the hot keys, the hooks and the locators, and one
// method per reaction. A window layer builds the controls of main_controls.h, implements
// MainView and forwards its controls' events, alert keys, focus changes, moves and sizes here.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "browser/catalog_requests.h"
#include "browser/main_controls.h"
#include "browser/main_layout.h"
#include "browser/main_view.h"
#include "browser/object_list.h"
#include "browser/object_selection.h"
#include "browser/table_details.h"
#include "browser/target_tracking.h"
#include "db/database_worker.h"
#include "desktop/global_hot_key.h"
#include "desktop/list_locator.h"
#include "desktop/window_hook.h"
#include "dialogs/dialog_design.h"
#include "platform/core/choosers.h"
#include "platform/core/database_client.h"
#include "platform/core/help.h"
#include "platform/core/message_box.h"
#include "platform/desktop/desktop_session.h"
#include "settings/data_files.h"
#include "settings/globals.h"
#include "settings/registry_settings.h"

namespace quillon::browser {

// What the main window needs of the program.
struct MainWindowServices {
    settings::RegistrySettings& settings;
    settings::Globals& globals;
    settings::DataFiles& dataFiles;
    platform::desktop::DesktopSession& desktop;
    DatabaseClient& client;
    MessageBox& messages;  // the "Connect" message
    Help& help;
    Choosers& choosers;
    dialogs::DialogServices& dialogs;
};

// The start of the program's run: the preferences loaded, then the connect window. True when it
// proved a connection; `shown` gets the native windows it showed meanwhile.
bool LogOnAtStart(MainWindowServices& services, MainWindowDialogs& dialogs,
                  std::set<WindowId>& shown);

class MainWindowLogic {
public:
    MainWindowLogic(MainWindowServices& services, MainView& view, MainWindowDialogs& dialogs);
    ~MainWindowLogic();  // Release
    MainWindowLogic(const MainWindowLogic&) = delete;
    MainWindowLogic& operator=(const MainWindowLogic&) = delete;

    // The variables the control table binds, and the queues the lists show.
    MainWindowVariables& Variables() { return loc_; }
    Queue<ObjectRow>& Objects() { return objects_; }
    DetailQueues& Details() { return details_; }

    // The view's controls exist: the tracking, the worker and the first page.
    void ControlsBuilt();
    // Windows the program showed before this one (the connect window): never a target, also
    // while the window manager still names one that has just closed.
    void NoteOwnWindows(const std::set<WindowId>& windows);
    // The opening steps after a proved logon: the connection, the list, the window on screen.
    void Open();

    // The window's events.
    void React(std::string_view control, ControlEvent event);
    void AlertKey(std::string_view control, int keyCode);
    void FocusChanged();
    void Moved();
    void Sized();
    // The split bar: pressed, dragged to `mouseY` (client dialog units), released.
    void SplitPressed() { splitDrag_ = true; }
    void SplitDragged(int mouseY);
    void SplitReleased() { splitDrag_ = false; }
    // A close request the window accepts: the settings saved and the objects released, once.
    void Closing();

    // The hot keys' and the caption's actions.
    void ToggleFront();
    void ToggleRoll();
    void CaptionDoubleClick();
    // The user's session ends: the connection closed, the settings saved, ended at once.
    void EndSessionNow();

    const std::string& StatusText() const { return loc_.INFOSTR; }
    bool Opened() const { return opened_; }
    // Whether a catalog load runs or waits (the wait cursor is over the lists meanwhile).
    bool Loading() const {
        return detailSwitchPosted_ || (requests_ != nullptr && requests_->Loading());
    }
    int SavedHeight() const { return savedHeight_; }
    bool DetailsShown() const { return detailsShown_; }
    const std::string& Page() const { return page_; }

private:
    class Hook;
    class HotKey;

    // The catalog loads through the database worker (main_window_loads.cpp). Each answer is
    // carried out when it comes; a newer request drops the answers of those it supersedes.
    void StartWorker();
    void ConnectAndLoad();
    void LoadObjects();
    void SelectLoaded(const KindSwitchAnswer& loaded);
    void ShowLoading();
    void FocusObjectsAfterLoad(const std::string& before);
    void NewObjectSelection();
    void DetailSwitch();

    // The actions on the lists (main_window_actions.cpp).
    void Insert(std::string_view list, bool withComma);
    void TreeKey(std::string_view tree, int keyCode);
    void AliasAction();

    // The toolbar and the window's settings (main_window_logic.cpp).
    void Reconnect();
    void Preferences();
    void RegisterHotKeys(bool atOpening);
    void UpdateStatus();
    void ApplyFontName();
    void PutOnTop();
    void ShowHelp();
    void Release();
    void SaveMainWindowSettings();
    void RestoreMainWindowSettings();

    // Geometry (main_window_geometry.cpp).
    void ShowPage(std::string_view page);
    void ShowDetailKinds(bool heightAllows);
    SplitLayout PresentSplit();
    void ApplySplit(const SplitLayout& layout);
    void ApplySizeRules();
    void ClampPosition();
    bool IsActive();
    void MakeActive();
    void MakeInactive();
    void SetActive(bool active);
    bool Roll();

    MainWindowServices& services_;
    MainView& view_;
    MainWindowDialogs& dialogs_;
    std::string keyPath_;
    // The connection lives on the worker's thread; the requests cancel what a newer one
    // supersedes.
    std::unique_ptr<db::DatabaseWorker> worker_;
    std::unique_ptr<CatalogRequests> requests_;
    std::unique_ptr<TargetTracking> tracking_;
    ActiveListColours colours_;

    // Window variables.
    MainWindowVariables loc_;
    int savedHeight_ = 0;
    int detailTop_ = 82;
    bool splitDrag_ = false;
    bool detailsShown_ = true;
    std::string page_;
    std::string hotKeyFailures_;

    Queue<ObjectRow> objects_;
    std::uint8_t listedKind_ = kTablesAndViews;  // the kind OBJECTS holds (a switch may wait)
    DetailQueues details_;
    ObjectRow detailObject_;           // the object whose fields TABLE_COLUMNS holds
    bool detailSwitchPosted_ = false;  // a loaded selection's tree is still to be asked for
    // Enter (row, with comma) in the fields list while the selection's fields were on their way.
    std::optional<std::pair<int, bool>> pendingInsert_;

    std::unique_ptr<Hook> hook_;
    std::unique_ptr<HotKey> hotKey_;
    std::unique_ptr<HotKey> rollKey_;
    desktop::ListLocator objectsLocator_;
    desktop::ListLocator columnsLocator_;
    bool opened_ = false;
    bool released_ = false;
    bool aliasesOpened_ = false;
};

}  // namespace quillon::browser

#pragma once

// The main window: the narrow tool window beside the user's SQL editor. It binds the controls
// of its table to the logic of the object list, the table details, the geometry and the text
// insertion, and owns the hooks, hot keys, locators, the database worker and the target tracking.

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "browser/catalog_requests.h"
#include "browser/main_layout.h"
#include "browser/object_list.h"
#include "browser/object_selection.h"
#include "browser/table_details.h"
#include "browser/target_tracking.h"
#include "db/database_worker.h"
#include "desktop/global_hot_key.h"
#include "desktop/list_locator.h"
#include "desktop/window_hook.h"
#include "dialogs/dialog_frame.h"
#include "platform/core/database_client.h"
#include "platform/core/message_box.h"
#include "platform/desktop/desktop_session.h"
#include "platform/window/choosers.h"
#include "platform/window/event_loop_yield.h"
#include "platform/window/form.h"
#include "platform/window/help.h"
#include "settings/data_files.h"
#include "settings/globals.h"
#include "settings/registry_settings.h"

class QTreeView;

namespace quillon::platform::window {
class CaptionBar;
}

namespace quillon::browser {

inline constexpr std::string_view kMainCaption = "Quillon 1.7";
// The designed size of the window's client area, in dialog units.
inline constexpr QSize kMainDesignedSize{149, 187};

// What the main window needs of the program.
struct MainWindowServices {
    settings::RegistrySettings& settings;
    settings::Globals& globals;
    settings::DataFiles& dataFiles;
    platform::desktop::DesktopSession& desktop;
    DatabaseClient& client;
    MessageBox& messages;  // the "Connect" message
    platform::window::Help& help;
    platform::window::Choosers& choosers;
    dialogs::DialogServices& dialogs;
};

class MainWindow;

// The program's run from the connect window to the main window's closing: 0 when the connect
// window was left without a connection, otherwise the event loop's result. `opened` is called
// once the main window is open, before its event loop runs.
int RunMainWindow(MainWindowServices& services,
                  const std::function<void(MainWindow&)>& opened = {});

class MainWindow final : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(MainWindowServices& services);
    ~MainWindow() override;

    // The opening steps after a proved logon: the connection, the list, the window on screen.
    void Open();

    // The window's height in dialog units: its client area below the caption.
    int ClientHeight() const;

    // The hot keys' and the caption's actions.
    void ToggleFront();
    void ToggleRoll();
    void CaptionDoubleClick();
    // Windows ending the user's session: the connection closed, the settings saved, ended at once.
    void EndSessionNow();

    const std::string& StatusText() const { return infoStr_; }
    // Windows the program showed before this one (the connect window): never a target, also
    // while the window manager still names one that has just closed.
    void NoteOwnWindows(const std::set<WindowId>& windows);
    // Whether a catalog load runs or waits (the wait cursor is over the lists meanwhile).
    bool Loading() const {
        return detailSwitchPosted_ || (requests_ != nullptr && requests_->Loading());
    }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Hook;
    class HotKey;

    // The models of the lists and trees (main_window_lists.cpp).
    void BindLists();

    void React(QWidget* control, platform::window::ControlEvent event);
    void AlertKey(QWidget* control, int keyCode);

    // The catalog loads through the database worker (main_window_loads.cpp). Each answer is
    // carried out when it comes; a newer request drops the answers of those it supersedes.
    // Opens the connection and loads the list for the kind in force, then selects its first row.
    void ConnectAndLoad();
    void LoadObjects();
    void SelectLoaded(const KindSwitchAnswer& loaded);
    void ShowLoading();
    // A new database worker (and its requests) in place of the one before.
    void StartWorker();
    // Gives ?LIST_OBJECTS the focus unless the user moved it since `before`.
    void FocusObjectsAfterLoad(const QPointer<QWidget>& before);
    void ShowDetailKinds(bool heightAllows);
    void NewObjectSelection();
    void DetailSwitch();
    void KindSwitch();
    void AliasAction();
    void Insert(QWidget* list, bool withComma);
    void TreeKey(QWidget* list, int keyCode);
    void ShowPage(std::string_view page);

    void Reconnect();
    void Preferences();
    void RegisterHotKeys(bool writeDefaults);
    void UpdateStatus();
    void ApplyFontName();
    void PutOnTop();

    SplitLayout PresentSplit() const;
    void ApplySplit(const SplitLayout& layout);
    void AlignDetailPanes();
    void ApplySizeRules();
    void SetClientHeight(int units);
    // The window's own native window, as the desktop knows it.
    WindowId NativeWindow() const;
    bool IsActive();
    void MakeActive();
    void MakeInactive();
    void SetActive(bool active);
    // Rolls the window up, or down to its saved height; true when it was rolled up.
    bool Roll();

    void SaveMainWindowSettings();
    void RestoreMainWindowSettings();
    void Release();

    MainWindowServices& services_;
    std::string keyPath_;
    platform::window::CaptionBar* caption_ = nullptr;
    QWidget* client_ = nullptr;
    platform::window::Form* form_ = nullptr;
    platform::window::EventLoopYield yield_;
    // The connection lives on the worker's thread; the requests cancel what a newer one
    // supersedes.
    std::unique_ptr<db::DatabaseWorker> worker_;
    std::unique_ptr<CatalogRequests> requests_;
    std::unique_ptr<TargetTracking> tracking_;

    // Window variables.
    std::uint8_t OBJECTTYPE_ = kTablesAndViews;
    std::uint8_t TABLEOBJECTS_ = kFieldsDetail;
    std::string infoStr_;
    std::string spDefinition_;
    int savedHeight_ = 0;
    int detailTop_ = 82;
    bool splitDrag_ = false;
    bool detailsShown_ = true;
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

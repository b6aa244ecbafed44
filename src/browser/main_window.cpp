#include "browser/main_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QSizeGrip>
#include <QTreeView>
#include <QWindow>
#include <cstdlib>

#include "browser/object_selection.h"
#include "browser/relation_join.h"
#include "browser/text_insertion.h"
#include "browser/tree_keys.h"
#include "db/database_connection.h"
#include "db/logon_window.h"
#include "desktop/session_end_messages.h"
#include "dialogs/alias_dialog.h"
#include "dialogs/logon_dialog.h"
#include "dialogs/preferences_dialog.h"
#include "platform/core/text.h"
#include "platform/window/alert_keys.h"
#include "platform/window/caption_bar.h"
#include "platform/window/choosers.h"
#include "platform/window/control_events.h"
#include "platform/window/event_loop_yield.h"
#include "platform/window/key_codes.h"
#include "platform/window/list_format_view.h"
#include "platform/window/qt_placed_window.h"
#include "platform/window/qt_window_layer.h"
#include "platform/window/queue_models.h"
#include "settings/window_position.h"

namespace quillon::browser {

using platform::window::Control;
using platform::window::ControlEvent;
using platform::window::ControlEvents;
using platform::window::ControlKind;
using platform::window::HandleOf, platform::window::LocatedListOf;
namespace key = platform::window::key;

namespace {

inline constexpr int kDesignedPoints = 8;

// The five lists whose background follows the keyboard focus, in the order of the window.
inline constexpr std::array<std::string_view, 5> kColouredLists = {
    "?LIST_OBJECTS", "?LIST_TABLE_COLUMNS", "?LIST_CONSTRAINTS", "?LIST_TABLE_INDEXES",
    "?LIST_TABLE_RELAT"};

std::vector<Control> MainControls(std::uint8_t& objectType, std::uint8_t& tableObjects,
                                  std::string& definition, std::string& info) {
    using K = ControlKind;
    using namespace platform::window;
    constexpr unsigned kStretchX = kAnchorLeft | kAnchorRight | kAnchorTop;
    constexpr unsigned kStretchXY = kAnchorAll;
    // clang-format off
    return {
        {.label = "?IMAGETBR", .kind = K::Image, .text = ":/icons/toolbar_grip.svg", .x = 0, .y = 0, .w = 5, .h = 12},
        {.label = "?PANEL1:2", .kind = K::Band, .x = 80, .y = 1, .w = 1, .h = 10},
        {.label = "?PANEL1:3", .kind = K::Band, .x = 22, .y = 1, .w = 1, .h = 10},
        {.label = "?PANEL1:4", .kind = K::Band, .x = 60, .y = 1, .w = 1, .h = 10},
        {.label = "?BUTTONEXIT", .kind = K::IconButton, .text = ":/icons/exit.svg", .tip = "Exit Alt+X", .key = key::Alt('X'), .x = 6, .y = 0, .w = 14, .h = 12},
        {.label = "?LOC:OBJECTTYPE", .kind = K::Option, .x = 26, .y = 0, .w = 33, .h = 12, .bound = &objectType},
        {.label = "?LOC:OBJECTTYPE:RADIO1", .kind = K::Radio, .text = ":/icons/table.svg", .tip = "Tables Alt+T", .key = key::Alt('T'), .x = 26, .y = 0, .w = 14, .h = 12, .value = kTablesAndViews},
        {.label = "?LOC:OBJECTTYPE:RADIO3", .kind = K::Radio, .text = ":/icons/sp.svg", .tip = "Stored procedures Alt+P", .key = key::Alt('P'), .x = 42, .y = 0, .w = 14, .h = 12, .value = kProcedures},
        {.label = "?BUTTONRECONNECT", .kind = K::IconButton, .text = ":/icons/connect.svg", .tip = "Reconnect Alt+R", .key = key::Alt('R'), .x = 64, .y = 0, .w = 14, .h = 12},
        {.label = "?BUTTONPREFERENCES", .kind = K::IconButton, .text = ":/icons/preferences.svg", .tip = "Preferences... Alt+S", .key = key::Alt('S'), .x = 84, .y = 0, .w = 14, .h = 12},
        {.label = "?BUTTONHELP", .kind = K::IconButton, .text = ":/icons/help.svg", .tip = "Help", .x = 134, .y = 0, .w = 14, .h = 12, .anchors = kAnchorRight | kAnchorTop},
        {.label = "?PANELBTMTOOOLBAR", .kind = K::Separator, .x = -2, .y = 12, .w = 153, .h = 1, .anchors = kStretchX},
        {.label = "?LOC:TABLEOBJECTS", .kind = K::Option, .x = 0, .y = 14, .w = 147, .h = 10, .bound = &tableObjects},
        {.label = "?LOC:TABLEOBJECTS:RADIO1", .kind = K::Radio, .text = "Fields", .x = 0, .y = 14, .w = 31, .h = 10, .value = kFieldsDetail},
        {.label = "?LOC:TABLEOBJECTS:RADIO2", .kind = K::Radio, .text = "Constraints", .x = 32, .y = 14, .w = 45, .h = 10, .value = kConstraintsDetail},
        {.label = "?LOC:TABLEOBJECTS:RADIO3", .kind = K::Radio, .text = "Indexes", .x = 78, .y = 14, .w = 35, .h = 10, .value = kIndexesDetail},
        {.label = "?LOC:TABLEOBJECTS:RADIO4", .kind = K::Radio, .text = "Relations", .x = 114, .y = 14, .w = 34, .h = 10, .value = kRelationsDetail},
        {.label = "?PANELBTMTOOOLBAR:2", .kind = K::Separator, .x = 0, .y = 24, .w = kFullWidth, .h = 1, .anchors = kStretchX},
        {.label = "?REGIONSPLIT", .kind = K::Region, .x = 0, .y = 80, .w = 149, .h = 2, .anchors = kStretchX},
        {.label = "?LIST_OBJECTS", .kind = K::List, .x = 0, .y = 26, .w = 149, .h = 55, .anchors = kStretchX},
        {.label = "?SHEETCONTENT", .kind = K::Sheet, .x = 0, .y = 82, .w = 149, .h = 97, .anchors = kStretchXY},
        {.label = "?TABTF", .kind = K::Page, .anchors = kStretchXY},
        {.label = "?LIST_TABLE_COLUMNS", .kind = K::List, .x = 0, .y = 82, .w = 149, .h = 90, .anchors = kStretchXY},
        {.label = "?TABTC", .kind = K::Page, .anchors = kStretchXY},
        {.label = "?LIST_CONSTRAINTS", .kind = K::Tree, .x = 0, .y = 82, .w = 149, .h = 90, .anchors = kStretchXY},
        {.label = "?TABTI", .kind = K::Page, .anchors = kStretchXY},
        {.label = "?LIST_TABLE_INDEXES", .kind = K::Tree, .x = 0, .y = 82, .w = 149, .h = 90, .anchors = kStretchXY},
        {.label = "?TABTR", .kind = K::Page, .anchors = kStretchXY},
        {.label = "?LIST_TABLE_RELAT", .kind = K::Tree, .x = 0, .y = 82, .w = 149, .h = 90, .anchors = kStretchXY},
        {.label = "?TABSP", .kind = K::Page, .anchors = kStretchXY},
        {.label = "?LOC:SPDEFINITION", .kind = K::MultiLineText, .x = 0, .y = 82, .w = 149, .h = 90, .bound = &definition, .anchors = kStretchXY},
        {.label = "?LOC:INFOSTR", .kind = K::Text, .x = 0, .y = 178, .w = 149, .h = 10, .bound = &info, .anchors = kAnchorLeft | kAnchorRight | kAnchorBottom},
    };
    // clang-format on
}

}  // namespace

// The window's own hook: the end of the user's session and the double click on the caption.
class MainWindow::Hook final : public desktop::WindowHook {
public:
    explicit Hook(MainWindow& window) : window_(window) {}
    desktop::LResult TakeMessage(WindowHandle target, std::uint32_t message, desktop::WParam wParam,
                                 desktop::LParam lParam) override {
        switch (message) {
            case desktop::msg::kQueryEndSession:
                window_.EndSessionNow();
                return 1;
            case desktop::msg::kEndSession:
                QMetaObject::invokeMethod(&window_, &QWidget::close, Qt::QueuedConnection);
                return 1;
            case desktop::msg::kNcLButtonDblClk:
                window_.CaptionDoubleClick();
                break;
            default:
                break;
        }
        return PassOn(target, message, wParam, lParam);
    }

private:
    MainWindow& window_;
};

class MainWindow::HotKey final : public desktop::GlobalHotKey {
public:
    HotKey(platform::desktop::HotKeyGrabber& grabber, std::function<void()> action)
        : GlobalHotKey(grabber), action_(std::move(action)) {}
    void HotKeyPressed() override { action_(); }

private:
    std::function<void()> action_;
};

MainWindow::MainWindow(MainWindowServices& services)
    : services_(services), keyPath_(services.globals.GLO_REGISTRYKEY) {
    services_.dialogs.windowShown = [this](WindowId window) {
        if (tracking_ != nullptr) {
            tracking_->AddOwnWindow(window);
        }
    };
    setObjectName(QStringLiteral("Quillon"));
    setWindowTitle(QString::fromUtf8(kMainCaption.data()));
    setWindowIcon(QIcon(QStringLiteral(":/icons/quillon.svg")));
    setWindowFlag(Qt::Tool);
    setWindowFlag(Qt::FramelessWindowHint);
    setFont(platform::window::ControlFont(services.globals.GLO_PREFER.FONTNAME, kDesignedPoints));

    caption_ = new platform::window::CaptionBar(this);
    caption_->SetTitle(windowTitle());
    caption_->onDoubleClick = [this] {
        desktop::WindowHook::Dispatch(HandleOf(this), desktop::msg::kNcLButtonDblClk, 0, 0);
    };
    client_ = new QWidget(this);
    client_->setFont(font());
    form_ = new platform::window::Form(
        *client_, MainControls(OBJECTTYPE_, TABLEOBJECTS_, spDefinition_, infoStr_),
        kMainDesignedSize);
    auto* grip = new QSizeGrip(this);
    grip->setObjectName(QStringLiteral("?SIZEGRIP"));

    const QSize client = form_->DesignedPixels();
    resize(client.width(), caption_->height() + client.height());

    BindLists();
    auto* columns = form_->Find<QTreeView>("?LIST_TABLE_COLUMNS");
    std::array<QTreeView*, 5> coloured{};
    for (std::size_t i = 0; i < kColouredLists.size(); ++i) {
        coloured[i] = form_->Find<QTreeView>(kColouredLists[i]);
    }
    tracking_ = std::make_unique<TargetTracking>(
        services_.desktop.Services(), services_.globals.GLO_PREVIOUSWINDOW, coloured,
        [this] { return services_.globals.GLO_PREFER.ACTIVELISTCOLOR; });
    StartWorker();

    // The split bar sits over the object list's last line, and takes the mouse there.
    auto* split = form_->Find("?REGIONSPLIT");
    split->setCursor(Qt::SplitVCursor);
    split->raise();
    split->installEventFilter(this);
    // The pages take no room: the lists lie where a tab strip would be, and the program turns
    // the pages by showing one list.
    for (const char* page : {"?SHEETCONTENT", "?TABTF", "?TABTC", "?TABTI", "?TABTR", "?TABSP"}) {
        form_->Find(page)->hide();
    }
    ShowPage(kFieldsPage);

    // Alert keys are registered before any hook is attached to their controls.
    auto* alerts = new platform::window::AlertKeys(client_);
    // The relations tree types the join of a relation.
    for (const char* list : {"?LIST_OBJECTS", "?LIST_TABLE_COLUMNS", "?LIST_TABLE_RELAT"}) {
        for (const int code :
             {key::kEnter, key::kCtrlEnter, key::kMouseLeft2, key::kCtrlMouseLeft2}) {
            alerts->Alert(form_->Find(list), code);
        }
    }
    for (const char* tree : {"?LIST_CONSTRAINTS", "?LIST_TABLE_INDEXES", "?LIST_TABLE_RELAT"}) {
        for (const int code : tree_key::kAll) {
            alerts->Alert(form_->Find(tree), code);
        }
    }
    alerts->Alert(columns, key::Ctrl(key::Alt('R')));
    alerts->Alert(client_, key::Alt('A'));
    alerts->Alert(client_, key::kF12);
    alerts->MapKey(key::kF1, key::kF12);
    connect(alerts, &platform::window::AlertKeys::AlertKey, this,
            [this](QWidget* control, int code) { AlertKey(control, code); });
    connect(ControlEvents::For(client_), &ControlEvents::Happened, this,
            [this](QWidget* control, ControlEvent event) { React(control, event); });
}

MainWindow::~MainWindow() {
    Release();
}

int MainWindow::ClientHeight() const {
    return form_->PresentSize().height();
}

void MainWindow::Open() {
    OBJECTTYPE_ = kTablesAndViews;
    TABLEOBJECTS_ = kFieldsDetail;
    // The aliases file is open before the first list is loaded, so that it shows the aliases.
    aliasesOpened_ = services_.dataFiles.TablesAliases.Open();
    ConnectAndLoad();
    UpdateStatus();
    form_->Display();
    // On top from the start: changing the flag of a shown window would make it a new window.
    setWindowFlag(Qt::WindowStaysOnTopHint, services_.globals.GLO_PREFER.ONTOP == 1);
    show();
    opened_ = true;

    hook_ = std::make_unique<Hook>(*this);
    hook_->Attach(HandleOf(this), 0, true);
    desktop::ForwardSessionEnd(HandleOf(this));

    auto& settings = services_.settings;
    auto* columns = form_->Find<QTreeView>("?LIST_TABLE_COLUMNS");
    if (settings.ReadValue(settings::kValueLtcOrig, keyPath_).empty()) {
        settings.WriteValue(settings::kValueLtcOrig, keyPath_,
                            platform::window::ListFormatText(columns));
    }
    const std::string current = settings.ReadValue(settings::kValueLtcCurrent, keyPath_);
    if (!current.empty()) {
        platform::window::ApplyListFormat(columns, current);
    }
    savedHeight_ = std::atoi(settings.ReadValue(settings::kValueSavedHeight, keyPath_).c_str());
    ApplyFontName();

    objectsLocator_.Init(objects_, LocatedListOf(form_->Find<QTreeView>("?LIST_OBJECTS")));
    objectsLocator_.SetSearchField(&ObjectRow::DESCRIPTION);
    columnsLocator_.Init(details_.TABLE_COLUMNS, LocatedListOf(columns));
    columnsLocator_.SetSearchField(&ColumnDetailRow::NAME);

    RegisterHotKeys(true);
    tracking_->TrackNow();

    RestoreMainWindowSettings();
    detailTop_ = form_->PlacedRect("?LIST_OBJECTS").bottom() + 2;
    PutOnTop();
}

// The detail kinds are shown while tables and views are listed and the window is high enough.
void MainWindow::ShowDetailKinds(bool heightAllows) {
    const bool shown = heightAllows && OBJECTTYPE_ == kTablesAndViews;
    for (const char* radio : {"?LOC:TABLEOBJECTS:RADIO1", "?LOC:TABLEOBJECTS:RADIO2",
                              "?LOC:TABLEOBJECTS:RADIO3", "?LOC:TABLEOBJECTS:RADIO4"}) {
        form_->Find(radio)->setVisible(shown);
    }
}

void MainWindow::React(QWidget* control, ControlEvent event) {
    const QString label = control->objectName();
    if (label == QLatin1String("?LIST_OBJECTS") && event == ControlEvent::NewSelection) {
        NewObjectSelection();
    } else if (label == QLatin1String("?LOC:TABLEOBJECTS")) {
        DetailSwitch();
    } else if (label == QLatin1String("?LOC:OBJECTTYPE")) {
        KindSwitch();
    } else if (label == QLatin1String("?BUTTONEXIT")) {
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    } else if (label == QLatin1String("?BUTTONRECONNECT")) {
        Reconnect();
    } else if (label == QLatin1String("?BUTTONPREFERENCES")) {
        Preferences();
    } else if (label == QLatin1String("?BUTTONHELP")) {
        services_.help.ShowContents(this);
        form_->Find("?LIST_OBJECTS")->setFocus();
    }
}

void MainWindow::ShowPage(std::string_view page) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kPages = {{
        {kFieldsPage, "?LIST_TABLE_COLUMNS"},
        {kConstraintsPage, "?LIST_CONSTRAINTS"},
        {kIndexesPage, "?LIST_TABLE_INDEXES"},
        {kRelationsPage, "?LIST_TABLE_RELAT"},
        {kDefinitionPage, "?LOC:SPDEFINITION"},
    }};
    for (const auto& [name, control] : kPages) {
        form_->Find(control)->setVisible(detailsShown_ && name == page);
        form_->Find(name)->setProperty("shown", name == page);
    }
}

void MainWindow::AlertKey(QWidget* control, int code) {
    const QString label = control->objectName();
    if (code == key::kF12) {
        services_.help.ShowContents(this);
    } else if (code == key::Alt('A')) {
        AliasAction();
    } else if (code == key::Ctrl(key::Alt('R'))) {
        const std::string original =
            services_.settings.ReadValue(settings::kValueLtcOrig, keyPath_);
        if (!original.empty()) {
            platform::window::ApplyListFormat(qobject_cast<QTreeView*>(control), original);
        }
    } else if (code == key::kEnter || code == key::kMouseLeft2) {
        Insert(control, false);
    } else if (code == key::kCtrlEnter || code == key::kCtrlMouseLeft2) {
        Insert(control, true);
    } else {
        TreeKey(control, code);
    }
}

void MainWindow::Reconnect() {
    auto& globals = services_.globals;
    db::LogonWindowLogic logon(services_.settings, keyPath_, globals.GLO_CONNECTIONSTRING,
                               services_.dataFiles.DBConnections, services_.messages,
                               services_.client);
    if (dialogs::LogonWindow(logon, services_.dataFiles.DBConnections, services_.dialogs,
                             globals.GLO_PREFER.FONTNAME, this) == 1) {
        // A worker of its own for the new connection: the old one may be held in the driver by
        // a server that stopped answering, and ends by itself; its answers are dropped.
        StartWorker();
        ConnectAndLoad();
    } else {
        form_->Find("?LIST_OBJECTS")->setFocus();
    }
    PutOnTop();
    UpdateStatus();
}

void MainWindow::Preferences() {
    dialogs::PreferencesWindow(services_.settings, keyPath_, services_.choosers, services_.dialogs,
                               this);
    RegisterHotKeys(false);
    services_.globals.GLO_PREFER = settings::LoadPreferences(services_.settings, keyPath_);
    tracking_->RecolourNow();
    ApplyFontName();
    PutOnTop();
}

// Registers both hot keys from their records. At opening an unset record gets the default and
// is written; after the preferences window an unset record leaves its registration as it was.
// A registration that fails is named in the status line until one succeeds.
void MainWindow::RegisterHotKeys(bool atOpening) {
    auto& grabber = services_.desktop.HotKeys();
    if (hotKey_ == nullptr) {
        hotKey_ = std::make_unique<HotKey>(grabber, [this] { ToggleFront(); });
        rollKey_ = std::make_unique<HotKey>(grabber, [this] { ToggleRoll(); });
        hotKey_->Init(HandleOf(this));
        rollKey_->Init(HandleOf(this));
        hotKey_->HOTKEYID = kHotKeyId;
        rollKey_->HOTKEYID = kRollHotKeyId;
    }
    hotKeyFailures_.clear();
    const auto registerOne = [&](HotKey& hotKey, settings::SettingsTable<HotKeyRecord> fields,
                                 const HotKeyRecord& defaults) {
        HotKeyRecord record;
        services_.settings.ReadGroup(record, fields, keyPath_);
        if (!record.IsSet()) {
            if (!atOpening) {
                return;
            }
            record = defaults;
            services_.settings.WriteGroup(record, fields, keyPath_);
        }
        static_cast<HotKeyFlags&>(hotKey) = record;
        hotKey.Unregister();
        if (hotKey.Register() != 0) {
            hotKeyFailures_ += (hotKeyFailures_.empty() ? "" : ", ") +
                               std::string(TrimTrailingBlanks(record.HOTKEYNAME));
        }
    };
    registerOne(*hotKey_, settings::HotKeyFields(), DefaultHotKey());
    registerOne(*rollKey_, settings::RollFields(), DefaultRollHotKey());
    UpdateStatus();
}

void MainWindow::UpdateStatus() {
    settings::LogonCaptionRecord logon;
    services_.settings.ReadGroup(logon, keyPath_);
    infoStr_ = "Server: " + std::string(TrimTrailingBlanks(logon.SERVER)) +
               " DB: " + std::string(TrimTrailingBlanks(logon.DATABASE));
    if (!hotKeyFailures_.empty()) {
        infoStr_ += "; " + hotKeyFailures_ +
                    (hotKeyFailures_.find(',') == std::string::npos ? " is taken" : " are taken");
    }
    form_->Display();
}

void MainWindow::ApplyFontName() {
    const std::string face(TrimTrailingBlanks(services_.globals.GLO_PREFER.FONTNAME));
    form_->ApplyFace(face, kDesignedPoints);
}

void MainWindow::PutOnTop() {
    if (services_.globals.GLO_PREFER.ONTOP != 1 || testAttribute(Qt::WA_WState_Hidden)) {
        return;
    }
    // Once on top, the window stays there for the rest of the run.
    if (!(windowFlags() & Qt::WindowStaysOnTopHint)) {
        setWindowFlag(Qt::WindowStaysOnTopHint);
        show();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (opened_ && !released_) {
        SaveMainWindowSettings();
        Release();
    }
    event->accept();
    // Qt ends the program with its last window, but a tool window does not count as one.
    QCoreApplication::quit();
}

void MainWindow::EndSessionNow() {
    requests_.reset();
    worker_.reset();  // closes the connection
    SaveMainWindowSettings();
    std::_Exit(0);
}

void MainWindow::Release() {
    if (released_) {
        return;
    }
    released_ = true;
    services_.dialogs.windowShown = {};
    tracking_.reset();
    if (rollKey_ != nullptr) {
        rollKey_->Unregister();
        rollKey_->Kill();
    }
    if (hotKey_ != nullptr) {
        hotKey_->Unregister();
        hotKey_->Kill();
    }
    // Cancels a load still running; a server that does not answer is not waited for.
    requests_.reset();
    worker_.reset();
    if (hook_ != nullptr) {
        hook_->Detach();
    }
    objectsLocator_.Kill();
    columnsLocator_.Kill();
    if (aliasesOpened_) {
        services_.dataFiles.TablesAliases.Close();
        aliasesOpened_ = false;
    }
}

void MainWindow::StartWorker() {
    requests_.reset();
    worker_ = std::make_unique<db::DatabaseWorker>([this](std::function<void()> answer) {
        // Any thread: a queued call runs on the window's thread, and never once the window is
        // gone.
        QMetaObject::invokeMethod(this, std::move(answer), Qt::QueuedConnection);
    });
    requests_ = std::make_unique<CatalogRequests>(*worker_);
    ShowLoading();
}

void MainWindow::NoteOwnWindows(const std::set<WindowId>& windows) {
    for (const WindowId window : windows) {
        tracking_->AddOwnWindow(window);
    }
}

int RunMainWindow(MainWindowServices& services, const std::function<void(MainWindow&)>& opened) {
    auto& globals = services.globals;
    globals.GLO_PREFER = settings::LoadPreferences(services.settings, globals.GLO_REGISTRYKEY);
    db::LogonWindowLogic logon(services.settings, globals.GLO_REGISTRYKEY,
                               globals.GLO_CONNECTIONSTRING, services.dataFiles.DBConnections,
                               services.messages, services.client);
    std::set<WindowId> shown;
    services.dialogs.windowShown = [&shown](WindowId window) { shown.insert(window); };
    if (dialogs::LogonWindow(logon, services.dataFiles.DBConnections, services.dialogs,
                             globals.GLO_PREFER.FONTNAME) == 0) {
        services.dialogs.windowShown = {};
        return 0;
    }
    MainWindow window(services);
    window.NoteOwnWindows(shown);
    window.Open();
    if (opened) {
        opened(window);
    }
    return QApplication::exec();
}

}  // namespace quillon::browser

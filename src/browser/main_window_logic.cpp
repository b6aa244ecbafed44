// The main window's opening and closing, its reactions, the toolbar, the status line and the
// hot keys.

#include "browser/main_window_logic.h"

#include <cstdlib>

#include "db/logon_window.h"
#include "desktop/session_end_messages.h"
#include "platform/core/text.h"

namespace quillon::browser {

// The window's own hook: the end of the user's session and the double click on the caption.
class MainWindowLogic::Hook final : public desktop::WindowHook {
public:
    explicit Hook(MainWindowLogic& window) : window_(window) {}
    desktop::LResult TakeMessage(WindowHandle target, std::uint32_t message, desktop::WParam wParam,
                                 desktop::LParam lParam) override {
        // Only the caption double click is passed on after being handled; the two session messages
        // are answered with 1 and stop here.
        switch (message) {
            case desktop::msg::kQueryEndSession:
                window_.EndSessionNow();
                return 1;
            case desktop::msg::kEndSession:
                // Posting the close lets the window close through its normal path.
                window_.view_.PostClose();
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
    MainWindowLogic& window_;
};

// Runs the action given at construction each time the registered key is pressed.
class MainWindowLogic::HotKey final : public desktop::GlobalHotKey {
public:
    HotKey(platform::desktop::HotKeyGrabber& grabber, std::function<void()> action)
        : GlobalHotKey(grabber), action_(std::move(action)) {}
    void HotKeyPressed() override { action_(); }

private:
    std::function<void()> action_;
};

// Preferences are loaded before the logon dialog opens; `shown` collects each window the dialogs
// show while it runs, and the result is true only when the dialog returns 1.
bool LogOnAtStart(MainWindowServices& services, MainWindowDialogs& dialogs,
                  std::set<WindowId>& shown) {
    auto& globals = services.globals;
    globals.GLO_PREFER = settings::LoadPreferences(services.settings, globals.GLO_REGISTRYKEY);
    db::LogonWindowLogic logon(services.settings, globals.GLO_REGISTRYKEY,
                               globals.GLO_CONNECTIONSTRING, services.dataFiles.DBConnections,
                               services.messages, services.client);
    services.dialogs.windowShown = [&shown](WindowId window) { shown.insert(window); };
    const bool proved = dialogs.LogonWindow(logon, nullptr) == 1;
    // Cleared so the lambda holding a reference to `shown` is not called after this function
    // returns.
    services.dialogs.windowShown = {};
    return proved;
}

MainWindowLogic::MainWindowLogic(MainWindowServices& services, MainView& view,
                                 MainWindowDialogs& dialogs)
    : services_(services),
      view_(view),
      dialogs_(dialogs),
      keyPath_(services.globals.GLO_REGISTRYKEY),
      colours_([this](std::size_t list, std::int32_t colour) {
          // The colour object reports a list by index; the index picks its control name from
          // kColouredLists.
          view_.SetListColour(kColouredLists[list], colour);
      }) {
    // Windows shown before ControlsBuilt creates tracking_ are not recorded here.
    services_.dialogs.windowShown = [this](WindowId window) {
        if (tracking_ != nullptr) {
            tracking_->AddOwnWindow(window);
        }
    };
}

MainWindowLogic::~MainWindowLogic() {
    // Safe to reach after Closing, because Release returns at once once released_ is set.
    Release();
}

void MainWindowLogic::ControlsBuilt() {
    tracking_ = std::make_unique<TargetTracking>(services_.desktop.Services(),
                                                 services_.globals.GLO_PREVIOUSWINDOW,
                                                 [this] { return view_.ProgramWindows(); });
    // The worker starts before Open calls ConnectAndLoad, which needs requests_.
    StartWorker();
    ShowPage(kFieldsPage);
    FocusChanged();
}

// tracking_ must exist, so this holds only after ControlsBuilt.
void MainWindowLogic::NoteOwnWindows(const std::set<WindowId>& windows) {
    for (const WindowId window : windows) {
        tracking_->AddOwnWindow(window);
    }
}

void MainWindowLogic::Open() {
    // The kind is set before ConnectAndLoad, whose LoadObjects reads loc_.OBJECTTYPE.
    loc_.OBJECTTYPE = kTablesAndViews;
    loc_.TABLEOBJECTS = kFieldsDetail;
    // The aliases file is open before the first list is loaded, so that it shows the aliases.
    aliasesOpened_ = services_.dataFiles.TablesAliases.Open();
    ConnectAndLoad();
    UpdateStatus();
    view_.ShowWindow(services_.globals.GLO_PREFER.ONTOP == 1);
    // Sized and Moved ignore the window until this is set.
    opened_ = true;

    hook_ = std::make_unique<Hook>(*this);
    hook_->Attach(view_.Handle(), 0, true);
    desktop::ForwardSessionEnd(view_.Handle());

    auto& settings = services_.settings;
    // The original column format is written only when no value is stored yet, so Ctrl+Alt+R always
    // returns to the first format ever saved.
    if (settings.ReadValue(settings::kValueLtcOrig, keyPath_).empty()) {
        settings.WriteValue(settings::kValueLtcOrig, keyPath_,
                            view_.ListFormat("?LIST_TABLE_COLUMNS"));
    }
    const std::string current = settings.ReadValue(settings::kValueLtcCurrent, keyPath_);
    if (!current.empty()) {
        view_.ApplyListFormat("?LIST_TABLE_COLUMNS", current);
    }
    // A missing value gives 0 through std::atoi.
    savedHeight_ = std::atoi(settings.ReadValue(settings::kValueSavedHeight, keyPath_).c_str());
    ApplyFontName();

    objectsLocator_.Init(objects_, view_.LocatedListOf("?LIST_OBJECTS"));
    objectsLocator_.SetSearchField(&ObjectRow::DESCRIPTION);
    columnsLocator_.Init(details_.TABLE_COLUMNS, view_.LocatedListOf("?LIST_TABLE_COLUMNS"));
    columnsLocator_.SetSearchField(&ColumnDetailRow::NAME);

    RegisterHotKeys(true);
    tracking_->TrackNow();

    RestoreMainWindowSettings();
    // The detail area starts one row below the object list: a list ending at 200 gives 201.
    detailTop_ = view_.PlacedRect("?LIST_OBJECTS").Bottom() + 1;
    PutOnTop();
}

void MainWindowLogic::React(std::string_view control, ControlEvent event) {
    if (control == "?LIST_OBJECTS" && event == ControlEvent::NewSelection) {
        NewObjectSelection();
    } else if (control == "?LOC:TABLEOBJECTS") {
        DetailSwitch();
    } else if (control == "?LOC:OBJECTTYPE") {
        // LoadObjects lists the kind now held in loc_.OBJECTTYPE.
        LoadObjects();  // the kind switch
    } else if (control == "?BUTTONEXIT") {
        view_.PostClose();
    } else if (control == "?BUTTONRECONNECT") {
        Reconnect();
    } else if (control == "?BUTTONPREFERENCES") {
        Preferences();
    } else if (control == "?BUTTONHELP") {
        ShowHelp();
        view_.Focus("?LIST_OBJECTS");
    }
}

void MainWindowLogic::AlertKey(std::string_view control, int code) {
    if (code == key::kF12) {
        ShowHelp();
    } else if (code == key::Alt('A')) {
        AliasAction();
    } else if (code == key::Ctrl(key::Alt('R'))) {
        const std::string original =
            services_.settings.ReadValue(settings::kValueLtcOrig, keyPath_);
        if (!original.empty()) {
            view_.ApplyListFormat(control, original);
        }
    } else if (code == key::kEnter || code == key::kMouseLeft2) {
        Insert(control, false);
    } else if (code == key::kCtrlEnter || code == key::kCtrlMouseLeft2) {
        Insert(control, true);
    } else {
        // TreeKey leaves any control that is not one of the three trees unchanged.
        TreeKey(control, code);
    }
}

void MainWindowLogic::FocusChanged() {
    const std::string focus = view_.FocusedControl();
    std::optional<std::size_t> focused;
    // No match leaves `focused` empty, so no list takes the active colour.
    for (std::size_t i = 0; i < kColouredLists.size(); ++i) {
        if (focus == kColouredLists[i]) {
            focused = i;
        }
    }
    colours_.FocusOn(focused, services_.globals.GLO_PREFER.ACTIVELISTCOLOR);
}

void MainWindowLogic::ShowHelp() {
    services_.help.ShowContents(view_.Handle());
}

void MainWindowLogic::Reconnect() {
    auto& globals = services_.globals;
    db::LogonWindowLogic logon(services_.settings, keyPath_, globals.GLO_CONNECTIONSTRING,
                               services_.dataFiles.DBConnections, services_.messages,
                               services_.client);
    // Only a result of 1 from the logon dialog counts as a new connection.
    if (dialogs_.LogonWindow(logon, view_.Handle()) == 1) {
        // A worker of its own for the new connection: the old one may be held in the driver by
        // a server that stopped answering, and ends by itself; its answers are dropped.
        StartWorker();
        ConnectAndLoad();
    } else {
        view_.Focus("?LIST_OBJECTS");
    }
    PutOnTop();
    UpdateStatus();
}

void MainWindowLogic::Preferences() {
    dialogs_.PreferencesWindow(view_.Handle());
    // Hot key records left unset in the preferences keep their registration.
    RegisterHotKeys(false);
    services_.globals.GLO_PREFER = settings::LoadPreferences(services_.settings, keyPath_);
    // The remembered colours are forgotten so FocusChanged paints with the newly loaded
    // ACTIVELISTCOLOR.
    colours_.Forget();
    FocusChanged();
    ApplyFontName();
    PutOnTop();
}

// Registers both hot keys from their records. At opening an unset record gets the default and
// is written; after the preferences window an unset record leaves its registration as it was.
// A registration that fails is named in the status line until one succeeds.
void MainWindowLogic::RegisterHotKeys(bool atOpening) {
    auto& grabber = services_.desktop.HotKeys();
    // The two hot key objects are created and given their ids once; later calls only register them
    // again.
    if (hotKey_ == nullptr) {
        hotKey_ = std::make_unique<HotKey>(grabber, [this] { ToggleFront(); });
        rollKey_ = std::make_unique<HotKey>(grabber, [this] { ToggleRoll(); });
        hotKey_->Init(view_.Handle());
        rollKey_->Init(view_.Handle());
        hotKey_->HOTKEYID = kHotKeyId;
        rollKey_->HOTKEYID = kRollHotKeyId;
    }
    // Failures are rebuilt on every call, so a key that now registers drops out of the status
    // line.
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
        // The record's key settings are copied into the HotKeyFlags part of the hot key before it
        // is registered.
        static_cast<HotKeyFlags&>(hotKey) = record;
        hotKey.Unregister();
        // A nonzero result counts as a failure: two failures named A and B give "A, B".
        if (hotKey.Register() != 0) {
            hotKeyFailures_ += (hotKeyFailures_.empty() ? "" : ", ") +
                               std::string(TrimTrailingBlanks(record.HOTKEYNAME));
        }
    };
    registerOne(*hotKey_, settings::HotKeyFields(), DefaultHotKey());
    registerOne(*rollKey_, settings::RollFields(), DefaultRollHotKey());
    UpdateStatus();
}

void MainWindowLogic::UpdateStatus() {
    settings::LogonCaptionRecord logon;
    services_.settings.ReadGroup(logon, keyPath_);
    // With failures A and B the line reads "Server: S DB: D; A, B are taken"; with A alone, "A is
    // taken".
    loc_.INFOSTR = "Server: " + std::string(TrimTrailingBlanks(logon.SERVER)) +
                   " DB: " + std::string(TrimTrailingBlanks(logon.DATABASE));
    if (!hotKeyFailures_.empty()) {
        loc_.INFOSTR +=
            "; " + hotKeyFailures_ +
            (hotKeyFailures_.find(',') == std::string::npos ? " is taken" : " are taken");
    }
    view_.Display();
}

void MainWindowLogic::ApplyFontName() {
    view_.ApplyFontFace(TrimTrailingBlanks(services_.globals.GLO_PREFER.FONTNAME));
}

void MainWindowLogic::PutOnTop() {
    if (services_.globals.GLO_PREFER.ONTOP == 1) {
        view_.PutOnTop();
    }
}

void MainWindowLogic::Closing() {
    // Only after Open and before Release; later calls do nothing.
    if (opened_ && !released_) {
        SaveMainWindowSettings();
        Release();
    }
}

void MainWindowLogic::EndSessionNow() {
    // As in Release, the requests go before the worker they refer to.
    requests_.reset();
    worker_.reset();  // closes the connection
    SaveMainWindowSettings();
    view_.EndProgramNow();
}

void MainWindowLogic::Release() {
    if (released_) {
        return;
    }
    released_ = true;
    // Cleared first so no dialog shown during the release calls into the tracking that is reset
    // next.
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
    // Closed only when Open opened it.
    if (aliasesOpened_) {
        services_.dataFiles.TablesAliases.Close();
        aliasesOpened_ = false;
    }
}

void MainWindowLogic::SaveMainWindowSettings() {
    auto& settings = services_.settings;
    settings.WriteValue(settings::kValueLtcCurrent, keyPath_,
                        view_.ListFormat("?LIST_TABLE_COLUMNS"));
    settings.WriteValue(settings::kValueSplitYPos, keyPath_,
                        std::to_string(view_.PlacedRect("?REGIONSPLIT").y));
    settings.WriteValue(settings::kValueSavedHeight, keyPath_, std::to_string(savedHeight_));
    SaveMainWindowRect(settings, keyPath_, view_.WindowRect());
}

void MainWindowLogic::RestoreMainWindowSettings() {
    auto& settings = services_.settings;
    if (const auto window = ReadMainWindowRect(settings, keyPath_)) {
        view_.SetWindowRect(*window);
    }
    // A missing or zero split position leaves the layout as designed.
    const int split = std::atoi(settings.ReadValue(settings::kValueSplitYPos, keyPath_).c_str());
    if (split != 0) {
        ApplySplit(RestoreSplit(PresentSplit(), split, view_.ClientHeight()));
    }
    // The size rules run after the stored rectangle and split are applied, so they judge the
    // restored height.
    ApplySizeRules();
}

}  // namespace quillon::browser

// The main window's rules on its logic alone: a view, dialogs, desktop and window layer in
// memory, a catalog behind the database fake on the real database worker, and real settings and
// data files in a temporary folder.

#include "browser/main_window_logic.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "desktop/window_hook.h"
#include "platform/store/ini_file.h"
#include "platform/store/settings_file_store.h"
#include "settings/settings_records.h"
#include "support/fake_catalog_database.h"
#include "support/fake_choosers.h"
#include "support/fake_desktop.h"
#include "support/fake_main_view.h"
#include "support/fake_window_layer.h"
#include "support/recording_message_box.h"
#include "support/temp_dir.h"

namespace quillon::browser {
namespace {

using testing::CatalogColumn;
using testing::CatalogTable;

constexpr WindowId kEditor = 700;

// Counts the requests for the help's contents.
class CountingHelp final : public Help {
public:
    void ShowContents(WindowHandle) override { ++shown; }
    int shown = 0;
};

class MainWindowLogicTest : public ::testing::Test {
protected:
    MainWindowLogicTest() {
        SetCurrentWindowLayer(&layer_);
        globals_.GLO_REGISTRYKEY = settings::kRegistryKey;
        globals_.GLO_PREFER = settings::LoadPreferences(settings_, globals_.GLO_REGISTRYKEY);
        globals_.GLO_CONNECTIONSTRING = "Server=SRV1;Database=Sales";
        settings::LogonRecord logon{"SRV1", "Sales", "demo", 0, 0};
        settings_.WriteGroup(logon, globals_.GLO_REGISTRYKEY);
        catalog_.tables = {{"Sales", "dbo", "Orders", "TABLE", 1},
                           {"Sales", "dbo", "Customers", "TABLE", 2}};
        catalog_.columns = {{"dbo", "Orders", "OrderID", "int"},
                            {"dbo", "Orders", "CustomerID", "int"},
                            {"dbo", "Customers", "CustomerID", "int"}};
        catalog_.Serve(server_);
        server_.answers["SELECT SCHEMA_NAME() AS result"] = {{"result"}, {{std::string("dbo")}}};
        view_->handle = layer_.NewWindow();
        ours_ = layer_.DesktopIdOf(view_->handle);
        view_->desktopWindow = ours_;
        session_.desktop.stacking = {ours_, kEditor};
        globals_.GLO_PREVIOUSWINDOW = kEditor;
    }
    ~MainWindowLogicTest() override {
        logic_.reset();
        SetCurrentWindowLayer(nullptr);
    }

    // A new logic on the same settings, files and view, as at the program's next start.
    void Make() {
        logic_.reset();
        logic_ = std::make_unique<MainWindowLogic>(services_, *view_, dialogs_);
        view_->react = [this](const std::string& control, ControlEvent event) {
            logic_->React(control, event);
        };
        logic_->ControlsBuilt();
    }
    // Opens the window and waits until every load it asked for is shown.
    void Open() {
        Make();
        logic_->Open();
        Settle();
    }
    void Settle() {
        for (int round = 0; round < 200 && (logic_->Loading() || !view_->events.empty()); ++round) {
            view_->tasks.WaitForPosted(1);
            view_->RunPosted();
        }
        ASSERT_FALSE(logic_->Loading());
    }
    std::string Value(const char* name) {
        return settings_.ReadValue(name, globals_.GLO_REGISTRYKEY);
    }
    std::vector<std::string> Objects() {
        std::vector<std::string> rows;
        for (int i = 1; i <= logic_->Objects().Records(); ++i) {
            rows.push_back(logic_->Objects().At(i)->DESCRIPTION);
        }
        return rows;
    }
    std::vector<std::string> Columns() {
        std::vector<std::string> rows;
        const auto& columns = logic_->Details().TABLE_COLUMNS;
        for (int i = 1; i <= columns.Records(); ++i) {
            rows.push_back(columns.At(i)->NAME);
        }
        return rows;
    }
    std::string Status() { return logic_->StatusText(); }

    testing::FakeWindowLayer layer_;
    WindowId ours_ = 0;
    testing::TempDir dir_;
    testing::RecordingMessageBox messages_;
    settings::DataFiles files_{dir_.path(), std::string(settings::kFileOwnerPassword), messages_};
    platform::store::SettingsFileStore store_{dir_.path() / "config"};
    settings::RegistrySettings settings_{store_};
    settings::Globals globals_;
    testing::FakeCatalog catalog_;
    testing::FakeServer server_;
    testing::FakeClient client_{server_};
    testing::FakeDesktopSession session_;
    CountingHelp help_;
    testing::FakeChoosers choosers_;
    platform::store::IniFile ini_{dir_.path() / "quillon.INI"};
    dialogs::DialogServices dialogServices_{ini_, help_, false};
    MainWindowServices services_{settings_, globals_, files_,    session_,       client_,
                                 messages_, help_,    choosers_, dialogServices_};
    std::unique_ptr<testing::FakeMainView> view_ = std::make_unique<testing::FakeMainView>();
    testing::FakeMainWindowDialogs dialogs_;
    std::unique_ptr<MainWindowLogic> logic_;
};

// The start: the preferences are loaded before the connect window shows; left without a
// connection, the main window does not open; the windows it showed are noted as the program's.
TEST_F(MainWindowLogicTest, TheConnectWindowDecidesWhetherTheMainWindowOpens) {
    settings::PreferRecord prefer;
    prefer.FLAGSET = 1;
    prefer.FONTNAME = "DejaVu Serif";
    settings_.WriteGroup(prefer, globals_.GLO_REGISTRYKEY);
    for (const int result : {0, 1}) {
        SCOPED_TRACE(result);
        globals_.GLO_PREFER = {};
        std::string faceAtLogon;
        dialogs_.onLogon = [&](db::LogonWindowLogic&) {
            faceAtLogon = globals_.GLO_PREFER.FONTNAME;
            dialogServices_.windowShown(900);
            return result;
        };
        std::set<WindowId> shown;
        EXPECT_EQ(LogOnAtStart(services_, dialogs_, shown), result == 1);
        EXPECT_EQ(faceAtLogon, "DejaVu Serif");
        EXPECT_EQ(shown, std::set<WindowId>{900});
        EXPECT_EQ(dialogs_.logonOwners.back(), nullptr);
        EXPECT_FALSE(dialogServices_.windowShown) << "nothing is noted after it";
    }
}

TEST_F(MainWindowLogicTest, FirstStartStoresTheDesignedLayoutAndShowsTheServer) {
    Open();
    EXPECT_EQ(Value("LTC_ORIG"), "93L(2)|_M@s255@155L(2)|_M@s255@");
    EXPECT_EQ(Status(), "Server: SRV1 DB: Sales");
    EXPECT_TRUE(view_->visible);
    EXPECT_EQ(view_->clientHeight, 187) << "no stored layout: the designed one";
    EXPECT_EQ(Objects(), (std::vector<std::string>{"Customers", "Orders"}));
    // Row 1 selected, its fields loaded through the posted new selection.
    EXPECT_EQ(view_->selected["?LIST_OBJECTS"], 1);
    EXPECT_EQ(Columns(), std::vector<std::string>{"CustomerID"});
    EXPECT_FALSE(view_->waitCursor);
    // The default hot keys are stored and held.
    EXPECT_EQ(session_.hotKeys.held.size(), 2u);
    EXPECT_FALSE(Value("HOTKEY:HOTKEYNAME").empty());
    EXPECT_TRUE(messages_.messages.empty());
}

TEST_F(MainWindowLogicTest, AFailedOpenShowsTheMessageAndTheTypedServer) {
    server_.acceptOpen = false;
    Open();
    EXPECT_EQ(messages_.messages.size(), 1u);
    EXPECT_TRUE(Objects().empty());
    EXPECT_EQ(Status(), "Server: SRV1 DB: Sales");
    EXPECT_EQ(view_->focus, "?LIST_OBJECTS");
}

TEST_F(MainWindowLogicTest, OnTopFromTheStartOnlyWithThePreference) {
    for (const std::uint8_t onTop : {0, 1}) {
        globals_.GLO_PREFER.ONTOP = onTop;
        view_->putOnTop = 0;
        Open();
        EXPECT_EQ(view_->onTopShown, onTop == 1);
        EXPECT_EQ(view_->putOnTop > 0, onTop == 1);
    }
}

// Closing saves the fields layout, the split, the saved height and the window's rectangle; the
// next start puts them back.
TEST_F(MainWindowLogicTest, ClosingSavesTheLayoutAndTheNextStartRestoresIt) {
    Open();
    view_->formats["?LIST_TABLE_COLUMNS"] = "60L(2)|_M@s255@155L(2)|_M@s255@";
    view_->windowRect = {40, 60, 320, 500};
    logic_->SplitPressed();
    logic_->SplitDragged(70);
    logic_->SplitReleased();
    const Box split = view_->rects["?REGIONSPLIT"];
    ASSERT_NE(split.y, 80) << "the drag moved the bar";
    logic_->ToggleRoll();  // rolled up: the height to come back to is kept
    logic_->Closing();
    EXPECT_EQ(Value("LTC_CURRENT"), "60L(2)|_M@s255@155L(2)|_M@s255@");
    EXPECT_EQ(Value("SPLIT_YPOS"), std::to_string(split.y));
    EXPECT_EQ(Value("SAVED_HEIGHT"), "187");
    EXPECT_EQ(Value("MAIN:XPOS"), "40");
    EXPECT_EQ(Value("MAIN:HEIGHT"), "500");
    EXPECT_TRUE(session_.hotKeys.held.empty()) << "released";

    logic_.reset();
    view_ = std::make_unique<testing::FakeMainView>();
    view_->handle = layer_.NewWindow();
    ours_ = layer_.DesktopIdOf(view_->handle);
    view_->desktopWindow = ours_;
    Open();
    EXPECT_EQ(view_->formats["?LIST_TABLE_COLUMNS"], "60L(2)|_M@s255@155L(2)|_M@s255@");
    EXPECT_EQ(view_->windowRect, (Box{40, 60, 320, 500}));
    EXPECT_EQ(view_->rects["?REGIONSPLIT"].y, split.y);
    EXPECT_EQ(logic_->SavedHeight(), 187);
}

TEST_F(MainWindowLogicTest, TheEndOfTheSessionSavesAndEndsAtOnce) {
    Open();
    view_->windowRect = {11, 12, 300, 400};
    const int closesBefore = server_.closes;
    EXPECT_EQ(desktop::WindowHook::Dispatch(view_->handle, msg::kQueryEndSession, 0, 0), 1);
    EXPECT_TRUE(view_->ended);
    EXPECT_EQ(Value("MAIN:XPOS"), "11");
    EXPECT_FALSE(Value("LTC_CURRENT").empty());
    EXPECT_GT(server_.closes, closesBefore) << "the connection is closed";
    EXPECT_EQ(view_->closeRequests, 0);
    EXPECT_EQ(desktop::WindowHook::Dispatch(view_->handle, msg::kEndSession, 1, 0), 1);
    EXPECT_EQ(view_->closeRequests, 1);
}

struct ReconnectCase {
    const char* what;
    bool proved;
    std::vector<std::string> opened;  // connection strings opened after the first
};

// A reconnect that is left keeps the old connection, yet the status line names the server and
// database last typed; a proved one opens the new connection and loads its list.
TEST_F(MainWindowLogicTest, ReconnectKeepsOrReplacesTheConnection) {
    const ReconnectCase cases[] = {
        {"left after a failed test", false, {}},
        {"proved", true, {"<new>"}},
    };
    for (const ReconnectCase& c : cases) {
        SCOPED_TRACE(c.what);
        settings::LogonRecord logon{"SRV1", "Sales", "demo", 0, 0};
        settings_.WriteGroup(logon, globals_.GLO_REGISTRYKEY);
        globals_.GLO_CONNECTIONSTRING = "Server=SRV1;Database=Sales";
        globals_.GLO_PREFER.ONTOP = 1;
        Open();
        server_.opened.clear();
        view_->putOnTop = 0;
        view_->focus.clear();
        std::string typed;
        dialogs_.onLogon = [&](db::LogonWindowLogic& window) {
            window.Open();
            window.logon.SERVER = "SRV2";
            window.logon.DATABASE = "Stock";
            server_.acceptOpen = c.proved;
            struct : db::LogonView {
                void ShowStatus(std::string_view) override {}
                void SetWaitCursor(bool) override {}
            } shown;
            const bool ok = window.Ok(shown);
            server_.opened.clear();  // the connect window's own test
            server_.acceptOpen = true;
            typed = globals_.GLO_CONNECTIONSTRING;
            return ok ? 1 : 0;
        };
        logic_->React("?BUTTONRECONNECT", ControlEvent::Accepted);
        Settle();
        EXPECT_EQ(Status(), "Server: SRV2 DB: Stock");
        EXPECT_GT(view_->putOnTop, 0);
        EXPECT_EQ(dialogs_.logonOwners.back(), view_->handle);
        if (c.proved) {
            EXPECT_EQ(server_.opened, std::vector<std::string>{typed});
            EXPECT_EQ(view_->selected["?LIST_OBJECTS"], 1);
        } else {
            EXPECT_TRUE(server_.opened.empty()) << "the old connection stays";
            EXPECT_EQ(view_->focus, "?LIST_OBJECTS");
            EXPECT_EQ(Objects().size(), 2u);
        }
        dialogs_.onLogon = {};
    }
}

// Switching "on top" off leaves the window on top until the next start; the font face and the
// active colour change at once.
TEST_F(MainWindowLogicTest, PreferencesApplyTheFaceAndColourButNeverLeaveTheTop) {
    globals_.GLO_PREFER.ONTOP = 1;
    Open();
    view_->Focus("?LIST_TABLE_COLUMNS");
    logic_->FocusChanged();
    const std::int32_t before = globals_.GLO_PREFER.ACTIVELISTCOLOR;
    dialogs_.onPreferences = [&] {
        settings::PreferRecord prefer = globals_.GLO_PREFER;
        prefer.FLAGSET = 1;
        prefer.ONTOP = 0;
        prefer.FONTNAME = "DejaVu Serif  ";
        prefer.ACTIVELISTCOLOR = 0x00FF00;
        settings_.WriteGroup(prefer, globals_.GLO_REGISTRYKEY);
    };
    view_->putOnTop = 0;
    view_->onTopShown = true;
    logic_->React("?BUTTONPREFERENCES", ControlEvent::Accepted);
    ASSERT_NE(before, 0x00FF00);
    EXPECT_EQ(dialogs_.preferences, 1);
    EXPECT_EQ(view_->fontFace, "DejaVu Serif");
    EXPECT_EQ(view_->colours["?LIST_TABLE_COLUMNS"], 0x00FF00);
    EXPECT_EQ(view_->putOnTop, 0) << "nothing takes the window off the top";
    EXPECT_EQ(session_.hotKeys.held.size(), 2u);
}

struct FocusCase {
    const char* focus;
    const char* active;  // the list with the active colour afterwards
};

// The list that last had the focus keeps the active colour; a focus elsewhere changes nothing.
TEST_F(MainWindowLogicTest, TheActiveColourFollowsTheFocusAmongTheLists) {
    Open();
    const FocusCase cases[] = {
        {"?LIST_TABLE_COLUMNS", "?LIST_TABLE_COLUMNS"},
        {"?BUTTONRECONNECT", "?LIST_TABLE_COLUMNS"},
        {"", "?LIST_TABLE_COLUMNS"},
        {"?LIST_OBJECTS", "?LIST_OBJECTS"},
        {"?LIST_TABLE_RELAT", "?LIST_TABLE_RELAT"},
    };
    for (const FocusCase& c : cases) {
        SCOPED_TRACE(c.focus);
        view_->focus = c.focus;
        logic_->FocusChanged();
        for (const std::string_view list : kColouredLists) {
            EXPECT_EQ(view_->colours[std::string(list)],
                      list == c.active ? globals_.GLO_PREFER.ACTIVELISTCOLOR : kNoColour)
                << list;
        }
    }
    const int changes = view_->colourChanges;
    logic_->FocusChanged();
    EXPECT_EQ(view_->colourChanges, changes) << "no colour set again that is set already";
}

struct HotKeyCase {
    const char* what;
    int refuse;
    const char* status;
};

TEST_F(MainWindowLogicTest, ATakenHotKeyIsNamedInTheStatusLine) {
    const HotKeyCase cases[] = {
        {"both free", 0, "Server: SRV1 DB: Sales"},
        {"both taken", 1409, "Server: SRV1 DB: Sales; Win+Space, Win+Z are taken"},
    };
    for (const HotKeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        session_.hotKeys.refuseWith = c.refuse;
        Open();
        EXPECT_EQ(Status(), c.status);
    }
}

struct RollCase {
    const char* what;
    bool byHotKey;
    int heightBefore;
    int heightAfter;
    WindowId foregroundAfter;
};

// The roll hot key rolls up and gives the keyboard to the editor, and back down; the double
// click on the caption rolls alike but leaves the foreground where it is.
TEST_F(MainWindowLogicTest, RollingUpAndDown) {
    Open();
    const RollCase cases[] = {
        {"hot key, up", true, 187, 0, kEditor},
        {"hot key, down", true, 0, 187, ours_},
        {"caption, up", false, 187, 0, ours_},
        {"caption, down", false, 0, 187, ours_},
    };
    for (const RollCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(view_->clientHeight, c.heightBefore);
        session_.desktop.foreground = ours_;
        if (c.byHotKey) {
            session_.hotKeys.Press(ours_, kRollHotKeyId);
        } else {
            desktop::WindowHook::Dispatch(view_->handle, msg::kNcLButtonDblClk, 0, 0);
        }
        EXPECT_EQ(view_->clientHeight, c.heightAfter);
        EXPECT_EQ(session_.desktop.foreground, c.foregroundAfter);
    }
}

// The front hot key sends the window back to the editor and brings it forward again; while one
// of its dialogs is open it is not brought forward.
TEST_F(MainWindowLogicTest, TheFrontHotKeyTogglesTheForeground) {
    Open();
    session_.desktop.foreground = ours_;
    session_.hotKeys.Press(ours_, kHotKeyId);
    EXPECT_EQ(session_.desktop.foreground, kEditor);
    EXPECT_EQ(session_.desktop.raised, std::vector<WindowId>{kEditor});
    session_.hotKeys.Press(ours_, kHotKeyId);
    EXPECT_EQ(session_.desktop.foreground, ours_);
    EXPECT_EQ(view_->broughtForward, 1);

    session_.desktop.foreground = kEditor;
    view_->modalOpen = true;
    session_.hotKeys.Press(ours_, kHotKeyId);
    EXPECT_EQ(session_.desktop.foreground, kEditor);
    EXPECT_EQ(view_->broughtForward, 1);
}

TEST_F(MainWindowLogicTest, TheAliasActionOpensTheAliasWindowOnlyForATable) {
    Open();
    dialogs_.onAlias = [&](const dialogs::AliasedTable& table) {
        dialogs::AliasWindowLogic window(files_.TablesAliases, table);
        window.Open();
        window.ALIASNAME = "c";
        window.SetAlias();
        return window.result;
    };
    view_->putOnTop = 0;
    globals_.GLO_PREFER.ONTOP = 1;
    logic_->AlertKey("", key::Alt('A'));
    ASSERT_EQ(dialogs_.aliasTables.size(), 1u);
    EXPECT_EQ(dialogs_.aliasTables[0].name, "Customers");
    EXPECT_EQ(Objects().front(), "Customers AS c");
    EXPECT_EQ(view_->putOnTop, 1);

    // Procedures listed: no table to alias.
    logic_->Variables().OBJECTTYPE = kProcedures;
    logic_->React("?LOC:OBJECTTYPE", ControlEvent::Accepted);
    Settle();
    logic_->AlertKey("", key::Alt('A'));
    EXPECT_EQ(dialogs_.aliasTables.size(), 1u);
}

struct InsertCase {
    const char* list;
    int key;
    const char* typed;
};

TEST_F(MainWindowLogicTest, EnterAndDoubleClickTypeIntoTheTarget) {
    Open();
    view_->selected["?LIST_TABLE_COLUMNS"] = 1;
    const InsertCase cases[] = {
        {"?LIST_OBJECTS", key::kEnter, "Customers"},
        {"?LIST_OBJECTS", key::kCtrlMouseLeft2, "Customers,"},
        {"?LIST_TABLE_COLUMNS", key::kMouseLeft2, "CustomerID"},
        {"?LIST_TABLE_COLUMNS", key::kCtrlEnter, "CustomerID,"},
    };
    for (const InsertCase& c : cases) {
        SCOPED_TRACE(c.typed);
        session_.desktop.foreground = ours_;
        session_.paster.pastes.clear();
        logic_->AlertKey(c.list, c.key);
        EXPECT_EQ(session_.paster.pastes,
                  (std::vector<testing::FakeClipboardPaster::Paste>{{c.typed, kEditor}}));
    }
}

// Enter in the fields list while the new selection's fields are on their way types the field of
// that selection once they are shown, never one of the table shown before.
TEST_F(MainWindowLogicTest, EnterWhileTheFieldsAreOnTheirWayWaitsForThem) {
    Open();
    view_->selected["?LIST_OBJECTS"] = 2;  // Orders
    logic_->React("?LIST_OBJECTS", ControlEvent::NewSelection);
    ASSERT_TRUE(logic_->Loading());
    view_->selected["?LIST_TABLE_COLUMNS"] = 2;
    logic_->AlertKey("?LIST_TABLE_COLUMNS", key::kEnter);
    EXPECT_TRUE(session_.paster.pastes.empty());
    Settle();
    ASSERT_EQ(session_.paster.pastes.size(), 1u);
    EXPECT_EQ(session_.paster.pastes[0].text, "CustomerID");
    EXPECT_EQ(Columns(), (std::vector<std::string>{"OrderID", "CustomerID"}));
}

TEST_F(MainWindowLogicTest, TheToolbarAndWindowKeys) {
    Open();
    logic_->React("?BUTTONEXIT", ControlEvent::Accepted);
    EXPECT_EQ(view_->closeRequests, 1);

    view_->focus = "?BUTTONHELP";
    logic_->React("?BUTTONHELP", ControlEvent::Accepted);
    EXPECT_EQ(help_.shown, 1);
    EXPECT_EQ(view_->focus, "?LIST_OBJECTS");
    logic_->AlertKey("", key::kF12);
    EXPECT_EQ(help_.shown, 2);

    // Ctrl+Alt+R gives the fields list its designed layout back.
    view_->formats["?LIST_TABLE_COLUMNS"] = "20L(2)|_M@s255@20L(2)|_M@s255@";
    logic_->AlertKey("?LIST_TABLE_COLUMNS", key::Ctrl(key::Alt('R')));
    EXPECT_EQ(view_->formats["?LIST_TABLE_COLUMNS"], "93L(2)|_M@s255@155L(2)|_M@s255@");
}

// A window moved off the left or top edge comes back to 1, unless /NEGXY allows it.
TEST_F(MainWindowLogicTest, AMovedWindowIsClampedToTheScreen) {
    Open();
    for (const bool negative : {false, true}) {
        globals_.negativePositionsAllowed = negative;
        view_->windowRect = {-30, -5, 300, 400};
        logic_->Moved();
        EXPECT_EQ(view_->windowRect.x, negative ? -30 : 1);
        EXPECT_EQ(view_->windowRect.y, negative ? -5 : 1);
    }
}

// A low window hides the detail area, then the detail kinds, then the toolbar.
TEST_F(MainWindowLogicTest, ALowWindowHidesItsPartsInTurn) {
    Open();
    struct Case {
        int height;
        bool details;
        bool kinds;
        bool toolbar;
    };
    const Case cases[] = {
        {187, true, true, true},
        {20, false, false, true},
        {5, false, false, false},
        {187, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        view_->clientHeight = c.height;
        logic_->Sized();
        EXPECT_EQ(view_->shown["?LIST_TABLE_COLUMNS"], c.details);
        EXPECT_EQ(view_->shown["?LOC:INFOSTR"], c.details);
        EXPECT_EQ(view_->shown["?LOC:TABLEOBJECTS:RADIO2"], c.kinds);
        EXPECT_EQ(view_->shown["?BUTTONEXIT"], c.toolbar);
    }
}

}  // namespace
}  // namespace quillon::browser

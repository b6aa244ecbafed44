// The four modal windows on a real X server with a window manager, driven by key presses and
// clicks on their widgets, with real data files and settings in a temporary folder, and the
// connect window against catalog-server through the real ODBC driver.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "db/logon_window.h"
#include "dialogs/alias_dialog.h"
#include "dialogs/logon_dialog.h"
#include "dialogs/preferences_dialog.h"
#include "dialogs/saved_connections_dialog.h"
#include "platform/odbc/odbc_client.h"
#include "platform/store/settings_file_store.h"
#include "platform/window/control_events.h"
#include "platform/window/qt_message_box.h"
#include "settings/data_files.h"
#include "settings/globals.h"
#include "support/catalog_server_process.h"
#include "support/fake_choosers.h"
#include "support/fake_help.h"
#include "support/modal.h"
#include "support/recording_message_box.h"
#include "support/temp_dir.h"

namespace quillon::dialogs {
namespace {

using platform::window::ControlEvents;
using testing::WhenModal;

// Looks a control up by its object name, which the dialogs set to their control labels; a miss is
// recorded as a failure naming the label.
template <class Widget = QWidget>
Widget* Find(QWidget* window, const char* label) {
    auto* found = window->findChild<Widget*>(QString::fromLatin1(label));
    EXPECT_NE(found, nullptr) << label;
    return found;
}

std::string Text(QWidget* window, const char* label) {
    return Find<QLineEdit>(window, label)->text().toStdString();
}

// Clears the entry the way a user would, select all then Backspace, and types the text key by key
// so the dialog's own key handling runs; an empty text just clears.
void Type(QWidget* window, const char* label, const std::string& text) {
    auto* entry = Find<QLineEdit>(window, label);
    entry->setFocus();
    entry->selectAll();
    QTest::keyClick(entry, Qt::Key_Backspace);
    QTest::keyClicks(entry, QString::fromStdString(text));
}

// Clicks the middle of the control, so a check box toggles and a button emits clicked as for a
// real mouse click.
void Click(QWidget* window, const char* label) {
    QWidget* control = Find(window, label);
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}

// Reads the first column of every row of the ?LIST tree, which is how the saved-connections window
// shows each record.
std::vector<std::string> ListRows(QWidget* window) {
    auto* list = Find<QTreeView>(window, "?LIST");
    std::vector<std::string> rows;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        rows.push_back(list->model()->index(row, 0).data().toString().toStdString());
    }
    return rows;
}

// Every test gets a fresh temporary folder holding the data files, the settings store and the INI
// file. Members are built in declaration order, so dir_ must stay ahead of the members that take
// its path, and ini_ and help_ ahead of services_.
class DialogsGuiTest : public ::testing::Test {
protected:
    // Returns the settings file as text, or an empty string when nothing has been written yet and
    // the file does not exist.
    std::string SettingsText() const {
        std::ifstream in(dir_.path() / "config/Brackwell/Quillon.conf");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Inserts one saved connection for database Sales; an ASSERT failing inside ends only this
    // helper, not the calling test.
    void SaveConnection(const std::string& server, const std::string& user, std::uint8_t trusted,
                        const std::string& password = "secret") {
        auto& file = files_.DBConnections;
        ASSERT_TRUE(file.Open());
        file.ClearRecord();
        file.buffer.SERVER = server;
        file.buffer.DATABASE = "Sales";
        file.buffer.USERNAME = user;
        file.buffer.PWD = password;
        file.buffer.FLAGTRUSTEDCONN = trusted;
        ASSERT_EQ(file.Insert(platform::store::Report::No), platform::store::StoreStatus::Ok);
        file.Close();
    }

    testing::TempDir dir_;
    // Collects the messages the data files report, so tests can count and read them instead of
    // facing a box.
    testing::RecordingMessageBox reporter_;
    settings::DataFiles files_{dir_.path(), std::string(settings::kFileOwnerPassword), reporter_};
    platform::store::SettingsFileStore store_{dir_.path() / "config"};
    settings::RegistrySettings settings_{store_};
    std::string keyPath_ = std::string(settings::kRegistryKey);
    platform::store::IniFile ini_{dir_.path() / "quillon.INI"};
    testing::FakeHelp help_;
    DialogServices services_{ini_, help_, false};
    std::string connectionString_;
    platform::odbc::OdbcClient client_;
    testing::FakeChoosers choosers_;
};

// The logon logic reports through a real message box, so a failed connect opens a modal window the
// test has to answer.
class LogonGuiTest : public DialogsGuiTest {
protected:
    // Builds fresh logic for each run and returns the window's result: 1 after a successful
    // connect, 0 after Cancel in these tests.
    int RunLogon() {
        db::LogonWindowLogic logic(settings_, keyPath_, connectionString_, files_.DBConnections,
                                   messages_, client_);
        return LogonWindow(logic, files_.DBConnections, services_, "MS Sans Serif");
    }

    platform::window::QtMessageBox messages_;
};

TEST_F(LogonGuiTest, FirstStartIsEmptyWithTheFocusOnTheServerAndF1ShowsTheHelp) {
    std::string focused;
    std::vector<std::string> entries;
    bool trusted = true;
    // WhenModal queues the callback for the next modal window and returns a flag telling whether
    // it ran; the flag is checked after RunLogon returns, once the window is closed.
    const auto ran = WhenModal([&](QWidget* window) {
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Connect to MS SQL Server"));
        QWidget* focus = window->focusWidget();
        ASSERT_NE(focus, nullptr);
        focused = focus->objectName().toStdString();
        for (const char* label :
             {"?LOGON:SERVER", "?LOGON:DATABASE", "?LOGON:USERNAME", "?LOGON:PASSWORD"}) {
            entries.push_back(Text(window, label));
        }
        trusted = Find<QCheckBox>(window, "?LOGON:USETRUSTEDCONNECTION")->isChecked();
        // F1 from the focused entry must reach the help service exactly once.
        QTest::keyClick(focus, Qt::Key_F1);
        Click(window, "?BUTTONCANCEL");
    });
    EXPECT_EQ(RunLogon(), 0);
    ASSERT_TRUE(*ran);
    EXPECT_EQ(focused, "?LOGON:SERVER");
    EXPECT_EQ(entries, (std::vector<std::string>{"", "", "", ""}));
    EXPECT_FALSE(trusted);
    EXPECT_EQ(help_.owners.size(), 1u);
}

TEST_F(LogonGuiTest, TrustedConnectionDisablesTheCredentialsAndKeepsTheirContents) {
    std::vector<bool> enabledWhileTrusted;
    std::vector<bool> enabledAfter;
    std::string user;
    const auto ran = WhenModal([&](QWidget* window) {
        Type(window, "?LOGON:USERNAME", "sa");
        Type(window, "?LOGON:PASSWORD", "p;w}d");
        // The first click checks trusted connection, the second unchecks it; the four credential
        // controls are read after each.
        Click(window, "?LOGON:USETRUSTEDCONNECTION");
        for (const std::string_view label : db::kCredentialControls) {
            enabledWhileTrusted.push_back(Find(window, std::string(label).c_str())->isEnabled());
        }
        Click(window, "?LOGON:USETRUSTEDCONNECTION");
        for (const std::string_view label : db::kCredentialControls) {
            enabledAfter.push_back(Find(window, std::string(label).c_str())->isEnabled());
        }
        user = Text(window, "?LOGON:USERNAME") + "|" + Text(window, "?LOGON:PASSWORD");
        Click(window, "?BUTTONCANCEL");
    });
    EXPECT_EQ(RunLogon(), 0);
    ASSERT_TRUE(*ran);
    EXPECT_EQ(enabledWhileTrusted, (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(enabledAfter, (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(user, "sa|p;w}d");
}

class LogonServerGuiTest : public LogonGuiTest {
protected:
    void SetUp() override {
        std::string error;
        // Starts a catalog-server with database Orders loaded from the sample script and one login
        // whose password contains ; and }; a failure puts the error text in the message and stops
        // the test here.
        server_ = testing::CatalogServerProcess::Start(
            {"--database", "Orders", "--script",
             testing::CatalogServerProcess::SamplePath("orders.sql").string(), "--login",
             "demo:d;e}mo"},
            error);
        ASSERT_TRUE(server_) << error;
    }
    void TypeLogon(QWidget* window, const std::string& password) {
        Type(window, "?LOGON:SERVER", server_->ServerValue());
        Type(window, "?LOGON:DATABASE", "Orders");
        Type(window, "?LOGON:USERNAME", "demo");
        Type(window, "?LOGON:PASSWORD", password);
    }

    std::optional<testing::CatalogServerProcess> server_;
};

TEST_F(LogonServerGuiTest, AWrongPasswordShowsTheMessageAndKeepsTheWindowAsTyped) {
    std::string caption;
    std::string message;
    std::vector<std::string> after;
    bool stillOpen = false;
    const auto ran = WhenModal([&](QWidget* window) {
        TypeLogon(window, "wrong");
        // The inner callback is queued before OK is clicked, so it is ready to answer the error
        // box that OK opens.
        WhenModal(
            [&](QWidget* box) {
                caption = box->windowTitle().toStdString();
                if (auto* messageBox = qobject_cast<QMessageBox*>(box)) {
                    message = messageBox->text().toStdString();
                }
                QTest::keyClick(box, Qt::Key_Return);
            },
            window);
        Click(window, "?BUTTONOK");  // returns once the message box was closed
        stillOpen = window->isVisible();
        for (const char* label :
             {"?LOGON:SERVER", "?LOGON:DATABASE", "?LOGON:USERNAME", "?LOGON:PASSWORD"}) {
            after.push_back(Text(window, label));
        }
        Click(window, "?BUTTONCANCEL");
    });
    EXPECT_EQ(RunLogon(), 0);
    ASSERT_TRUE(*ran);
    EXPECT_EQ(caption, "Connect");
    EXPECT_EQ(message, "Can not connect to server !!!");
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(after, (std::vector<std::string>{server_->ServerValue(), "Orders", "demo", "wrong"}));
    // The logon was written before the test, the password never.
    EXPECT_NE(SettingsText().find("LOGON:USERNAME=demo"), std::string::npos);
    EXPECT_EQ(SettingsText().find("wrong"), std::string::npos);
}

TEST_F(LogonServerGuiTest, TheRightPasswordReturnsOneAndSavesTheConnectionButNotInTheSettings) {
    const auto ran = WhenModal([&](QWidget* window) {
        TypeLogon(window, "d;e}mo");
        Click(window, "?LOGON:SAVECONNECTION");
        QTest::keyClick(Find(window, "?LOGON:PASSWORD"), Qt::Key_Return);  // OK is the default
    });
    EXPECT_EQ(RunLogon(), 1);
    ASSERT_TRUE(*ran);
    const std::string text = SettingsText();
    // The logon fields and the save flag go to the settings file, the password does not.
    EXPECT_NE(text.find("LOGON:SERVER=" + server_->ServerValue()), std::string::npos) << text;
    EXPECT_NE(text.find("LOGON:SAVECONNECTION=1"), std::string::npos) << text;
    EXPECT_EQ(text.find("d;e}mo"), std::string::npos) << text;
    // In the connection string the password is wrapped in braces and its } doubled: d;e}mo becomes
    // {d;e}}mo}, so the ; does not end the value.
    EXPECT_NE(connectionString_.find("Pwd={d;e}}mo};"), std::string::npos) << connectionString_;
    ASSERT_TRUE(files_.DBConnections.Open());
    const auto saved = files_.DBConnections.Browse(settings::ConnectionKey::KeyPrimary);
    files_.DBConnections.Close();
    ASSERT_EQ(saved.size(), 1u);
    // The saved connections file, unlike the settings, does keep the password.
    EXPECT_EQ(saved[0].PWD, "d;e}mo");
}

TEST_F(LogonServerGuiTest, ABrokenSavedConnectionsFileIsToldOnceAndTheLogonStillWorks) {
    const auto path = dir_.path() / std::string(settings::kConnectionsFileName);
    { std::ofstream(path) << "not a database, only text"; }
    std::vector<std::string> rows{"x"};
    bool buttonsEnabled = true;
    const auto ran = WhenModal([&](QWidget* window) {
        WhenModal(
            [&](QWidget* saved) {
                rows = ListRows(saved);
                buttonsEnabled = Find(saved, "?SELECT")->isEnabled() ||
                                 Find(saved, "?BUTTONDELETE")->isEnabled();
                saved->close();
            },
            window);
        Click(window, "?BUTTONCONNECTIONS");
        TypeLogon(window, "d;e}mo");
        // Save connection is checked although the file is unusable: the logon still returns 1, one
        // message is shown in all, and the file keeps its text.
        Click(window, "?LOGON:SAVECONNECTION");
        Click(window, "?BUTTONOK");
    });
    EXPECT_EQ(RunLogon(), 1);
    ASSERT_TRUE(*ran);
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(buttonsEnabled);
    ASSERT_EQ(reporter_.messages.size(), 1u);
    EXPECT_EQ(reporter_.messages[0].caption, "File error");
    EXPECT_NE(reporter_.messages[0].text.find("conns.db"), std::string::npos);
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a database, only text");
}

TEST_F(LogonGuiTest, PickingATrustedSavedConnectionDisablesTheCredentialsAtOnce) {
    SaveConnection("SRV1", "", 1, "");
    std::vector<bool> enabled;
    std::string server;
    const auto ran = WhenModal([&](QWidget* window) {
        WhenModal(
            [&](QWidget* saved) {
                QTest::keyClick(Find(saved, "?LIST"), Qt::Key_Return);  // Select is the default
            },
            window);
        // Picking the trusted record must disable the four credential controls at once, without
        // another click on the check box.
        Click(window, "?BUTTONCONNECTIONS");
        for (const std::string_view label : db::kCredentialControls) {
            enabled.push_back(Find(window, std::string(label).c_str())->isEnabled());
        }
        server = Text(window, "?LOGON:SERVER") + "|" + Text(window, "?LOGON:DATABASE");
        Click(window, "?BUTTONCANCEL");
    });
    EXPECT_EQ(RunLogon(), 0);
    ASSERT_TRUE(*ran);
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(server, "SRV1|Sales");
}

class SavedConnectionsGuiTest : public DialogsGuiTest {
protected:
    std::optional<settings::ConnectionRecord> Pick() {
        return SavedConnectionsWindow(files_.DBConnections, services_, "MS Sans Serif");
    }
};

TEST_F(SavedConnectionsGuiTest, DeleteMovesTheHighlightWithOneTwoAndThreeRows) {
    // Each case refills the file with rows a, b, c as needed, moves the highlight down from the
    // first row, deletes and checks what is left. With three rows and two presses c goes and the
    // highlight moves up to b at row 1; deleting the first or middle row leaves it on row 0;
    // deleting the only row leaves no highlight and both buttons disabled.
    struct Case {
        int rows;
        int downPresses;  // moves from the first row
        std::vector<std::string> left;
        int currentAfter;  // 0-based; -1 for none
        bool buttonsAfter;
    };
    const std::vector<Case> cases = {
        {1, 0, {}, -1, false},
        {2, 1, {"a\\Sales\\u"}, 0, true},
        {3, 0, {"b\\Sales\\u", "c\\Sales\\u"}, 0, true},
        {3, 1, {"a\\Sales\\u", "c\\Sales\\u"}, 0, true},
        {3, 2, {"a\\Sales\\u", "b\\Sales\\u"}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, " + std::to_string(c.downPresses) + " down");
        // Each browsed record is put in the buffer and fetched by its primary key before Delete,
        // emptying the file left by the previous case.
        files_.DBConnections.Open();
        for (const auto& record :
             files_.DBConnections.Browse(settings::ConnectionKey::KeyPrimary)) {
            files_.DBConnections.buffer = record;
            files_.DBConnections.Fetch(settings::ConnectionKey::KeyPrimary);
            files_.DBConnections.Delete();
        }
        files_.DBConnections.Close();
        for (int i = 0; i < c.rows; ++i) {
            SaveConnection(std::string(1, static_cast<char>('a' + i)), "u", 0);
        }
        std::vector<std::string> left;
        // -2 stands for never read, apart from -1 for no current row.
        int current = -2;
        bool selectEnabled = false;
        bool deleteEnabled = false;
        const auto ran = WhenModal([&](QWidget* window) {
            auto* list = Find<QTreeView>(window, "?LIST");
            for (int i = 0; i < c.downPresses; ++i) {
                QTest::keyClick(list, Qt::Key_Down);
            }
            Click(window, "?BUTTONDELETE");
            left = ListRows(window);
            current = list->currentIndex().isValid() ? list->currentIndex().row() : -1;
            selectEnabled = Find(window, "?SELECT")->isEnabled();
            deleteEnabled = Find(window, "?BUTTONDELETE")->isEnabled();
            window->close();  // the close box: cancelled, the deletion stays
        });
        EXPECT_FALSE(Pick().has_value());
        ASSERT_TRUE(*ran);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(current, c.currentAfter);
        EXPECT_EQ(selectEnabled, c.buttonsAfter);
        EXPECT_EQ(deleteEnabled, c.buttonsAfter);
        files_.DBConnections.Open();
        // The deletion reached the file even though the window was cancelled.
        EXPECT_EQ(files_.DBConnections.Browse(settings::ConnectionKey::KeyPrimary).size(),
                  c.left.size());
        files_.DBConnections.Close();
    }
}

TEST_F(SavedConnectionsGuiTest, ABlankUserKeepsTheSeparatorAndEnterSelectsTheTypedServer) {
    SaveConnection("SRV1", "", 0, "one");
    SaveConnection("web", "sa", 0, "two");
    std::vector<std::string> rows;
    const auto ran = WhenModal([&](QWidget* window) {
        rows = ListRows(window);
        auto* list = Find<QTreeView>(window, "?LIST");
        // Typing W moves the highlight to the row starting with web through the view's keyboard
        // search; Return then selects it.
        QTest::keyClicks(list, QStringLiteral("W"));
        QTest::keyClick(list, Qt::Key_Return);
    });
    const auto picked = Pick();
    ASSERT_TRUE(*ran);
    // A blank user still leaves the trailing backslash, so every row has three parts.
    EXPECT_EQ(rows, (std::vector<std::string>{"SRV1\\Sales\\", "web\\Sales\\sa"}));
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->SERVER, "web");
    // The chosen record comes back whole, password included.
    EXPECT_EQ(picked->PWD, "two");
}

TEST_F(SavedConnectionsGuiTest, AFileThatCannotBeOpenedGivesAnEmptyWindowAndStaysAsItWas) {
    const auto path = dir_.path() / std::string(settings::kConnectionsFileName);
    { std::ofstream(path) << "not a database, only text"; }
    bool selectEnabled = true;
    std::vector<std::string> rows{"x"};
    const auto ran = WhenModal([&](QWidget* window) {
        rows = ListRows(window);
        selectEnabled =
            Find(window, "?SELECT")->isEnabled() || Find(window, "?BUTTONDELETE")->isEnabled();
        window->close();
    });
    // Closing the window without a choice gives no record.
    EXPECT_FALSE(Pick().has_value());
    ASSERT_TRUE(*ran);
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(selectEnabled);
    ASSERT_EQ(reporter_.messages.size(), 1u);
    EXPECT_NE(reporter_.messages[0].text.find("conns.db"), std::string::npos);
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a database, only text");
}

class AliasGuiTest : public DialogsGuiTest {
protected:
    // Runs the alias window for a table, captures its title and the alias shown on opening when
    // asked, then lets step act on the window. Returns the window's result: a positive value once
    // an alias record exists, 0 after Cancel, per the test below.
    std::int32_t RunAlias(const AliasedTable& table, std::function<void(QWidget*)> step,
                          std::string* title = nullptr, std::string* shown = nullptr) {
        const auto ran = WhenModal([&](QWidget* window) {
            if (title != nullptr) {
                *title = window->windowTitle().toStdString();
            }
            if (shown != nullptr) {
                *shown = Text(window, "?LOC:ALIASNAME");
            }
            step(window);
        });
        const std::int32_t result = AliasWindow(files_.TablesAliases, table, services_, "Arial");
        EXPECT_TRUE(*ran);
        return result;
    }

    AliasedTable customers_{1001, "Customers", "dbo", "Orders"};
};

TEST_F(AliasGuiTest, AnAliasIsAddedClearedRewrittenAndACancelStoresNothing) {
    std::string title;
    const std::int32_t added = RunAlias(
        customers_,
        [](QWidget* window) {
            Type(window, "?LOC:ALIASNAME", "c");
            QTest::keyClick(Find(window, "?LOC:ALIASNAME"), Qt::Key_Return);
        },
        &title);
    // A positive result means the alias was stored; later runs on the same table return this same
    // value.
    EXPECT_GT(added, 0);
    EXPECT_EQ(title, "Set table alias: Customers");

    std::string shown;
    EXPECT_EQ(RunAlias(
                  customers_,
                  [](QWidget* window) {
                      Type(window, "?LOC:ALIASNAME", "cust");
                      Click(window, "?BUTTONCANCEL");
                  },
                  nullptr, &shown),
              0);
    // Cancel left the first alias c in place.
    EXPECT_EQ(shown, "c");
    EXPECT_EQ(RunAlias(
                  customers_, [](QWidget* window) { Click(window, "?BUTTONOK"); }, nullptr, &shown),
              added);  // unchanged, still the same record
    EXPECT_EQ(shown, "c");
    // Clear also returns the record's value, and the next opening shows an empty alias.
    EXPECT_EQ(RunAlias(customers_, [](QWidget* window) { Click(window, "?BUTTONCLEAR"); }), added);
    RunAlias(
        customers_, [](QWidget* window) { Click(window, "?BUTTONCANCEL"); }, nullptr, &shown);
    EXPECT_EQ(shown, "");
}

TEST_F(AliasGuiTest, ATwentyFiveCharacterNameIsShownWholeAndFoundAgain) {
    const AliasedTable table{1002, "CustomerAddressHistories", "sales", "Orders"};
    std::string title;
    RunAlias(
        table,
        [](QWidget* window) {
            Type(window, "?LOC:ALIASNAME", "cah");
            Click(window, "?BUTTONOK");
        },
        &title);
    // The whole table name appears in the title, and the alias is found again on the next opening.
    EXPECT_EQ(title, "Set table alias: CustomerAddressHistories");
    std::string shown;
    RunAlias(
        table, [](QWidget* window) { Click(window, "?BUTTONCANCEL"); }, nullptr, &shown);
    EXPECT_EQ(shown, "cah");
}

class PreferencesGuiTest : public DialogsGuiTest {
protected:
    // Queues step for the preferences window, runs the window, and checks that step ran.
    void RunPreferences(std::function<void(QWidget*)> step) {
        const auto ran = WhenModal(std::move(step));
        PreferencesWindow(settings_, keyPath_, choosers_, services_);
        EXPECT_TRUE(*ran);
    }
};

TEST_F(PreferencesGuiTest, NoColorIsStoredAsMinusOneAndReopensWithoutFill) {
    std::string fontButton;
    int firstFill = 0;
    RunPreferences([&](QWidget* window) {
        fontButton = Find<QPushButton>(window, "?BUTTONFONT")->text().toStdString();
        // fillColour is read as an int property of the ?BOX sample; the first opening holds the
        // default colour.
        firstFill = Find(window, "?BOX")->property("fillColour").toInt();
        Click(window, "?BUTTONNONECOLOR");
        Click(window, "?BUTTONOK");
    });
    EXPECT_EQ(fontButton, "Set font, MS Sans Serif");
    EXPECT_EQ(firstFill, 0xFFF4F4);
    // The no-colour choice is stored as -1, and a reopened box is then not filled at all.
    EXPECT_EQ(settings_.ReadValue("PREFER:ACTIVELISTCOLOR", keyPath_), "-1");
    bool filled = true;
    RunPreferences([&](QWidget* window) {
        filled = Find(window, "?BOX")->autoFillBackground();
        Click(window, "?BUTTONCANCEL");
    });
    EXPECT_FALSE(filled);
}

TEST_F(PreferencesGuiTest, OkWithoutTouchingTheHotKeysWritesOnlyThePreferencesAndAClearedClause) {
    RunPreferences([&](QWidget* window) {
        // Clears the AS clause, then presses OK without touching any hot key.
        Type(window, "?LOC:ASCLAUSE", "");
        Click(window, "?BUTTONOK");
    });
    const std::string text = SettingsText();
    // Untouched hot keys are not written at all, neither group.
    EXPECT_EQ(text.find("HOTKEY:"), std::string::npos) << text;
    EXPECT_EQ(text.find("ROLL:"), std::string::npos) << text;
    EXPECT_NE(text.find("PREFER:FLAGSET=1"), std::string::npos) << text;
    std::string clause = "x";
    RunPreferences([&](QWidget* window) {
        clause = Text(window, "?LOC:ASCLAUSE");
        Click(window, "?BUTTONCANCEL");
    });
    // The emptied clause was stored and comes back empty.
    EXPECT_EQ(clause, "");
}

TEST_F(PreferencesGuiTest, ARecordedHotKeyIsWrittenAndCancelAfterANewFontWritesNothing) {
    // The fake font chooser answers with this font, so clicking Set font changes the button text
    // without a real dialog.
    choosers_.fontAnswer = platform::window::FontChoice{"DejaVu Serif", 12};
    std::string fontButton;
    RunPreferences([&](QWidget* window) {
        Click(window, "?BUTTONFONT");
        fontButton = Find<QPushButton>(window, "?BUTTONFONT")->text().toStdString();
        Click(window, "?BUTTONCANCEL");
    });
    EXPECT_EQ(fontButton, "Set font, DejaVu Serif");
    // Cancel after choosing a font writes nothing, so the settings file is not even created.
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "config/Brackwell/Quillon.conf"));

    std::string recorded;
    RunPreferences([&](QWidget* window) {
        auto* entry = Find<QLineEdit>(window, "?LOC:HOTKEY_ROLL");
        // Ctrl+Shift+F5 pressed in the roll entry is recorded both as text and as a combination.
        QTest::keyClick(entry, Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
        recorded = entry->text().toStdString();
        Click(window, "?BUTTONOK");
    });
    EXPECT_EQ(recorded, "Ctrl+Shift+F5");
    HotKeyRecord roll;
    settings_.ReadGroup(roll, settings::RollFields(), keyPath_);
    EXPECT_EQ(roll.HOTKEYNAME, "Ctrl+Shift+F5");
    // The key code is checked as kF1 + 4, counting F1 to F5 as consecutive codes.
    EXPECT_EQ(roll.Combination(), (HotKeyCombination{kModControl | kModShift, vk::kF1 + 4}));
    // Only the roll group is written; the main hot key group stays absent.
    EXPECT_EQ(SettingsText().find("HOTKEY:"), std::string::npos);
}

// Each window comes back where the user moved it.
TEST_F(DialogsGuiTest, EveryWindowReopensWhereItWasMoved) {
    // One opener per window; each call blocks until that window is closed.
    std::vector<std::function<void()>> openers = {
        [&] {
            db::LogonWindowLogic logic(settings_, keyPath_, connectionString_, files_.DBConnections,
                                       reporter_, client_);
            LogonWindow(logic, files_.DBConnections, services_, "MS Sans Serif");
        },
        [&] { SavedConnectionsWindow(files_.DBConnections, services_, "MS Sans Serif"); },
        [&] {
            AliasWindow(files_.TablesAliases, {1, "T", "dbo", "Orders"}, services_, "Arial");
        },
        [&] { PreferencesWindow(settings_, keyPath_, choosers_, services_); },
    };
    for (std::size_t i = 0; i < openers.size(); ++i) {
        SCOPED_TRACE("window " + std::to_string(i));
        // A different target per window, 10 pixels apart, e.g. 130,100 for the second.
        const QPoint target(120 + 10 * static_cast<int>(i), 90 + 10 * static_cast<int>(i));
        // The window's client area, where the user sees its controls: the frame around it is
        // the window manager's, which Qt may or may not have learnt yet.
        QPoint moved;
        const auto ranMove = WhenModal([&](QWidget* window) {
            window->move(target);
            // The window manager answers the move in its own time.
            QTest::qWait(100);
            moved = window->geometry().topLeft();
            window->close();
        });
        // The first opening moves and closes the window; the second opening reads where it
        // reappears.
        openers[i]();
        ASSERT_TRUE(*ranMove);
        QPoint reopened;
        const auto ranReopen = WhenModal([&](QWidget* window) {
            QTest::qWait(100);
            reopened = window->geometry().topLeft();
            window->close();
        });
        openers[i]();
        ASSERT_TRUE(*ranReopen);
        // A zero point would mean the move callback never read a position.
        EXPECT_NE(moved, QPoint());
        // Positions are kept in dialog units: the window comes back within one unit.
        EXPECT_LE((reopened - moved).manhattanLength(), 6)
            << reopened.x() << "," << reopened.y() << " instead of " << moved.x() << ","
            << moved.y();
    }
}

}  // namespace
}  // namespace quillon::dialogs

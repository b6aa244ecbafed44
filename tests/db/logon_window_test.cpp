// The connect window's logic on the real settings file and the real saved connections file, with
// a fake server answering the test connection.
#include "db/logon_window.h"
#include "support/recording_message_box.h"

#include <gtest/gtest.h>

#include "platform/store/settings_file_store.h"
#include "settings/globals.h"
#include "support/fake_database.h"
#include "support/temp_dir.h"

namespace quillon::db {
namespace {

using testing::FakeClient;
using testing::FakeServer;
using testing::TempDir;

// The key under which the window reads and writes its logon group; the tests write it before a
// window opens and read it back through both the settings and the raw store.
constexpr std::string_view kKeyPath = "SOFTWARE\\Brackwell\\Quillon";

// Records every status text and wait-cursor switch in call order, so a test can check that Ok
// shows "Connecting ..." and then clears it, with the cursor turned on and then off.
class RecordingView final : public LogonView {
public:
    void ShowStatus(std::string_view text) override { shown.emplace_back(text); }
    void SetWaitCursor(bool on) override { cursor.push_back(on); }
    std::vector<std::string> shown;
    std::vector<bool> cursor;
};

// The store, data files and fake server live for the whole test, so windows made one after another
// by NewWindow share them; that is how a later window sees what an earlier Ok wrote to the
// settings or the saved connections.
class LogonWindowTest : public ::testing::Test {
protected:
    // A fresh window over the same settings and files, as when the user opens it again.
    std::unique_ptr<LogonWindowLogic> NewWindow() {
        // connectionString_ goes in here and is checked after Ok, which shows that the window
        // writes the string it tried into it, even when the try fails.
        auto window = std::make_unique<LogonWindowLogic>(settings_, kKeyPath, connectionString_,
                                                         files_.DBConnections, messages_, client_);
        // The tests read logon, password and InitialFocus only after Open, so each check sees the
        // entries as the window had them at opening.
        window->Open();
        return window;
    }

    // Opens the saved-connections file, lists every record in the order of the unique key and
    // closes the file again, so the next window or the next call opens it afresh.
    std::vector<settings::ConnectionRecord> Saved() {
        auto& file = files_.DBConnections;
        file.Open();
        auto records = file.Browse(settings::ConnectionKey::KeyUnique);
        file.Close();
        return records;
    }

    TempDir dir_;
    platform::store::SettingsFileStore store_{dir_.path() / "config"};
    settings::RegistrySettings settings_{store_};
    quillon::testing::RecordingMessageBox messages_;
    settings::DataFiles files_{dir_.path(), std::string(settings::kFileOwnerPassword), messages_};
    FakeServer server_;
    FakeClient client_{server_};
    std::string connectionString_;
    RecordingView view_;
};

// With nothing written yet, the entries are a default LogonRecord with an empty password, the
// credentials are enabled and focus goes to the server entry.
TEST_F(LogonWindowTest, FirstStartShowsEmptyEntriesWithFocusOnTheServer) {
    auto window = NewWindow();
    EXPECT_EQ(window->logon, settings::LogonRecord{});
    EXPECT_EQ(window->password, "");
    EXPECT_TRUE(window->CredentialsEnabled());
    EXPECT_EQ(window->InitialFocus(), "?LOGON:SERVER");
}

// The fourth field is the trusted flag. A blank server sends focus to the server even when later
// entries are filled, and a trusted logon sends it there however many entries are filled.
TEST_F(LogonWindowTest, FocusGoesToTheFirstEntryAfterTheFilledOnesUnlessTrusted) {
    struct Case {
        settings::LogonRecord logon;
        std::string_view focus;
    } const cases[] = {
        {{"srv", "", "", 0, 0}, "?LOGON:DATABASE"},
        {{"srv", "db", "", 0, 0}, "?LOGON:USERNAME"},
        {{"srv", "db", "sa", 0, 0}, "?LOGON:PASSWORD"},
        {{"", "db", "sa", 0, 0}, "?LOGON:SERVER"},
        {{"srv", "db", "sa", 1, 0}, "?LOGON:SERVER"},
    };
    for (const auto& c : cases) {
        // Each case overwrites the same group, and a fresh window is made for it, so InitialFocus
        // is worked out from what that window's Open read.
        settings_.WriteGroup(c.logon, kKeyPath);
        EXPECT_EQ(NewWindow()->InitialFocus(), c.focus)
            << c.logon.SERVER << "/" << c.logon.DATABASE;
    }
}

TEST_F(LogonWindowTest, OkWritesTheSettingsBeforeConnectingAndNeverThePassword) {
    auto window = NewWindow();
    window->logon = {"srv", "Orders", "sa", 0, 0};
    window->password = "pw-secret";
    settings::LogonRecord atOpen;
    // The hook reads the settings at the moment the fake server is asked to open, so atOpen holds
    // what was written before the connection attempt, not after it.
    server_.onOpen = [&] { settings_.ReadGroup(atOpen, kKeyPath); };

    ASSERT_TRUE(window->Ok(view_));
    EXPECT_EQ(atOpen, window->logon) << "the settings were not written before the test";
    // The password does go into the connection string built from the entries, even though the
    // stored settings must not hold it.
    EXPECT_EQ(server_.opened,
              std::vector<std::string>{
                  "Provider=sqloledb.1;Server=srv;Database=Orders;UID=sa;Pwd=pw-secret;"});
    // The connection opened by Ok is only a test: it is closed again before Ok returns true.
    EXPECT_EQ(server_.closes, 1) << "the test connection is closed again";
    EXPECT_EQ(connectionString_, server_.opened[0]);
    EXPECT_EQ(view_.shown, (std::vector<std::string>{"Connecting ...", ""}));
    EXPECT_EQ(view_.cursor, (std::vector<bool>{true, false}));
    // Every value under the key is searched for the password text, so no stored field may hold it,
    // whatever its name.
    const auto stored = store_.ReadKey(kKeyPath);
    ASSERT_TRUE(stored);
    for (const auto& value : *stored) {
        EXPECT_EQ(value.text.find("pw-secret"), std::string::npos) << value.name;
    }
    EXPECT_TRUE(Saved().empty()) << "save connection was off";
}

// The fifth field asks to save the connection, yet a failed test saves nothing. The user gets one
// message, and the entries and password stay as typed.
TEST_F(LogonWindowTest, FailedTestLeavesTheEntriesAndStoresNoSavedConnection) {
    auto window = NewWindow();
    window->logon = {"srv", "Orders", "sa", 0, 1};
    window->password = "wrong";
    server_.acceptOpen = false;

    EXPECT_FALSE(window->Ok(view_));
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].caption, "Connect");
    EXPECT_EQ(messages_.messages[0].text, "Can not connect to server !!!");
    EXPECT_EQ(window->logon, (settings::LogonRecord{"srv", "Orders", "sa", 0, 1}));
    EXPECT_EQ(window->password, "wrong");
    EXPECT_EQ(window->statusInfo, "");
    EXPECT_TRUE(Saved().empty());
    // A new window reads back the settings written before the failed connect, so they match the
    // values at the OK press.
    EXPECT_EQ(NewWindow()->logon, window->logon) << "the settings hold the values of the OK press";
    EXPECT_FALSE(connectionString_.empty()) << "the string of the failed try is kept";
}

// A client that is not initialised makes Ok fail with no message box and without asking the server
// to open anything.
TEST_F(LogonWindowTest, UninitialisedClientFailsWithoutAMessage) {
    FakeClient uninitialised(server_, false);
    LogonWindowLogic window(settings_, kKeyPath, connectionString_, files_.DBConnections, messages_,
                            uninitialised);
    window.Open();
    window.logon = {"srv", "db", "sa", 0, 0};
    EXPECT_FALSE(window.Ok(view_));
    EXPECT_TRUE(messages_.messages.empty());
    EXPECT_TRUE(server_.opened.empty());
}

// The second Ok differs only in letter case and in the trusted flag and password. It updates the
// one saved record: the password and flag change, and the names keep the case of the first save.
TEST_F(LogonWindowTest, SavingTheSameNamesInOtherLetterCaseUpdatesOneRecord) {
    auto first = NewWindow();
    first->logon = {"Srv1", "Orders", "sa", 0, 1};
    first->password = "old";
    ASSERT_TRUE(first->Ok(view_));
    // Resetting the window closes the saved-connections file, so the second window opens it again
    // and finds the first record.
    first.reset();  // the window closes, and with it the file

    auto second = NewWindow();
    second->logon = {"SRV1", "ORDERS", "SA", 1, 1};
    second->password = "new";
    ASSERT_TRUE(second->Ok(view_));
    second.reset();

    const auto saved = Saved();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].SERVER, "Srv1") << "names keep the case of the first save";
    EXPECT_EQ(saved[0].DATABASE, "Orders");
    EXPECT_EQ(saved[0].USERNAME, "sa");
    EXPECT_EQ(saved[0].PWD, "new");
    EXPECT_EQ(saved[0].FLAGTRUSTEDCONN, 1);
}

// With the trusted flag set, the connection string carries Trusted_connection=YES and leaves out
// UID and Pwd, while the user name still goes to the settings.
TEST_F(LogonWindowTest, TrustedConnectionDisablesCredentialsButKeepsTheUserName) {
    auto window = NewWindow();
    window->logon = {"srv", "db", "sa", 1, 0};
    window->password = "pw";
    EXPECT_FALSE(window->CredentialsEnabled());
    ASSERT_TRUE(window->Ok(view_));
    EXPECT_EQ(connectionString_,
              "Provider=sqloledb.1;Server=srv;Database=db;Trusted_connection=YES;");
    EXPECT_EQ(NewWindow()->logon.USERNAME, "sa") << "the typed user name is still written";
}

// Pick copies a saved record's server, database, user and password into the entries. Its last
// field, the trusted flag, takes effect at once, and nothing is opened on the server.
TEST_F(LogonWindowTest, PickingASavedConnectionFillsTheEntriesWithoutConnecting) {
    auto window = NewWindow();
    window->Pick({7, "srv2", "Sales", "bob", "pw;x", 1});
    EXPECT_EQ(window->logon.SERVER, "srv2");
    EXPECT_EQ(window->logon.DATABASE, "Sales");
    EXPECT_EQ(window->logon.USERNAME, "bob");
    EXPECT_EQ(window->password, "pw;x");
    EXPECT_FALSE(window->CredentialsEnabled()) << "a trusted pick disables the credentials at once";
    EXPECT_TRUE(server_.opened.empty());
}

}  // namespace
}  // namespace quillon::db

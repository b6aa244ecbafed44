// The rules of the saved connections, table alias and preferences windows, without widgets, on
// real data files and a real settings file in a temporary folder.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/alias_window.h"
#include "dialogs/preferences_window.h"
#include "dialogs/saved_connections_window.h"
#include "platform/store/settings_file_store.h"
#include "settings/data_files.h"
#include "settings/globals.h"
#include "support/recording_message_box.h"
#include "support/temp_dir.h"

namespace quillon::dialogs {
namespace {

using settings::ConnectionRecord;

// Each test gets a fresh temporary folder holding the data files and a settings file under
// "config", so records and saved preferences never carry over between tests; the reporter collects
// any messages the data files raise.
class DialogsLogicTest : public ::testing::Test {
protected:
    // Adds one connection record and closes the file again, so the window under test opens the
    // file itself and reads what is on disk; the password is "pw-" plus the server, which lets a
    // test see that a selected record brought its own password.
    void Save(const std::string& server, const std::string& database, const std::string& user) {
        auto& file = files_.DBConnections;
        ASSERT_TRUE(file.Open());
        file.ClearRecord();
        file.buffer.SERVER = server;
        file.buffer.DATABASE = database;
        file.buffer.USERNAME = user;
        file.buffer.PWD = "pw-" + server;
        // A fatal assertion here only returns from this helper, so a failed insert still lets the
        // calling test run on.
        ASSERT_EQ(file.Insert(platform::store::Report::No), platform::store::StoreStatus::Ok);
        file.Close();
    }
    // Collects the CONNDESC of each loaded row in list order, which is what the tests compare
    // against.
    std::vector<std::string> Descriptions(const SavedConnectionsWindowLogic& logic) {
        std::vector<std::string> out;
        for (const ConnectionRow& row : logic.rows.records()) {
            out.push_back(row.CONNDESC);
        }
        return out;
    }

    testing::TempDir dir_;
    testing::RecordingMessageBox reporter_;
    // Built from dir_ in declaration order, so dir_ must stay declared before the data files and
    // the store.
    settings::DataFiles files_{dir_.path(), std::string(settings::kFileOwnerPassword), reporter_};
    platform::store::SettingsFileStore store_{dir_.path() / "config"};
    // settings_ reads and writes through store_, so store_ must be declared before it.
    settings::RegistrySettings settings_{store_};
    std::string keyPath_ = std::string(settings::kRegistryKey);
};

// The rows follow the key: srv1 and SRV1 sort together ahead of srv2, so server case is ignored,
// and Archive comes before Sales; each description joins server, database and user with
// backslashes, so an empty user leaves "SRV1\Sales\".
TEST_F(DialogsLogicTest, RowsAreInKeyOrderAndABlankUserKeepsTheLastSeparator) {
    Save("srv2", "Sales", "sa");
    Save("SRV1", "Sales", "");
    Save("srv1", "Archive", "reader");
    SavedConnectionsWindowLogic logic(files_.DBConnections);
    logic.Open();
    EXPECT_EQ(Descriptions(logic), (std::vector<std::string>{"srv1\\Archive\\reader",
                                                             "SRV1\\Sales\\", "srv2\\Sales\\sa"}));
    // highlighted counts rows from 1, and opening a file with rows puts it on the first one.
    EXPECT_EQ(logic.highlighted, 1);
    EXPECT_TRUE(logic.ButtonsEnabled());
}

// Deleting moves the highlight: nothing after the last row, the new first row after the first,
// otherwise the row above.
TEST_F(DialogsLogicTest, DeleteMovesTheHighlightByTheRules) {
    // One deletion case: how many rows the file starts with, which row (from 1) is highlighted,
    // the descriptions expected to remain, where the highlight must end and whether the buttons
    // stay enabled.
    struct Case {
        int rows;
        int highlighted;
        std::vector<std::string> left;
        int highlightedAfter;
        bool buttonsAfter;
    };
    // Traced: with three rows and row 2 highlighted, "b" goes and the highlight moves up to row 1;
    // deleting the last of three leaves it on row 2, the new last row; deleting the only row
    // leaves 0 and disables the buttons.
    const std::vector<Case> cases = {
        {1, 1, {}, 0, false},
        {2, 1, {"b\\d\\u"}, 1, true},
        {2, 2, {"a\\d\\u"}, 1, true},
        {3, 1, {"b\\d\\u", "c\\d\\u"}, 1, true},
        {3, 2, {"a\\d\\u", "c\\d\\u"}, 1, true},
        {3, 3, {"a\\d\\u", "b\\d\\u"}, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, row " + std::to_string(c.highlighted));
        // A folder and data files of its own per case, so rows from an earlier case never show up
        // in a later one.
        testing::TempDir dir;
        settings::DataFiles files(dir.path(), std::string(settings::kFileOwnerPassword), reporter_);
        ASSERT_TRUE(files.DBConnections.Open());
        for (int i = 0; i < c.rows; ++i) {
            files.DBConnections.ClearRecord();
            // Servers "a", "b", "c" in insert order, which is also key order, so each case knows
            // which description a row number stands for.
            files.DBConnections.buffer.SERVER = std::string(1, static_cast<char>('a' + i));
            files.DBConnections.buffer.DATABASE = "d";
            files.DBConnections.buffer.USERNAME = "u";
            files.DBConnections.Insert(platform::store::Report::No);
        }
        files.DBConnections.Close();

        SavedConnectionsWindowLogic logic(files.DBConnections);
        logic.Open();
        // Sets the highlight directly, as a click in the list would.
        logic.highlighted = c.highlighted;
        logic.Delete();
        // The checks come after AfterEvent, so they see the state that follows the whole event,
        // not just Delete.
        logic.AfterEvent();
        EXPECT_EQ(Descriptions(logic), c.left);
        EXPECT_EQ(logic.highlighted, c.highlightedAfter);
        EXPECT_EQ(logic.ButtonsEnabled(), c.buttonsAfter);
        // Checks the file itself, not only the rows in memory, so a row dropped from the list but
        // left on disk fails here.
        EXPECT_EQ(files.DBConnections.Browse(settings::ConnectionKey::KeyPrimary).size(),
                  c.left.size());
    }
}

TEST_F(DialogsLogicTest, ARecordDeletedMeanwhileIsNeitherDeletedNorSelected) {
    Save("a", "d", "u");
    Save("b", "d", "u");
    SavedConnectionsWindowLogic logic(files_.DBConnections);
    logic.Open();
    // Another copy of the program deletes the first record.
    settings::DataFiles other(dir_.path(), std::string(settings::kFileOwnerPassword), reporter_);
    ASSERT_TRUE(other.DBConnections.Open());
    // Takes RECORDID from the window's first row and fetches by it, so the second copy removes
    // exactly the record the window shows highlighted.
    other.DBConnections.ClearKey(settings::ConnectionKey::KeyPrimary);
    other.DBConnections.buffer.RECORDID = logic.rows.At(1)->RECORDID;
    ASSERT_TRUE(other.DBConnections.Fetch(settings::ConnectionKey::KeyPrimary));
    ASSERT_EQ(other.DBConnections.Delete(), platform::store::StoreStatus::Ok);
    other.DBConnections.Close();

    // Select looks the highlighted record up in the file again and returns false once it is gone.
    EXPECT_FALSE(logic.Select());
    logic.Delete();
    EXPECT_EQ(logic.rows.Records(), 2);  // nothing happened, not even a re-read
    // The highlight stays on row 1 although its record no longer exists.
    EXPECT_EQ(logic.highlighted, 1);
}

TEST_F(DialogsLogicTest, SelectMakesTheHighlightedRecordCurrentAndTypingGoesByTheServer) {
    Save("alpha", "d", "u");
    Save("Beta", "d", "u");
    Save("bravo", "d", "u");
    SavedConnectionsWindowLogic logic(files_.DBConnections);
    logic.Open();
    // Typing jumps to the first row in list order whose server starts with the character, ignoring
    // case: 'B' passes alpha and lands on Beta, row 2, not bravo.
    logic.TypeCharacter(U'B');
    EXPECT_EQ(logic.highlighted, 2);
    logic.TypeCharacter(U'z');  // no server starts with z: the highlight stays
    EXPECT_EQ(logic.highlighted, 2);
    // Select loads the highlighted record into the file's buffer, password included, so the chosen
    // connection is read from files_.DBConnections.buffer.
    ASSERT_TRUE(logic.Select());
    EXPECT_EQ(files_.DBConnections.buffer.SERVER, "Beta");
    EXPECT_EQ(files_.DBConnections.buffer.PWD, "pw-Beta");
}

TEST_F(DialogsLogicTest, TypingIgnoresLetterCaseInEveryScript) {
    Save("alpha", "d", "u");
    Save("Äpfel", "d", "u");
    Save("Σάμος", "d", "u");
    Save("Сервер", "d", "u");
    SavedConnectionsWindowLogic logic(files_.DBConnections);
    logic.Open();
    // Each character is matched on its own, not added to the earlier ones: after 'ä' found Äpfel,
    // 'σ' still finds Σάμος; lower-case letters find upper-case servers in Latin, Greek and
    // Cyrillic, and 'A' finds alpha.
    for (const auto& [typed, server] : std::vector<std::pair<char32_t, std::string>>{
             {U'ä', "Äpfel"}, {U'σ', "Σάμος"}, {U'с', "Сервер"}, {U'A', "alpha"}}) {
        logic.TypeCharacter(typed);
        ASSERT_NE(logic.rows.At(logic.highlighted), nullptr);
        EXPECT_EQ(logic.rows.At(logic.highlighted)->SERVER, server);
    }
}

// With no rows the highlight is 0, the buttons are off and Select has nothing to load.
TEST_F(DialogsLogicTest, AnEmptyFileDisablesTheButtons) {
    SavedConnectionsWindowLogic logic(files_.DBConnections);
    logic.Open();
    EXPECT_EQ(logic.highlighted, 0);
    EXPECT_FALSE(logic.ButtonsEnabled());
    EXPECT_FALSE(logic.Select());
}

// Three windows in turn add the alias, rewrite it unchanged and clear it; the file ends with one
// record and no message is reported.
TEST_F(DialogsLogicTest, AliasIsAddedRewrittenAndClearedButNeverDeleted) {
    const AliasedTable customers{7, "Customers", "dbo", "Orders"};
    std::int32_t number = 0;
    {
        AliasWindowLogic logic(files_.TablesAliases, customers);
        logic.Open();
        EXPECT_EQ(logic.Title(), "Set table alias: Customers");
        EXPECT_EQ(logic.ALIASNAME, "");
        logic.ALIASNAME = " c  ";  // trailing blanks go, leading ones stay
        logic.SetAlias();
        // result carries the number of the stored record, positive once written; the later blocks
        // compare against it.
        number = logic.result;
        EXPECT_GT(number, 0);
    }
    {
        // Same id 7, but the last two strings differ from customers only in letter case.
        AliasWindowLogic logic(files_.TablesAliases, {7, "Customers", "DBO", "orders"});
        logic.Open();  // the lookup ignores letter case
        EXPECT_EQ(logic.ALIASNAME, " c");
        logic.SetAlias();  // unchanged: rewritten, same number
        EXPECT_EQ(logic.result, number);
    }
    {
        AliasWindowLogic logic(files_.TablesAliases, customers);
        logic.Open();
        // Clearing rewrites the same record with a blank alias rather than removing it, so the
        // number stays.
        logic.ClearAlias();
        EXPECT_EQ(logic.result, number);
        EXPECT_EQ(logic.ALIASNAME, "");
    }
    ASSERT_TRUE(files_.TablesAliases.Open());
    const auto records = files_.TablesAliases.Browse(settings::AliasKey::KeyPrimary);
    files_.TablesAliases.Close();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].ALIASNAME, "");
    EXPECT_TRUE(reporter_.messages.empty());
}

TEST_F(DialogsLogicTest, ClearingATableWithoutAliasAddsABlankRecord) {
    AliasWindowLogic logic(files_.TablesAliases, {9, "Orders", "sales", "Orders"});
    logic.Open();
    // A table with no record yet still gets one, holding a blank alias, and a positive number in
    // result.
    logic.ClearAlias();
    EXPECT_GT(logic.result, 0);
    ASSERT_TRUE(files_.TablesAliases.Open());
    EXPECT_EQ(files_.TablesAliases.Browse(settings::AliasKey::KeyPrimary).size(), 1u);
    files_.TablesAliases.Close();
}

TEST_F(DialogsLogicTest, ALongTableNameIsShownWholeAndFoundByItsFirstTwentyCharacters) {
    const std::string name = "OrderLineAdjustments2";  // 21 characters
    const std::string twentyFive = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    {
        AliasWindowLogic logic(files_.TablesAliases, {11, twentyFive, "dbo", "Orders"});
        logic.Open();
        EXPECT_EQ(logic.Title(), "Set table alias: " + twentyFive);
        logic.ALIASNAME = "x";
        logic.SetAlias();
    }
    ASSERT_TRUE(files_.TablesAliases.Open());
    // TABLENAME keeps only the first 20 of the 25 characters, while the title showed the name
    // whole.
    EXPECT_EQ(files_.TablesAliases.Browse(settings::AliasKey::KeyPrimary).at(0).TABLENAME,
              twentyFive.substr(0, 20));
    files_.TablesAliases.Close();
    // The same id and full name find the record again, although the stored name is cut to 20
    // characters.
    AliasWindowLogic again(files_.TablesAliases, {11, twentyFive, "dbo", "Orders"});
    again.Open();
    EXPECT_EQ(again.ALIASNAME, "x");
    AliasWindowLogic other(files_.TablesAliases, {12, name, "dbo", "Orders"});
    other.Open();
    EXPECT_EQ(other.ALIASNAME, "");  // another object id is another table
}

TEST_F(DialogsLogicTest, PreferencesOpenWithTheDefaultsUntilSaved) {
    PreferencesWindowLogic logic(settings_, keyPath_);
    logic.Open();
    EXPECT_EQ(logic.ALWAYSINTOP, 1);
    EXPECT_EQ(logic.LISTCOLOR, 0xFFF4F4);
    EXPECT_EQ(logic.ASCLAUSE, "AS");
    EXPECT_EQ(logic.FONTNAME, "MS Sans Serif");
    EXPECT_EQ(logic.FONTSIZE, 8);
    EXPECT_EQ(logic.FontButtonText(), "Set font, MS Sans Serif");
}

TEST_F(DialogsLogicTest, SavedPreferencesComeBackAsSavedEvenWhenBlankOrNone) {
    {
        PreferencesWindowLogic logic(settings_, keyPath_);
        logic.Open();
        // NoColour sets LISTCOLOR to -1, stored as the text "-1" and read back as -1.
        logic.NoColour();
        logic.ASCLAUSE = "";
        logic.ALWAYSINTOP = 0;
        logic.FontChosen(std::string("DejaVu Serif"), 11);
        logic.ColourChosen(std::nullopt);  // a cancelled chooser changes nothing
        // Ok with two empty recorders writes the values; the block ends this window before a
        // second one reads them back.
        logic.Ok({}, {});
    }
    EXPECT_EQ(settings_.ReadValue("PREFER:ACTIVELISTCOLOR", keyPath_), "-1");
    // After Ok the store also holds PREFER:FLAGSET as "1", and the second window returns the saved
    // blank ASCLAUSE and zero ALWAYSINTOP instead of the defaults "AS" and 1.
    EXPECT_EQ(settings_.ReadValue("PREFER:FLAGSET", keyPath_), "1");
    PreferencesWindowLogic logic(settings_, keyPath_);
    logic.Open();
    EXPECT_EQ(logic.LISTCOLOR, -1);
    EXPECT_EQ(logic.ASCLAUSE, "");
    EXPECT_EQ(logic.ALWAYSINTOP, 0);
    EXPECT_EQ(logic.FONTNAME, "DejaVu Serif");
    EXPECT_EQ(logic.FONTSIZE, 11);
    // OpeningFontName gives the saved font name too.
    EXPECT_EQ(logic.OpeningFontName(), "DejaVu Serif");
}

TEST_F(DialogsLogicTest, OkWritesOnlyTheHotKeyWhoseTextChanged) {
    HotKeyRecord stored = DefaultHotKey();
    // Only the first hot key group is stored beforehand; the roll group never is, so the window
    // opens with HOTKEY_ROLL blank.
    settings_.WriteGroup(stored, settings::HotKeyFields(), keyPath_);
    PreferencesWindowLogic logic(settings_, keyPath_);
    logic.Open();
    EXPECT_EQ(logic.HOTKEY, "Win+Space");
    EXPECT_EQ(logic.HOTKEY_ROLL, "");
    // Only the roll text changes, so Ok takes the second recorder's flags for the roll group and
    // leaves the first group as stored.
    logic.HOTKEY_ROLL = "Ctrl+Shift+F5";
    const HotKeyFlags recorded{1, 0, 1, 0, vk::kF1 + 4};
    logic.Ok({}, recorded);

    HotKeyRecord hotKey;
    settings_.ReadGroup(hotKey, settings::HotKeyFields(), keyPath_);
    EXPECT_EQ(hotKey, stored);  // untouched although the first recorder held zeros
    HotKeyRecord roll;
    settings_.ReadGroup(roll, settings::RollFields(), keyPath_);
    EXPECT_EQ(roll.HOTKEYNAME, "Ctrl+Shift+F5");
    // The roll group now holds exactly the recorder's flags beside the new text.
    EXPECT_EQ(static_cast<const HotKeyFlags&>(roll), recorded);
}

}  // namespace
}  // namespace quillon::dialogs

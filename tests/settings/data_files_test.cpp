/*
 * Tests DataFiles, which keeps record stores in one folder: an encrypted connections file
 * (conns.db) and an alias file kept in the clear (tAliases.db). Each test gets a store from a
 * DataFiles made over a fresh temporary folder, opens it, fills the store's buffer and calls
 * Insert, Fetch, Update, Delete or Browse, then checks the returned status, the buffer and the
 * messages the recording reporter collected. The calls need an order: Open comes before any other
 * call, and Fetch comes before Update or Delete. ClearRecord or ClearKey resets the buffer before
 * it is filled again.
 */
#include "settings/data_files.h"
#include "support/recording_message_box.h"

#include <gtest/gtest.h>

#include "platform/core/message_box.h"
#include "platform/core/utf8_path.h"
#include "support/temp_dir.h"

namespace quillon::settings {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The owner string given to every DataFiles here; a DataFiles made with a different one cannot
// open the connections file written with this one, as the unreadable-file test shows.
constexpr const char* kOwner = "Tq7#pL2x!Vm9@Kd";

// dir_ and reporter_ are declared before files_ so they are built first, since files_ takes both
// in its constructor.
class DataFilesTest : public ::testing::Test {
protected:
    // The test for record numbers shows this file does not exist until the store is opened and
    // written.
    std::filesystem::path Conns() const { return dir_ / "conns.db"; }

    // ClearRecord first so nothing from an earlier fetch stays in the buffer; callers pass
    // RECORDID 0 and get back the number Insert wrote into the buffer.
    std::int32_t SaveConnection(DBConnectionsFile& file, const ConnectionRecord& record) {
        file.ClearRecord();
        file.buffer = record;
        // Report::No only returns a failure status; it adds no message to the reporter.
        EXPECT_EQ(file.Insert(platform::store::Report::No), platform::store::StoreStatus::Ok);
        return file.buffer.RECORDID;
    }

    TempDir dir_;
    quillon::testing::RecordingMessageBox reporter_;
    DataFiles files_{dir_.path(), kOwner, reporter_};
};

// Trace: a gets 1 and b gets 2; after 1 is deleted, c gets 3 because 2 is the highest number left;
// once 2 and 3 are gone the file is empty and d gets 1 again.
TEST_F(DataFilesTest, RecordNumbersFollowTheHighestNumberPresent) {
    auto& conns = files_.DBConnections;
    EXPECT_FALSE(std::filesystem::exists(Conns())) << "no file before it is opened";
    ASSERT_TRUE(conns.Open());
    EXPECT_EQ(SaveConnection(conns, {0, "srv", "db", "a", "p", 0}), 1);
    EXPECT_TRUE(std::filesystem::exists(Conns()));
    EXPECT_EQ(SaveConnection(conns, {0, "srv", "db", "b", "p", 0}), 2);

    // Fetch by the primary key looks up the RECORDID already in the buffer.
    conns.buffer.RECORDID = 1;
    ASSERT_TRUE(conns.Fetch(ConnectionKey::KeyPrimary));
    ASSERT_EQ(conns.Delete(), platform::store::StoreStatus::Ok);
    EXPECT_EQ(SaveConnection(conns, {0, "srv", "db", "c", "p", 0}), 3);

    for (const std::int32_t number : {2, 3}) {
        conns.buffer.RECORDID = number;
        ASSERT_TRUE(conns.Fetch(ConnectionKey::KeyPrimary));
        ASSERT_EQ(conns.Delete(), platform::store::StoreStatus::Ok);
    }
    EXPECT_EQ(SaveConnection(conns, {0, "srv", "db", "d", "p", 0}), 1);
    EXPECT_TRUE(reporter_.messages.empty());
}

// A program folder named in any script: the names reach SQLite (UTF-8) and Windows (UTF-16)
// whole, and the files are where the folder's own name says.
TEST_F(DataFilesTest, AFolderWithANameInAnyScriptHoldsTheFiles) {
    // PathFromUtf8 builds the path from the UTF-8 name, so the same name is used on every
    // platform.
    const std::filesystem::path folder = dir_.path() / PathFromUtf8("Prüfung Δοκιμή 試験");
    std::filesystem::create_directories(folder);
    {
        // This DataFiles is destroyed at the closing brace, so the store is closed before a second
        // DataFiles opens the same folder.
        DataFiles files(folder, kOwner, reporter_);
        ASSERT_TRUE(files.DBConnections.Open());
        SaveConnection(files.DBConnections, {0, "srv", "Größen", "a", "p", 0});
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "conns.db"));
    DataFiles again(folder, kOwner, reporter_);
    ASSERT_TRUE(again.DBConnections.Open());
    again.DBConnections.buffer.RECORDID = 1;
    ASSERT_TRUE(again.DBConnections.Fetch(ConnectionKey::KeyPrimary));
    EXPECT_EQ(again.DBConnections.buffer.DATABASE, "Größen");
    // The streamed message is evaluated only when the check fails, and then the vector is not
    // empty, so front() has an element.
    EXPECT_TRUE(reporter_.messages.empty()) << reporter_.messages.front().text;
}

TEST_F(DataFilesTest, UniqueKeyIgnoresLetterCaseAndUpdatesKeepTheFirstSpelling) {
    auto& conns = files_.DBConnections;
    ASSERT_TRUE(conns.Open());
    SaveConnection(conns, {0, "Srv1", "Sales", "sa", "old", 0});

    // ClearKey resets the unique-key fields before the search values are put in.
    conns.ClearKey(ConnectionKey::KeyUnique);
    conns.buffer.SERVER = "SRV1";
    conns.buffer.DATABASE = "SALES";
    conns.buffer.USERNAME = "SA";
    ASSERT_TRUE(conns.Fetch(ConnectionKey::KeyUnique));
    conns.buffer.PWD = "new";
    conns.buffer.FLAGTRUSTEDCONN = 1;
    // Only PWD and the flag change; the names keep the spelling of the first save even though the
    // fetch used upper case.
    ASSERT_EQ(conns.Update(platform::store::Report::No), platform::store::StoreStatus::Ok);

    const auto all = conns.Browse(ConnectionKey::KeyUnique);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], (ConnectionRecord{1, "Srv1", "Sales", "sa", "new", 1}));

    // A second record with the same names is refused; only the reporting form tells the user.
    conns.buffer = {0, "srv1", "sales", "SA", "x", 0};
    // The same duplicate gives the same status either way; only Report::Yes adds a message, and
    // that message names the file.
    EXPECT_EQ(conns.Insert(platform::store::Report::No),
              platform::store::StoreStatus::DuplicateKey);
    EXPECT_TRUE(reporter_.messages.empty());
    EXPECT_EQ(conns.Insert(platform::store::Report::Yes),
              platform::store::StoreStatus::DuplicateKey);
    ASSERT_EQ(reporter_.messages.size(), 1u);
    EXPECT_NE(reporter_.messages[0].text.find("conns.db"), std::string::npos);
}

// Letter case is ignored in every script, not only for A-Z: a saved connection is found, and a
// second one refused, whatever the case of its names.
TEST_F(DataFilesTest, KeysIgnoreLetterCaseInEveryScript) {
    struct Case {
        ConnectionRecord saved;
        ConnectionRecord asked;
    };
    // Each case saves mixed-case names and then asks in capitals, including the capital sharp s,
    // accented Greek and Cyrillic.
    const std::vector<Case> cases = {
        {{0, "Straße", "Größe", "Jürgen", "", 0}, {0, "STRAẞE", "GRÖẞE", "JÜRGEN", "", 0}},
        {{0, "Σάμος", "Πωλήσεις", "χρήστης", "", 0}, {0, "ΣΆΜΟΣ", "ΠΩΛΉΣΕΙΣ", "ΧΡΉΣΤΗΣ", "", 0}},
        {{0, "Сервер", "Заказы", "Пользователь", "", 0},
         {0, "СЕРВЕР", "ЗАКАЗЫ", "ПОЛЬЗОВАТЕЛЬ", "", 0}},
    };
    auto& conns = files_.DBConnections;
    ASSERT_TRUE(conns.Open());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved.SERVER);
        // Records pile up across cases in the one open file; the names of each case differ from
        // the others, so every insert succeeds.
        SaveConnection(conns, c.saved);
        conns.ClearKey(ConnectionKey::KeyUnique);
        conns.buffer.SERVER = c.asked.SERVER;
        conns.buffer.DATABASE = c.asked.DATABASE;
        conns.buffer.USERNAME = c.asked.USERNAME;
        ASSERT_TRUE(conns.Fetch(ConnectionKey::KeyUnique));
        // The fetch copies the stored record into the buffer, so SERVER holds the saved spelling,
        // not the one asked for.
        EXPECT_EQ(conns.buffer.SERVER, c.saved.SERVER);
        conns.buffer = c.asked;
        EXPECT_EQ(conns.Insert(platform::store::Report::No),
                  platform::store::StoreStatus::DuplicateKey);
    }
}

// "A" and "a" are equal on the server ignoring case, so the username decides their order: y comes
// before z, giving a/y, A/z, b/u.
TEST_F(DataFilesTest, BrowsingFollowsTheKeyWithoutRegardToLetterCase) {
    auto& conns = files_.DBConnections;
    ASSERT_TRUE(conns.Open());
    SaveConnection(conns, {0, "b", "db", "u", "", 0});
    SaveConnection(conns, {0, "A", "db", "z", "", 0});
    SaveConnection(conns, {0, "a", "db", "y", "", 0});
    std::vector<std::string> order;
    for (const auto& record : conns.Browse(ConnectionKey::KeyUnique)) {
        order.push_back(record.SERVER + "/" + record.USERNAME);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"a/y", "A/z", "b/u"}));
}

TEST_F(DataFilesTest, PasswordsAppearNowhereInTheEncryptedFile) {
    auto& conns = files_.DBConnections;
    ASSERT_TRUE(conns.Open());
    SaveConnection(conns, {0, "VisibleServerName", "db", "user", "S3cretPassw0rd;", 0});
    // Closed first so everything is written to the file before its bytes are read.
    conns.Close();
    const std::string bytes = ReadFile(Conns());
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find("S3cretPassw0rd"), std::string::npos);
    EXPECT_EQ(bytes.find("VisibleServerName"), std::string::npos);
    // rfind with position 0 only tests whether the file starts with the plain SQLite header.
    EXPECT_NE(bytes.rfind("SQLite format 3", 0), 0u) << "not a plain SQLite file";

    // Reopening with the same owner string reads the password back unchanged.
    ASSERT_TRUE(conns.Open());
    conns.buffer.RECORDID = 1;
    ASSERT_TRUE(conns.Fetch(ConnectionKey::KeyPrimary));
    EXPECT_EQ(conns.buffer.PWD, "S3cretPassw0rd;");
}

TEST_F(DataFilesTest, AFileThatCannotBeOpenedIsReportedAndLeftAsItWas) {
    {
        DataFiles writer(dir_.path(), kOwner, reporter_);
        ASSERT_TRUE(writer.DBConnections.Open());
        SaveConnection(writer.DBConnections, {0, "s", "d", "u", "p", 0});
    }
    // A text file under the alias file's name, so that opening it must fail.
    WriteFile(dir_ / "tAliases.db", "this is not a database, just some text\n");
    const std::string connsBefore = ReadFile(Conns());
    const std::string aliasesBefore = ReadFile(dir_ / "tAliases.db");

    // The different owner string makes conns.db unreadable; the messages arrive in the order the
    // stores were opened.
    DataFiles other(dir_.path(), "AnotherPassword", reporter_);
    EXPECT_FALSE(other.DBConnections.Open());
    EXPECT_FALSE(other.DBConnections.IsOpen());
    EXPECT_FALSE(other.TablesAliases.Open());
    ASSERT_EQ(reporter_.messages.size(), 2u);
    EXPECT_NE(reporter_.messages[0].text.find("conns.db"), std::string::npos);
    EXPECT_NE(reporter_.messages[0].text.find("not a database"), std::string::npos)
        << reporter_.messages[0].text;
    EXPECT_NE(reporter_.messages[1].text.find("tAliases.db"), std::string::npos);

    EXPECT_EQ(ReadFile(Conns()), connsBefore);
    EXPECT_EQ(ReadFile(dir_ / "tAliases.db"), aliasesBefore);
    // Only conns.db and tAliases.db remain in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                            std::filesystem::directory_iterator()),
              2)
        << "no journal or other file was created";
}

TEST_F(DataFilesTest, AFolderThatCannotHoldTheFileIsReportedAndNothingIsCreated) {
    // A plain file stands where the folder should be, so no store can be created inside it.
    WriteFile(dir_ / "notafolder", "");
    DataFiles files(dir_ / "notafolder", kOwner, reporter_);
    EXPECT_FALSE(files.TablesAliases.Open());
    EXPECT_EQ(reporter_.messages.size(), 1u);
    // A store that failed to open refuses Fetch and Insert, and Insert returns NotOpen.
    EXPECT_FALSE(files.TablesAliases.Fetch(AliasKey::KeyPrimary));
    EXPECT_EQ(files.TablesAliases.Insert(platform::store::Report::No),
              platform::store::StoreStatus::NotOpen);
}

// Opens are counted: two Opens need two Closes before the store is shut, and a Close too many does
// not stop a later Open.
TEST_F(DataFilesTest, OpeningIsCounted) {
    auto& aliases = files_.TablesAliases;
    ASSERT_TRUE(aliases.Open());
    ASSERT_TRUE(aliases.Open());
    aliases.Close();
    EXPECT_TRUE(aliases.IsOpen()) << "one opener remains";
    aliases.Close();
    EXPECT_FALSE(aliases.IsOpen());
    aliases.Close();  // one close too many is harmless
    EXPECT_TRUE(aliases.Open());
}

TEST_F(DataFilesTest, AliasesAreFoundByObjectIdAndTheFirstTwentyCharacters) {
    auto& aliases = files_.TablesAliases;
    ASSERT_TRUE(aliases.Open());
    // The first 20 characters of both names are "CustomerAddressHisto", so only the object id
    // tells them apart.
    const std::string longName = "CustomerAddressHistoryArchive";  // 29 characters
    const std::string sibling = "CustomerAddressHistoryCurrent";   // same first 20
    const auto setAlias = [&](std::int32_t objectId, const std::string& name,
                              const std::string& alias) {
        aliases.ClearRecord();
        aliases.buffer = {0, objectId, "Orders", "dbo", name, alias};
        ASSERT_EQ(aliases.Insert(platform::store::Report::Yes), platform::store::StoreStatus::Ok);
    };
    const auto findAlias = [&](std::int32_t objectId, const std::string& catalog,
                               const std::string& name) -> std::optional<std::string> {
        // The find key matches the object id, the catalog and schema ignoring case, and the first
        // 20 characters of the table name.
        aliases.ClearKey(AliasKey::KeyFind);
        aliases.buffer.OBJECTID = objectId;
        aliases.buffer.CATALOG = catalog;
        aliases.buffer.SCHEMA = "DBO";
        aliases.buffer.TABLENAME = name;
        if (!aliases.Fetch(AliasKey::KeyFind)) {
            return std::nullopt;
        }
        return aliases.buffer.ALIASNAME;
    };
    setAlias(101, longName, "cah");
    setAlias(102, sibling, "cac");

    EXPECT_EQ(findAlias(101, "orders", longName), "cah");
    EXPECT_EQ(findAlias(102, "ORDERS", sibling), "cac");
    // The fetch copies back the stored name, which keeps only its first 20 characters.
    EXPECT_EQ(aliases.buffer.TABLENAME, "CustomerAddressHisto");
    // Same catalog and name but another object id: no match.
    EXPECT_EQ(findAlias(103, "Orders", longName), std::nullopt) << "a recreated table";
    EXPECT_EQ(findAlias(101, "Other", longName), std::nullopt);

    // Duplicates are allowed; the first in key order counts.
    setAlias(101, longName, "second");
    // The second insert with the same key succeeds, but the fetch still returns the first alias in
    // key order.
    EXPECT_EQ(findAlias(101, "Orders", longName), "cah");
    // Unlike the connections file, the alias file starts with the plain SQLite header.
    EXPECT_EQ(ReadFile(dir_ / "tAliases.db").rfind("SQLite format 3", 0), 0u)
        << "the aliases file is kept in the clear";
}

TEST_F(DataFilesTest, UpdateAndDeleteNeedAFetchedRecord) {
    auto& conns = files_.DBConnections;
    ASSERT_TRUE(conns.Open());
    // Without a fetched record, Update and Delete return NoCurrentRecord.
    EXPECT_EQ(conns.Update(platform::store::Report::No),
              platform::store::StoreStatus::NoCurrentRecord);
    EXPECT_EQ(conns.Delete(), platform::store::StoreStatus::NoCurrentRecord);
    conns.buffer.RECORDID = 42;
    EXPECT_FALSE(conns.Fetch(ConnectionKey::KeyPrimary));
    // The failed fetch for 42 leaves the search value in the buffer.
    EXPECT_EQ(conns.buffer.RECORDID, 42) << "a failed fetch leaves the buffer";
}

}  // namespace
}  // namespace quillon::settings

// The encrypted data file has one format on every build: the Linux build (Debian's SQLCipher on
// OpenSSL) and the Windows build (SQLCipher on CNG) read each other's conns.db, and both read the
// committed conns.db of SQLCipher 3 that earlier releases wrote.

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "settings/data_files.h"
#include "settings/globals.h"
#include "support/recording_message_box.h"
#include "support/temp_dir.h"

namespace quillon::settings {

// Shown by GoogleTest when two records differ.
void PrintTo(const ConnectionRecord& r, std::ostream* out) {
    *out << "{" << r.RECORDID << ", \"" << r.SERVER << "\", \"" << r.DATABASE << "\", \""
         << r.USERNAME << "\", \"" << r.PWD << "\", " << int(r.FLAGTRUSTEDCONN) << "}";
}

namespace {

namespace fs = std::filesystem;
using platform::store::Report;
using platform::store::StoreStatus;

const std::string kOwner(kFileOwnerPassword);

// What WritesConnectionsForTheOtherBuild saves: names in other scripts, quotes, a trusted
// connection without login, and a gap in the record numbers (record 3 is deleted), so the
// other build's auto-numbering must look at the file, not count its rows. The committed file
// holds exactly these.
const std::vector<ConnectionRecord> kSaved = {
    {1, "sqlprod01", "Sales", "sa", "S3cret!", 0},
    {2, "SQLPROD01", "Größen", "reporting", "pa'ss\"wörd", 0},
    {4, "dev-box\\SQLEXPRESS", "名前", "", "", 1},
    {5, "10.0.0.7,1433", "Finance", "app", "пароль", 0},
};
const ConnectionRecord kDeleted = {3, "gone", "Deleted", "old", "x", 0};

using ScratchDir = testing::TempDir;

std::string Told(const testing::RecordingMessageBox& reporter) {
    return reporter.messages.empty() ? "nothing told" : reporter.messages.front().text;
}

fs::path CommittedFile() {
    const char* source = std::getenv("QUILLON_SOURCE_DIR");
    return fs::path(source ? source : ".") / "tests" / "data_file_format" / "conns-sqlcipher3.db";
}

std::vector<ConnectionRecord> ReadAll(const fs::path& folder, const std::string& owner,
                                      testing::RecordingMessageBox& reporter) {
    DataFiles files(folder, owner, reporter);
    if (!files.DBConnections.Open()) {
        return {};
    }
    auto all = files.DBConnections.Browse(ConnectionKey::KeyPrimary);
    files.DBConnections.Close();
    return all;
}

// Saves kSaved the way the connect window does, record 3 included and deleted again.
void WriteSaved(const fs::path& folder) {
    testing::RecordingMessageBox reporter;
    DataFiles files(folder, kOwner, reporter);
    auto& conns = files.DBConnections;
    ASSERT_TRUE(conns.Open()) << Told(reporter);
    for (const ConnectionRecord& record : {kSaved[0], kSaved[1], kDeleted, kSaved[2], kSaved[3]}) {
        conns.ClearRecord();
        conns.buffer = record;
        conns.buffer.RECORDID = 0;
        ASSERT_EQ(conns.Insert(Report::No), StoreStatus::Ok);
        ASSERT_EQ(conns.buffer.RECORDID, record.RECORDID);
    }
    conns.buffer.RECORDID = kDeleted.RECORDID;
    ASSERT_TRUE(conns.Fetch(ConnectionKey::KeyPrimary));
    ASSERT_EQ(conns.Delete(), StoreStatus::Ok);
    conns.Close();
}

// Reads kSaved from a file another build wrote, then adds a record to it: the next number
// follows the highest present, and the file stays readable.
void ReadSavedAndAdd(const fs::path& folder) {
    testing::RecordingMessageBox reporter;
    ASSERT_EQ(ReadAll(folder, kOwner, reporter), kSaved);
    ASSERT_TRUE(reporter.messages.empty()) << Told(reporter);

    DataFiles files(folder, kOwner, reporter);
    ASSERT_TRUE(files.DBConnections.Open());
    files.DBConnections.ClearRecord();
    files.DBConnections.buffer = {0, "added", "here", "me", "pw", 0};
    ASSERT_EQ(files.DBConnections.Insert(Report::No), StoreStatus::Ok);
    EXPECT_EQ(files.DBConnections.buffer.RECORDID, 6);
    files.DBConnections.Close();

    auto expected = kSaved;
    expected.push_back({6, "added", "here", "me", "pw", 0});
    EXPECT_EQ(ReadAll(folder, kOwner, reporter), expected);
}

TEST(CommittedDataFile, OpensWithTheOwnerPasswordAndTakesNewRecords) {
    ASSERT_TRUE(fs::exists(CommittedFile())) << CommittedFile();
    ScratchDir dir;
    fs::copy_file(CommittedFile(), dir.path() / kConnectionsFileName);
    ASSERT_NO_FATAL_FAILURE(ReadSavedAndAdd(dir.path()));
}

TEST(CommittedDataFile, StaysClosedToAnotherPassword) {
    ASSERT_TRUE(fs::exists(CommittedFile())) << CommittedFile();
    ScratchDir dir;
    fs::copy_file(CommittedFile(), dir.path() / kConnectionsFileName);
    testing::RecordingMessageBox reporter;
    EXPECT_TRUE(ReadAll(dir.path(), "Tq7#pL2x!Vm9@KD", reporter).empty());
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_NE(reporter.messages[0].text.find("conns.db"), std::string::npos);
}

// A file the store writes opens with SQLCipher 3's settings named one by one, and not with
// SQLCipher 4's defaults or another page size.
TEST(NewDataFile, HasTheFormatOfSqlcipher3) {
    ScratchDir dir;
    ASSERT_NO_FATAL_FAILURE(WriteSaved(dir.path()));
    struct Case {
        const char* settings;
        const char* pragmas;
        bool opens;
    };
    const Case cases[] = {
        {"SQLCipher 3", "PRAGMA kdf_iter = 64000; PRAGMA cipher_page_size = 1024;", true},
        {"SQLCipher 4's iterations", "PRAGMA kdf_iter = 256000; PRAGMA cipher_page_size = 1024;",
         false},
        {"SQLCipher 4's page size", "PRAGMA kdf_iter = 64000; PRAGMA cipher_page_size = 4096;",
         false},
    };
    const auto path = (dir.path() / kConnectionsFileName).u8string();
    for (const Case& c : cases) {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open_v2(reinterpret_cast<const char*>(path.c_str()), &raw,
                                  SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
        ASSERT_EQ(sqlite3_key(raw, kOwner.data(), static_cast<int>(kOwner.size())), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, c.pragmas, nullptr, nullptr, nullptr), SQLITE_OK);
        const int code =
            sqlite3_exec(raw, "SELECT count(*) FROM DBConnections", nullptr, nullptr, nullptr);
        EXPECT_EQ(code == SQLITE_OK, c.opens) << c.settings << ": " << sqlite3_errmsg(raw);
    }
}

// The two halves of the exchange between the builds (exchange_test.sh runs them, one build
// after the other, on one folder). Without the folder they have nothing to do.
std::optional<fs::path> ExchangeFolder() {
    const char* folder = std::getenv("QUILLON_EXCHANGE_DIR");
    return folder ? std::optional<fs::path>(folder) : std::nullopt;
}

TEST(DataFileExchange, WritesConnectionsForTheOtherBuild) {
    const auto folder = ExchangeFolder();
    if (!folder) {
        GTEST_SKIP() << "QUILLON_EXCHANGE_DIR is not set";
    }
    fs::remove(*folder / kConnectionsFileName);
    ASSERT_NO_FATAL_FAILURE(WriteSaved(*folder));
}

TEST(DataFileExchange, ReadsConnectionsTheOtherBuildWrote) {
    const auto folder = ExchangeFolder();
    if (!folder) {
        GTEST_SKIP() << "QUILLON_EXCHANGE_DIR is not set";
    }
    ASSERT_TRUE(fs::exists(*folder / kConnectionsFileName));
    ASSERT_NO_FATAL_FAILURE(ReadSavedAndAdd(*folder));
}

}  // namespace
}  // namespace quillon::settings

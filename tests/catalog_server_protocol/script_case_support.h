#pragma once

// What the script tests share: a catalog-server started on a script of the test's own, the rows a
// client reads (our own TDS client, or the FreeTDS ODBC driver), and cases of a script, a query
// and the rows it must give.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../catalog_server_engine/public_samples.h"
#include "common/utf.h"
#include "odbc_test_client.h"
#include "peer_support.h"
#include "raw_client.h"

namespace catalog_server::testing {

using Rows = std::vector<std::vector<std::string>>;

// Every row of the statement's first result set, NULL as "NULL"; an error as one "error" row.
inline Rows Ask(RawClient& client, const std::string& sql) {
    Rows rows;
    for (const Token& t : client.Query(sql)) {
        if (t.type == 0xAA) {
            return {{"error", t.message}};
        }
        if (t.type == 0xD1) {
            std::vector<std::string> row;
            for (const auto& v : t.values) {
                row.push_back(v.value_or("NULL"));
            }
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

struct Loaded {
    std::optional<CatalogServerProcess> server;
    std::string error;
};

inline Loaded Load(const TempDir& dir, const std::string& bytes) {
    const std::string path = dir.Write("schema.sql", bytes).string();
    Loaded loaded;
    loaded.server =
        CatalogServerProcess::Start({"--database", "D", "--script", path}, loaded.error);
    return loaded;
}

inline std::string Utf16(const std::string& utf8, bool littleEndian) {
    std::string out = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t unit : Utf8ToUtf16(utf8)) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        out += littleEndian ? std::string{low, high} : std::string{high, low};
    }
    return out;
}

struct Case {
    const char* name;
    std::string script;
    const char* query;
    Rows rows;
    const char* warning = nullptr;  // a text the server's warnings must hold
};

// The rows of a statement through the FreeTDS ODBC driver, as the program reads them; NULL as
// "NULL", an error as one "error" row.
inline Rows AskOdbc(OdbcConnection& connection, const std::string& sql) {
    OdbcStatement statement(connection);
    if (!statement.ExecDirect(sql)) {
        return {{"error", statement.Error()}};
    }
    Rows rows;
    for (const OdbcRow& fetched : statement.Fetch()) {
        std::vector<std::string> row;
        for (const auto& value : fetched) {
            row.push_back(value.value_or("NULL"));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// A connection of the FreeTDS ODBC driver to database D of the server; false where the driver
// is not installed (the test is then skipped) or the login fails.
inline bool ConnectOdbc(OdbcConnection& connection, const CatalogServerProcess& server) {
    const auto driver = FreeTdsDriver();
    if (driver.empty()) {
        return false;
    }
    return connection.Connect(
        FreeTdsConnectionString(driver.string(), server.port(), "D", "demo", "demo"));
}

// Which client asks: our own TDS client, or the FreeTDS ODBC driver.
enum class Client { Raw, Odbc };

inline void Check(const Case& c, Client asking = Client::Raw) {
    TempDir dir;
    Loaded loaded = Load(dir, c.script);
    ASSERT_TRUE(loaded.server) << c.name << ": " << loaded.error;
    if (asking == Client::Odbc) {
        if (FreeTdsDriver().empty()) {
            GTEST_SKIP() << "FreeTDS ODBC driver (tdsodbc) is not installed";
        }
        OdbcConnection connection;
        ASSERT_TRUE(ConnectOdbc(connection, *loaded.server)) << c.name << connection.Error();
        EXPECT_EQ(AskOdbc(connection, c.query), c.rows) << c.name;
    } else {
        RawClient client;
        ASSERT_TRUE(client.Connect(loaded.server->port())) << c.name;
        ASSERT_TRUE(client.Login("demo", "demo", "D")) << c.name;
        EXPECT_EQ(Ask(client, c.query), c.rows) << c.name;
    }
    if (c.warning != nullptr) {
        EXPECT_NE(loaded.server->Stderr().find(c.warning), std::string::npos)
            << c.name << ":\n"
            << loaded.server->Stderr();
    }
}

inline constexpr const char* kColumns =
    "select COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, "
    "IS_NULLABLE from INFORMATION_SCHEMA.COLUMNS where TABLE_NAME = 'V' order by ORDINAL_POSITION";

// The text of a public sample script; nullopt where the folder is absent.
inline std::optional<std::string> PublicSample(const std::string& name) {
    const auto dir = PublicSamplesDir();
    return dir ? std::optional(ReadFile(*dir / name)) : std::nullopt;
}

// Through the FreeTDS ODBC driver: cases over the public scripts where the scripts are, the rest
// always.
inline void CheckAll(const std::vector<Case>& cases, const std::vector<Case>& publicCases) {
    for (const Case& c : cases) {
        Check(c, Client::Odbc);
    }
    if (!PublicSamplesDir()) {
        GTEST_SKIP() << NoPublicSamples();
    }
    for (const Case& c : publicCases) {
        Check(c, Client::Odbc);
    }
}

}  // namespace catalog_server::testing

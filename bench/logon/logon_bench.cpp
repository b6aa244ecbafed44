// Logon time with and without encryption, side by side in one run: a connection opened and
// closed through the FreeTDS ODBC driver to catalog-server (samples/orders.sql) on loopback,
//   - in clear text (the client says it cannot encrypt),
//   - with the login packet alone encrypted (FreeTDS' own default),
//   - wholly encrypted (Encryption=require, what the program asks for),
//   - and through the program's ODBC client, which adds its translation of the connection string.
// The variants take turns, round after round, so that the machine's moods fall on all alike.
// Prints the median and the 90th percentile of each.
//
//   build/bin/logon_bench [ROUNDS]     (200 by default)
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "db/connection_string.h"
#include "platform/odbc/odbc_client.h"
#include "support/catalog_server_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using quillon::testing::CatalogServerProcess;

// One logon through the ODBC API itself: connect, then disconnect.
bool OdbcLogon(SQLHENV env, const std::string& connectionString) {
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        return false;
    }
    std::string text = connectionString;
    const bool ok =
        SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                       SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
    if (ok) {
        SQLDisconnect(dbc);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    return ok;
}

struct Variant {
    const char* name;
    std::function<bool()> logon;
    std::vector<double> ms;
};

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    std::string error;
    auto server =
        CatalogServerProcess::Start({"--database", "Orders", "--script",
                                     CatalogServerProcess::SamplePath("orders.sql").string()},
                                    error, CatalogServerProcess::RequestLog::Off);
    if (!server) {
        std::fprintf(stderr, "logon_bench: %s\n", error.c_str());
        return 1;
    }
    SQLHENV env = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    const std::string base = "DRIVER={" + std::string(quillon::platform::odbc::kFreeTdsDriverPath) +
                             "};Server=" + server->host() +
                             ";Port=" + std::to_string(server->port()) +
                             ";Database=Orders;UID=demo;PWD=demo;TDS_Version=7.4;"
                             "ClientCharset=UTF-8;Encryption=";
    quillon::platform::odbc::OdbcClient client;
    const std::string programString =
        quillon::db::BuildConnectionString(server->ServerValue(), "Orders", "demo", "demo", false);

    std::vector<Variant> variants = {
        {"clear text (Encryption=off)", [&] { return OdbcLogon(env, base + "off;"); }, {}},
        {"login packet encrypted (Encryption=request)",
         [&] { return OdbcLogon(env, base + "request;"); },
         {}},
        {"all encrypted (Encryption=require)",
         [&] { return OdbcLogon(env, base + "require;"); },
         {}},
        {"the program's ODBC client (all encrypted)",
         [&] {
             auto connection = client.NewConnection();
             const bool ok = connection && connection->Open(programString);
             if (ok) {
                 connection->Close();
             }
             return ok;
         },
         {}},
    };
    for (Variant& v : variants) {  // one warm-up each: the driver loads, the server starts threads
        if (!v.logon()) {
            std::fprintf(stderr, "logon_bench: %s: the logon failed\n", v.name);
            return 1;
        }
    }
    for (int round = 0; round < rounds; ++round) {
        for (Variant& v : variants) {
            const Clock::time_point start = Clock::now();
            if (!v.logon()) {
                std::fprintf(stderr, "logon_bench: %s: a logon failed\n", v.name);
                return 1;
            }
            v.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    std::printf("logon (connect and disconnect) to catalog-server on loopback, %d rounds\n",
                rounds);
    std::printf("%-48s %10s %10s\n", "", "median", "90th pct");
    for (const Variant& v : variants) {
        std::printf("%-48s %7.2f ms %7.2f ms\n", v.name, Percentile(v.ms, 0.5),
                    Percentile(v.ms, 0.9));
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return 0;
}

// Catalog loading against catalog-server on loopback, the per-row questions against the loads of
// the main window side by side: the object list of 1,000 and 10,000 generated tables, and the
// constraints, indexes and relations trees of a table that 20 others refer to, each with no
// added latency and with 20 ms added to every answer (an office VPN). Prints requests (counted
// by the client; the server's log must agree) and wall time; the loads are timed as the median
// of five runs, the per-row questions once. The object list "as listed" is the main window's
// whole load: rows, ids, aliases from an aliases file of 100 records, sorted.
//
//   build/bin/catalog_load [--quick]
//     --quick   1,000 tables only
//
// The per-row object list of 10,000 tables at 20 ms is not run: its 10,001 requests alone
// would wait more than three minutes; the line says so.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "browser/object_list.h"
#include "db/catalog_loads.h"
#include "db/connection_string.h"
#include "platform/odbc/odbc_client.h"
#include "settings/data_files.h"
#include "settings/globals.h"
#include "support/catalog_server_process.h"
#include "support/per_row_catalog.h"
#include "support/recording_connection.h"
#include "support/recording_message_box.h"

namespace {

using quillon::testing::CatalogServerProcess;
using quillon::testing::RecordingConnection;
namespace db = quillon::db;
namespace per_row = quillon::testing::per_row;

constexpr int kLatencies[] = {0, 20};
constexpr int kRuns = 5;

// A hub that 20 tables refer to, with keys and indexes of its own.
std::string WriteHubScript(const std::filesystem::path& directory) {
    const auto path = directory / "hub.sql";
    std::ofstream script(path);
    script << "CREATE TABLE dbo.Hub (HubID int NOT NULL CONSTRAINT PK_Hub PRIMARY KEY,\n"
              "  Code nvarchar(20) NOT NULL CONSTRAINT UQ_Hub_Code UNIQUE,\n"
              "  Region int NOT NULL, Opened date NOT NULL, Score int NULL\n"
              "    CONSTRAINT CK_Hub_Score CHECK (Score >= 0))\n"
              "CREATE INDEX IX_Hub_Region ON dbo.Hub (Region, Opened DESC)\n"
              "CREATE INDEX IX_Hub_Opened ON dbo.Hub (Opened) INCLUDE (Score)\nGO\n";
    for (int i = 1; i <= 20; ++i) {
        script << "CREATE TABLE dbo.Spoke" << i << " (SpokeID int NOT NULL PRIMARY KEY, "
               << "HubID int NOT NULL CONSTRAINT FK_Spoke" << i
               << "_Hub REFERENCES dbo.Hub (HubID))\nGO\n";
    }
    return path.string();
}

struct Measure {
    std::size_t requests = 0;
    double ms = 0;
};

// One server and one connection to it, its requests noted.
class Rig {
public:
    static std::optional<Rig> Start(std::vector<std::string> arguments, int latency) {
        arguments.insert(arguments.end(), {"--latency-ms", std::to_string(latency)});
        std::string error;
        auto server = CatalogServerProcess::Start(arguments, error);
        if (!server) {
            std::fprintf(stderr, "catalog-server: %s\n", error.c_str());
            return std::nullopt;
        }
        return Rig(std::move(*server));
    }

    bool Open() {
        auto connection = std::make_unique<RecordingConnection>(client_.NewConnection(), sent_);
        if (!connection->Open(db::BuildConnectionString(server_.ServerValue(), "Orders", "demo",
                                                        "demo", false))) {
            std::fprintf(stderr, "cannot connect\n");
            return false;
        }
        context.CONN = std::move(connection);
        return true;
    }

    // Requests and wall time of one run of `work`.
    Measure Once(const std::function<void()>& work) {
        const std::size_t before = sent_.size();
        const auto start = std::chrono::steady_clock::now();
        work();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        const std::size_t requests = sent_.size() - before;
        if (server_.QueryTexts(sent_.size()).size() != sent_.size()) {
            std::fprintf(stderr, "warning: the server's log disagrees with the client's count\n");
        }
        return {requests, ms};
    }

    // The median of several runs.
    Measure Median(const std::function<void()>& work) {
        std::vector<Measure> runs;
        for (int i = 0; i < kRuns; ++i) {
            runs.push_back(Once(work));
        }
        std::ranges::sort(runs, {}, &Measure::ms);
        return runs[runs.size() / 2];
    }

    db::ConnectionContext context;

private:
    explicit Rig(CatalogServerProcess server) : server_(std::move(server)) {}

    CatalogServerProcess server_;
    quillon::platform::odbc::OdbcClient client_;
    std::vector<std::string> sent_;
};

void PrintHeader() {
    std::printf("%-38s %7s | %21s | %21s\n", "load", "latency", "per-row questions",
                "load of the window");
    std::printf("%-38s %7s | %8s %12s | %8s %12s\n", "", "", "requests", "ms", "requests", "ms");
}

void PrintLine(const std::string& what, int latency, const std::optional<Measure>& perRow,
               const Measure& bulk, const std::string& note = {}) {
    std::printf("%-38s %4d ms | ", what.c_str(), latency);
    if (perRow) {
        std::printf("%8zu %12.1f | ", perRow->requests, perRow->ms);
    } else {
        std::printf("%8s %12s | ", "-", "-");
    }
    std::printf("%8zu %12.1f%s%s\n", bulk.requests, bulk.ms, note.empty() ? "" : "  ",
                note.c_str());
    std::fflush(stdout);
}

// 100 aliases in a new aliases file, for every seventh of the listed tables.
void WriteAliases(const std::filesystem::path& directory, const std::vector<db::TableRow>& rows) {
    std::filesystem::remove(directory / quillon::settings::kAliasesFileName);
    quillon::testing::RecordingMessageBox messages;
    quillon::settings::DataFiles files(
        directory, std::string(quillon::settings::kFileOwnerPassword), messages);
    files.TablesAliases.Open();
    for (std::size_t i = 0; i < 100 && i * 7 < rows.size(); ++i) {
        const db::TableRow& table = rows[i * 7];
        files.TablesAliases.ClearRecord();
        files.TablesAliases.buffer.OBJECTID = table.TABLE_ID;
        files.TablesAliases.buffer.CATALOG = table.TABLE_CATALOG;
        files.TablesAliases.buffer.SCHEMA = table.TABLE_SCHEMA;
        files.TablesAliases.buffer.TABLENAME = table.TABLE_NAME.substr(0, 20);
        files.TablesAliases.buffer.ALIASNAME = "g" + std::to_string(i);
        files.TablesAliases.Insert(quillon::platform::store::Report::No);
    }
    files.TablesAliases.Close();
}

// The object list of `tables` generated tables at one latency.
bool ObjectList(int tables, int latency, const std::filesystem::path& directory) {
    auto rig =
        Rig::Start({"--database", "Orders", "--generate-tables", std::to_string(tables)}, latency);
    if (!rig || !rig->Open()) {
        return false;
    }
    const std::string count = tables == 1000 ? "1,000" : "10,000";
    std::vector<db::TableRow> rows;
    const Measure bulk = rig->Median([&] { db::LoadTablesAndViews(&rig->context, rows); });
    std::optional<Measure> perRow;
    std::string note;
    if (latency == 0 || tables <= 1000) {
        perRow = rig->Once([&] { per_row::LoadTablesAndViews(&rig->context, rows); });
    } else {
        note = "(per-row not run: over " + std::to_string(tables) + " requests, over " +
               std::to_string(tables * latency / 1000) + " s of waiting alone)";
    }
    PrintLine("object list, " + count + " tables", latency, perRow, bulk, note);

    // As the main window lists it: with aliases from the file, sorted.
    WriteAliases(directory, rows);
    quillon::testing::RecordingMessageBox messages;
    quillon::settings::DataFiles files(
        directory, std::string(quillon::settings::kFileOwnerPassword), messages);
    files.TablesAliases.Open();
    quillon::Queue<quillon::browser::ObjectRow> objects;
    db::NoYield yield;
    const Measure listed = rig->Median([&] {
        quillon::browser::LoadObjectList(&rig->context, quillon::browser::kTablesAndViews,
                                         files.TablesAliases, "AS", objects, yield);
    });
    files.TablesAliases.Close();
    PrintLine("  as listed, with 100 aliases", latency, std::nullopt, listed);
    return true;
}

// The three trees of the hub at one latency.
bool Trees(const std::string& hubScript, int latency) {
    auto rig = Rig::Start({"--database", "Orders", "--script", hubScript}, latency);
    if (!rig || !rig->Open()) {
        return false;
    }
    std::vector<db::TableRow> tables;
    db::LoadTablesAndViews(&rig->context, tables);
    const auto hub = std::ranges::find(tables, std::string("Hub"), &db::TableRow::TABLE_NAME);
    if (hub == tables.end()) {
        std::fprintf(stderr, "no table Hub\n");
        return false;
    }
    std::vector<db::ConstraintWithColumns> constraints;
    PrintLine(
        "constraints tree of the hub", latency,
        rig->Once([&] { per_row::LoadConstraintTree(&rig->context, "Hub", "dbo", constraints); }),
        rig->Median([&] { db::LoadConstraintTree(&rig->context, "Hub", "dbo", constraints); }));
    std::vector<db::IndexWithKeys> indexes;
    PrintLine("indexes tree of the hub", latency,
              rig->Once([&] { per_row::LoadIndexTree(&rig->context, "Hub", "dbo", indexes); }),
              rig->Median([&] { db::LoadIndexTree(&rig->context, "Hub", "dbo", indexes); }));
    std::vector<db::RelationRow> relations;
    PrintLine(
        "relations tree of the hub (20)", latency, rig->Once([&] {
            per_row::LoadRelationsWithNames(&rig->context, hub->TABLE_ID, relations);
        }),
        rig->Median([&] { db::LoadRelationsWithNames(&rig->context, hub->TABLE_ID, relations); }));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--quick") {
            quick = true;
        } else {
            std::fprintf(stderr, "usage: catalog_load [--quick]\n");
            return 2;
        }
    }
    const auto directory = std::filesystem::temp_directory_path() / "quillon-catalog-load";
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    const std::string hub = WriteHubScript(directory);

    PrintHeader();
    bool ok = true;
    for (const int latency : kLatencies) {
        for (const int tables : {1000, 10000}) {
            if (!quick || tables == 1000) {
                ok = ObjectList(tables, latency, directory) && ok;
            }
        }
        ok = Trees(hub, latency) && ok;
    }
    std::filesystem::remove_all(directory);
    return ok ? 0 : 1;
}

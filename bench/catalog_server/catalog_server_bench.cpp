// Measures catalog-server as the program meets it, through the FreeTDS ODBC driver on loopback:
//   1. requests per second for one-row requests sent one after another (the per-table
//      "select object_id(...) as result" of the object list, directly and prepared);
//   2. start-up time (spawn to "listening on") and peak memory with --generate-tables N, and the
//      time of one SQLTables over all those tables;
//   3. start-up time and peak memory with each script or database project given by --script
//      (the public sample databases, say).
// Usage: catalog_server_bench [--requests 10000] [--tables 10000] [--script PATH ...]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "odbc_test_client.h"
#include "peer_support.h"

namespace {

using namespace catalog_server::testing;
using Clock = std::chrono::steady_clock;

// Converts a steady-clock duration to fractional seconds, so the rates and timings below keep
// sub-millisecond detail.
double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Peak resident memory of a process in MB (VmHWM), or -1.
double PeakRssMb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) {
            return std::atof(line.c_str() + 6) / 1024.0;
        }
    }
    return -1;
}

// Times one-row requests sent one after another, first as SQL batches, then as one prepared
// statement executed repeatedly. The server's request log is off so that logging is not part of
// what is measured. Returns 0, or 1 after a message on stderr.
int RequestsPerSecond(int requests) {
    std::string error;
    auto server = CatalogServerProcess::Start(SampleServerArgs(), error,
                                              CatalogServerProcess::RequestLog::Off);
    if (!server) {
        std::fprintf(stderr, "cannot start catalog-server: %s\n", error.c_str());
        return 1;
    }
    OdbcConnection connection;
    if (!connection.Connect(FreeTdsConnectionString(FreeTdsDriver().string(), server->port(),
                                                    "Orders", "demo", "demo"))) {
        std::fprintf(stderr, "cannot connect: %s\n", connection.Error().c_str());
        return 1;
    }
    const std::string text = "select object_id('Orders.dbo.Customers') as result";
    const auto direct = [&](int n) {
        for (int i = 0; i < n; ++i) {
            // A new statement for every request, so each timed request includes allocating and
            // freeing a statement handle, as the per-table loads do.
            OdbcStatement statement(connection);
            if (!statement.ExecDirect(text) || statement.Fetch().size() != 1) {
                std::fprintf(stderr, "request failed: %s\n", statement.Error().c_str());
                // The lambda returns nothing, so a failure here ends the whole program rather than
                // returning 1.
                std::exit(1);
            }
        }
    };
    // 200 untimed requests first, so the driver's and server's first-use costs fall outside the
    // measurement.
    direct(200);  // warm-up
    auto start = Clock::now();
    direct(requests);
    const double directSeconds = Seconds(Clock::now() - start);

    OdbcStatement prepared(connection);
    std::string name = "Orders.dbo.Customers";
    // Prepared and bound once; the loop below only executes, fetches and closes.
    if (!prepared.Prepare("select object_id(?) as result") || !prepared.BindText(1, name)) {
        std::fprintf(stderr, "prepare failed: %s\n", prepared.Error().c_str());
        return 1;
    }
    start = Clock::now();
    for (int i = 0; i < requests; ++i) {
        // CloseCursor must follow each fetch: ODBC refuses to execute a statement whose cursor is
        // still open.
        if (!prepared.Execute() || prepared.Fetch().size() != 1 || !prepared.CloseCursor()) {
            std::fprintf(stderr, "request failed: %s\n", prepared.Error().c_str());
            return 1;
        }
    }
    const double preparedSeconds = Seconds(Clock::now() - start);

    std::printf("one-row requests through ODBC, one after another on loopback (%d each):\n",
                requests);
    // Rate and time per request from one total, e.g. 10,000 requests in 2.5 s print 4000
    // requests/s and 250.0 us each.
    std::printf("  SQLExecDirect (SQL batch)        %8.0f requests/s  (%.1f us each)\n",
                requests / directSeconds, 1e6 * directSeconds / requests);
    std::printf("  SQLExecute prepared (sp_execute) %8.0f requests/s  (%.1f us each)\n",
                requests / preparedSeconds, 1e6 * preparedSeconds / requests);
    return 0;
}

int GeneratedTables(int tables) {
    // The clock starts before the spawn, so start-up covers launching the process and generating
    // the tables until Start returns.
    const auto start = Clock::now();
    std::string error;
    auto server = CatalogServerProcess::Start(
        {"--database", "Big", "--generate-tables", std::to_string(tables)}, error,
        CatalogServerProcess::RequestLog::Off);
    if (!server) {
        std::fprintf(stderr, "cannot start catalog-server: %s\n", error.c_str());
        return 1;
    }
    const double startup = Seconds(Clock::now() - start);
    // VmHWM is a high-water mark, so it can only grow; the second reading after SQLTables shows
    // whether answering the whole catalog raised it.
    const double rssAtStart = PeakRssMb(server->pid());

    OdbcConnection connection;
    if (!connection.Connect(FreeTdsConnectionString(FreeTdsDriver().string(), server->port(), "Big",
                                                    "demo", "demo"))) {
        std::fprintf(stderr, "cannot connect: %s\n", connection.Error().c_str());
        return 1;
    }
    OdbcStatement statement(connection);
    const auto tablesStart = Clock::now();
    // Null catalog, schema, name and type ask for every table and view the server lists.
    if (!statement.Tables(nullptr, nullptr, nullptr, nullptr)) {
        std::fprintf(stderr, "SQLTables failed: %s\n", statement.Error().c_str());
        return 1;
    }
    // Fetching all rows is inside the timed span, so the time covers transferring the answer as
    // well as producing it.
    const std::size_t rows = statement.Fetch().size();
    const double tablesSeconds = Seconds(Clock::now() - tablesStart);

    std::printf("catalog-server --generate-tables %d:\n", tables);
    std::printf("  start-up to \"listening on\"       %8.3f s\n", startup);
    std::printf("  peak memory (VmHWM) after start  %8.1f MB\n", rssAtStart);
    std::printf("  SQLTables: %zu rows in %.3f s; peak memory then %.1f MB\n", rows, tablesSeconds,
                PeakRssMb(server->pid()));
    return 0;
}

// Measures start-up time and memory only: no connection is made to a server started from a script.
int StartWithScript(const std::string& script) {
    const auto start = Clock::now();
    std::string error;
    auto server = CatalogServerProcess::Start({"--database", "Sample", "--script", script}, error,
                                              CatalogServerProcess::RequestLog::Off);
    if (!server) {
        std::fprintf(stderr, "cannot start catalog-server: %s\n", error.c_str());
        return 1;
    }
    const double startup = Seconds(Clock::now() - start);
    std::printf("catalog-server --script %s:\n", script.c_str());
    std::printf("  start-up to \"listening on\"       %8.3f s\n", startup);
    std::printf("  peak memory (VmHWM) after start  %8.1f MB\n", PeakRssMb(server->pid()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int requests = 10000;
    int tables = 10000;
    std::vector<std::string> scripts;
    // Options are read in name-value pairs; an unknown name is skipped together with its value,
    // and a last argument that has no value is ignored. atoi turns a non-numeric value into 0.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--requests") {
            requests = std::atoi(argv[i + 1]);
        } else if (option == "--tables") {
            tables = std::atoi(argv[i + 1]);
        } else if (option == "--script") {
            scripts.emplace_back(argv[i + 1]);
        }
    }
    // Checked first, because every measurement connects through this driver.
    if (FreeTdsDriver().empty()) {
        std::fprintf(stderr, "the FreeTDS ODBC driver (tdsodbc) is not installed\n");
        return 1;
    }
    int failed = RequestsPerSecond(requests);
    // Any failing step sets the result to 1, but every later step still runs; a step that succeeds
    // keeps an earlier failure.
    failed = GeneratedTables(tables) != 0 ? 1 : failed;
    for (const std::string& script : scripts) {
        failed = StartWithScript(script) != 0 ? 1 : failed;
    }
    return failed;
}

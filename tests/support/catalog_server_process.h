#pragma once

// The one launcher of build/bin/catalog-server for the tests and the benchmarks: a child process
// on a free loopback port, its standard output and error, its request log, signals and exit code.
// It links nothing of the program, so the emulator's own tests can use it too.

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillon::testing {

class TempDir;

// One request as the emulator's log records it.
struct LoggedRequest {
    std::string kind;  // "batch", "rpc", ...
    std::string text;  // the SQL text or the procedure's name
    long rows = 0;
};

// Runs catalog-server for the life of this object and stops it (SIGTERM, then the exit) when it
// goes.
class CatalogServerProcess {
public:
    // Whether the server logs every request (--log): the tests read the log; a benchmark of
    // requests per second leaves it off, so that it does not measure the log's writes too.
    enum class RequestLog { On, Off };

    // Starts the server with --host 127.0.0.1 --port 0 [--log FILE] followed by `arguments`,
    // and waits for its "listening on HOST:PORT" line. nullopt, with `error` set (the server's
    // standard error included), when it does not come up.
    static std::optional<CatalogServerProcess> Start(const std::vector<std::string>& arguments,
                                                     std::string& error,
                                                     RequestLog log = RequestLog::On);

    // The one server of this test process that serves samples/orders.sql as the database Orders
    // with the login demo/demo and the further arguments of the first call; started on first use,
    // stopped when the process ends. Null, with `error` set, when it did not come up.
    static CatalogServerProcess* SharedOrders(const std::vector<std::string>& moreArguments,
                                              std::string& error);

    CatalogServerProcess(CatalogServerProcess&& other) noexcept;
    CatalogServerProcess& operator=(CatalogServerProcess&& other) noexcept;
    CatalogServerProcess(const CatalogServerProcess&) = delete;
    ~CatalogServerProcess();

    const std::string& host() const { return host_; }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    // "host,port", as a connection string's Server value.
    std::string ServerValue() const;

    // Sends `signal` and waits (up to ten seconds, then SIGKILL) for the exit: its exit code, or
    // -1 when the process did not exit by itself. Standard error so far goes to *stderrText.
    int Stop(std::string* stderrText = nullptr, int signal = 15);
    bool Running() const;
    // What the server wrote to standard output: the listening line, and the rest after Stop().
    const std::string& Stdout() const { return stdout_; }
    std::string Stderr() const;

    // The request log (--log) and every request logged so far.
    std::filesystem::path LogPath() const;
    std::vector<LoggedRequest> Requests() const;

    // The texts of the SQL batches and procedure calls logged so far (logins and the like left
    // out). The server writes a line once it has answered, so this waits, up to five seconds,
    // until there are at least `atLeast` of them.
    std::vector<std::string> QueryTexts(std::size_t atLeast = 0) const;

    // The build and source folders (QUILLON_BUILD_DIR and QUILLON_SOURCE_DIR, which ctest sets;
    // else those of this build, for runs by hand), build/bin/catalog-server and samples/NAME.
    static std::filesystem::path BuildDir();
    static std::filesystem::path SourceDir();
    static std::filesystem::path ProgramPath();
    static std::filesystem::path SamplePath(const std::string& name);

private:
    CatalogServerProcess();
    // HOST and PORT of the server's first line, "listening on HOST:PORT".
    static std::optional<std::pair<std::string, int>> ParseListeningLine(const std::string& line);

    std::unique_ptr<TempDir> directory_;  // the log and standard error
    pid_t pid_ = -1;
    int stdoutFd_ = -1;
    std::string host_;
    int port_ = 0;
    std::string stdout_;
};

}  // namespace quillon::testing

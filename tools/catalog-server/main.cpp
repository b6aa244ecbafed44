// catalog-server: a small SQL Server emulator. It loads databases from T-SQL scripts and serves
// them over TDS to any SQL Server client (ODBC with FreeTDS, tsql, tedious).

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "tds/options.h"
#include "tds/server.h"

namespace {

// Write end of the stop pipe, set before the handlers are installed so a signal always has
// somewhere to write.
int g_stopWrite = -1;

// Only calls write, which may be used inside a signal handler. A failed write is ignored.
extern "C" void OnStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_stopWrite, &byte, 1);
}

// Prints the message with the program's prefix and returns the exit code to use.
int Fail(const std::string& message, int code) {
    std::fprintf(stderr, "catalog-server: %s\n", message.c_str());
    return code;
}

}  // namespace

// Bad options, unreadable input and load or certificate failures exit with 2. Pipe and listen
// failures exit with 1.
int main(int argc, char** argv) {
    using namespace catalog_server;

    const std::vector<std::string_view> args(argv + 1, argv + argc);
    auto parsed = ParseOptions(args);
    if (auto* error = std::get_if<std::string>(&parsed)) {
        return Fail(*error + " (--help shows the usage)", 2);
    }
    const ServerOptions& options = std::get<ServerOptions>(parsed);
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Checks that every named script can be opened before loading, so a missing file fails early
    // with the system's reason.
    for (const ScriptSource& database : options.databases) {
        for (const std::string& file : database.files) {
            std::error_code ignored;
            if (std::filesystem::is_directory(file, ignored)) {
                continue;  // a database project, whose files the engine lists
            }
            std::ifstream in(file);
            if (!in) {
                return Fail("cannot read script " + file + ": " + std::strerror(errno), 2);
            }
        }
    }

    RequestLog log;
    std::string error;
    // The request log is opened only when a log file is given.
    if (!options.logFile.empty() && !log.Open(options.logFile, &error)) {
        return Fail(error, 2);
    }

    // Warnings are printed but do not stop startup. Only a missing catalog fails, reported as
    // file:line:reason.
    LoadResult loaded = LoadCatalog(options.databases);
    for (const ScriptWarning& warning : loaded.warnings) {
        std::fprintf(stderr, "catalog-server: %s:%d: warning: %s\n", warning.file.c_str(),
                     warning.line, warning.message.c_str());
    }
    if (!loaded.catalog) {
        const LoadError failure = loaded.error.value_or(LoadError{"", 0, "cannot load scripts"});
        return Fail(failure.file + ":" + std::to_string(failure.line) + ": " + failure.reason, 2);
    }

    // SIGINT and SIGTERM become a byte on this pipe, and Run is handed the read end.
    int stopPipe[2];
    if (::pipe2(stopPipe, O_CLOEXEC) != 0) {
        return Fail(std::string("cannot create a pipe: ") + std::strerror(errno), 1);
    }
    const UniqueFd stopRead(stopPipe[0]);
    const UniqueFd stopWrite(stopPipe[1]);
    g_stopWrite = stopWrite.Get();
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    std::optional<tls::Identity> identity;
    // A TLS identity is made only when encryption is on. It is self-signed for the host unless a
    // certificate file is given.
    if (options.encryption != tds::EncryptionMode::Off) {
        identity = options.certificateFile.empty()
                       ? tls::Identity::SelfSigned(options.host, &error)
                       : tls::Identity::Load(options.certificateFile, options.keyFile, &error);
        if (!identity) {
            return Fail(error, 2);
        }
    }

    tds::ConversationConfig config;
    config.logins = options.logins;
    config.encryption = options.encryption;
    Server server(
        *loaded.catalog, config,
        ListenSettings{options.host, options.port, options.latencyMs, options.maxConnections,
                       options.loginTimeoutMs, options.requestTimeLimitMs, std::move(identity),
                       options.instance, options.browserPort},
        log);
    if (!server.Listen(&error)) {
        return Fail(error, 1);
    }
    // Prints the port the server reports and flushes stdout, so a process reading the output sees
    // the line at once.
    std::printf("listening on %s:%u\n", options.host.c_str(), static_cast<unsigned>(server.Port()));
    std::fflush(stdout);

    server.Run(stopRead.Get());
    // The log summary is printed only after Run returns.
    std::fprintf(stderr, "%s\n", log.Summary().c_str());
    return 0;
}

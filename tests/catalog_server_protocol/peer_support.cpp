/*
 * Helpers for tests that drive outside tools against catalog-server. They find the FreeTDS ODBC
 * driver in fixed library folders, check that a program is on the shell's path, build the sample
 * server's arguments, start a named instance on an address of this process's own, and run shell
 * commands. RunCommand underlies HaveProgram. It quotes with ShellQuote, writes the input to a
 * file in a temporary folder, and reads the combined output back once the command has ended.
 */
#include "peer_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace catalog_server::testing {

std::filesystem::path FreeTdsDriver() {
    // The folders are tried in the listed order, and the first one holding libtdsodbc.so wins.
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc",
                            "/usr/lib/i386-linux-gnu/odbc", "/usr/lib/odbc", "/usr/lib64"}) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / "libtdsodbc.so";
        if (std::filesystem::exists(candidate)) {
            return candidate;
        }
    }
    return {};
}

bool HaveProgram(const std::string& name) {
    // `command -v` exits with 0 only when the shell can find the name, and its output is thrown
    // away.
    return RunCommand("command -v " + ShellQuote(name) + " >/dev/null 2>&1").exitCode == 0;
}

std::vector<std::string> SampleServerArgs(std::vector<std::string> extra) {
    std::vector<std::string> args = {"--database", "Orders", "--script",
                                     CatalogServerProcess::SamplePath("orders.sql").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

std::optional<CatalogServerProcess> StartNamedInstance(const std::string& instance,
                                                       std::string* address, std::string& error) {
    for (int k = 1; k <= 20; ++k) {
        *address = "127.78." + std::to_string(::getpid() % 250 + 1) + "." + std::to_string(k);
        auto server = CatalogServerProcess::Start(
            SampleServerArgs({"--host", *address, "--instance", instance}), error);
        if (server) {
            return server;
        }
    }
    return std::nullopt;
}

std::string ShellQuote(const std::string& s) {
    std::string out = "'";
    for (const char c : s) {
        // Each single quote becomes '\'' (close the quote, add an escaped quote, reopen), so it's
        // becomes 'it'\''s'.
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

CommandResult RunCommand(const std::string& command, const std::string& input, int timeoutSeconds) {
    TempDir dir;
    const std::filesystem::path in = dir.Write("stdin.txt", input);
    const std::filesystem::path out = dir.path() / "output.txt";
    // The whole command runs under one sh -c with its input and output redirected to files in the
    // temporary folder, so stdout and stderr land in one file in the order they were written.
    const std::string line = "timeout " + std::to_string(timeoutSeconds) + " sh -c " +
                             ShellQuote(command) + " <" + ShellQuote(in.string()) + " >" +
                             ShellQuote(out.string()) + " 2>&1";
    const int status = std::system(line.c_str());
    CommandResult result;
    // A process ended by a signal has no exit status and is reported as -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.output = ReadFile(out);
    return result;
}

}  // namespace catalog_server::testing

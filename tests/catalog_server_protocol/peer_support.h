#pragma once

// What the peer tests share besides the launcher of catalog-server: shell commands with captured
// output, a temporary folder, and where the tools and the sample database are.

#include "support/catalog_server_process.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace catalog_server::testing {

// The FreeTDS ODBC driver, wherever the architecture put it; empty when not installed.
std::filesystem::path FreeTdsDriver();
bool HaveProgram(const std::string& name);

using quillon::testing::CatalogServerProcess;
using quillon::testing::ReadFile;
using quillon::testing::TempDir;

// The arguments for the sample database, samples/orders.sql as database "Orders".
std::vector<std::string> SampleServerArgs(std::vector<std::string> extra = {});

// The sample server as the named instance `instance`, on a loopback address of this process's own
// (127.78.x.y, written to *address) where the browser's UDP 1434 is free.
std::optional<CatalogServerProcess> StartNamedInstance(const std::string& instance,
                                                       std::string* address, std::string& error);

struct CommandResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};
// Runs a shell command with a time limit, feeding `input` on standard input.
CommandResult RunCommand(const std::string& command, const std::string& input = "",
                         int timeoutSeconds = 60);
std::string ShellQuote(const std::string& s);

}  // namespace catalog_server::testing

/*
 * Helpers behind the catalog-server launcher. They take the build and source folders from the
 * environment, with build-time defaults. They parse the server's "listening on" line and read back
 * the tab-separated request log that the server writes into the object's temporary folder. Each
 * object owns that folder, the child's pid and its stdout descriptor. The move operations hand
 * these over and leave -1 behind, so the moved-from object holds no process. SharedOrders keeps a
 * single server for the whole test process in a function-local static.
 */
#include "support/catalog_server_process.h"

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <utility>

#include "support/temp_dir.h"

namespace quillon::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A variable that is set but empty counts as unset.
std::filesystem::path FromEnvironment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::filesystem::path(value)
                                              : std::filesystem::path(fallback);
}

// The log writes backslash, tab, newline and carriage return as \\, \t, \n and \r.
std::string Unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

}  // namespace

std::filesystem::path CatalogServerProcess::BuildDir() {
    return FromEnvironment("QUILLON_BUILD_DIR", QUILLON_DEFAULT_BUILD_DIR);
}

std::filesystem::path CatalogServerProcess::SourceDir() {
    return FromEnvironment("QUILLON_SOURCE_DIR", QUILLON_DEFAULT_SOURCE_DIR);
}

std::filesystem::path CatalogServerProcess::SamplePath(const std::string& name) {
    return SourceDir() / "samples" / name;
}

CatalogServerProcess::CatalogServerProcess() : directory_(std::make_unique<TempDir>()) {}

CatalogServerProcess* CatalogServerProcess::SharedOrders(
    const std::vector<std::string>& moreArguments, std::string& error) {
    // A static, so that calls after the first one report the same start error.
    static std::string startError;
    // Built once, on the first call. Later calls ignore their moreArguments.
    static std::optional<CatalogServerProcess> server = [&] {
        std::vector<std::string> arguments = {"--database", "Orders",
                                              "--script",   SamplePath("orders.sql").string(),
                                              "--login",    "demo:demo"};
        arguments.insert(arguments.end(), moreArguments.begin(), moreArguments.end());
        return Start(arguments, startError);
    }();
    error = startError;
    // The pointer refers to the static object and stays valid until the process ends.
    return server ? &*server : nullptr;
}

std::optional<std::pair<std::string, int>> CatalogServerProcess::ParseListeningLine(
    const std::string& line) {
    const std::string prefix = "listening on ";
    const std::size_t colon = line.rfind(':');
    if (!line.starts_with(prefix) || colon == std::string::npos) {
        return std::nullopt;
    }
    return std::pair(line.substr(prefix.size(), colon - prefix.size()),
                     std::atoi(line.c_str() + colon + 1));
}

CatalogServerProcess::CatalogServerProcess(CatalogServerProcess&& other) noexcept
    : directory_(std::move(other.directory_)),
      pid_(std::exchange(other.pid_, -1)),
      stdoutFd_(std::exchange(other.stdoutFd_, -1)),
      host_(std::move(other.host_)),
      port_(other.port_),
      stdout_(std::move(other.stdout_)) {}

CatalogServerProcess& CatalogServerProcess::operator=(CatalogServerProcess&& other) noexcept {
    // gone takes other's state. The swaps move that state into this object and hand this object's
    // old state to gone, whose destructor ends it on return.
    CatalogServerProcess gone(std::move(other));  // ends what this held, when it goes
    std::swap(directory_, gone.directory_);
    std::swap(pid_, gone.pid_);
    std::swap(stdoutFd_, gone.stdoutFd_);
    std::swap(host_, gone.host_);
    std::swap(port_, gone.port_);
    std::swap(stdout_, gone.stdout_);
    return *this;
}

std::string CatalogServerProcess::Stderr() const {
    // A moved-from object has no folder and reports empty text.
    return directory_ ? ReadFile(directory_->path() / "stderr.txt") : std::string();
}

std::string CatalogServerProcess::ServerValue() const {
    return host_ + "," + std::to_string(port_);
}

std::filesystem::path CatalogServerProcess::LogPath() const {
    // Requires an object that still owns its folder.
    return directory_->path() / "requests.log";
}

std::vector<LoggedRequest> CatalogServerProcess::Requests() const {
    std::vector<LoggedRequest> requests;
    std::istringstream log(ReadFile(LogPath()));
    std::string line;
    while (std::getline(log, line)) {
        // kind <TAB> text <TAB> rows <TAB> ms; other lines are notes
        std::vector<std::string> parts;
        std::istringstream fields(line);
        std::string part;
        while (std::getline(fields, part, '\t')) {
            parts.push_back(part);
        }
        // Lines with fewer than three fields are notes and are skipped. The time field is not
        // read.
        if (parts.size() >= 3) {
            requests.push_back({parts[0], Unescaped(parts[1]), std::atol(parts[2].c_str())});
        }
    }
    return requests;
}

std::vector<std::string> CatalogServerProcess::QueryTexts(std::size_t atLeast) const {
    // When the deadline passes, whatever has been found is returned, even if that is fewer than
    // atLeast texts.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    std::vector<std::string> texts;
    for (;;) {
        // Each pass rereads the whole log, so the texts from the previous pass are cleared first.
        texts.clear();
        for (const LoggedRequest& request : Requests()) {
            if (request.kind == "batch" || request.kind == "rpc") {
                texts.push_back(request.text);
            }
        }
        if (texts.size() >= atLeast || Clock::now() >= deadline) {
            return texts;
        }
        // Waits 5 ms between reads of the log.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace quillon::testing

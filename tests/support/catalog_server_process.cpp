#include "support/catalog_server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <utility>

#include "support/temp_dir.h"

extern char** environ;

namespace quillon::testing {
namespace {

using Clock = std::chrono::steady_clock;

std::filesystem::path FromEnvironment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::filesystem::path(value)
                                              : std::filesystem::path(fallback);
}

// Reads what is there on `fd` within `limit`; false at end of file or time-out.
bool ReadSome(int fd, std::string& into, Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) {
        return false;
    }
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) {
        return false;
    }
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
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

// posix_spawn's file actions, released however the start ends.
class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

}  // namespace

std::filesystem::path CatalogServerProcess::BuildDir() {
    return FromEnvironment("QUILLON_BUILD_DIR", QUILLON_DEFAULT_BUILD_DIR);
}

std::filesystem::path CatalogServerProcess::SourceDir() {
    return FromEnvironment("QUILLON_SOURCE_DIR", QUILLON_DEFAULT_SOURCE_DIR);
}

std::filesystem::path CatalogServerProcess::ProgramPath() {
    return BuildDir() / "bin" / "catalog-server";
}

std::filesystem::path CatalogServerProcess::SamplePath(const std::string& name) {
    return SourceDir() / "samples" / name;
}

CatalogServerProcess::CatalogServerProcess() : directory_(std::make_unique<TempDir>()) {}

CatalogServerProcess* CatalogServerProcess::SharedOrders(
    const std::vector<std::string>& moreArguments, std::string& error) {
    static std::string startError;
    static std::optional<CatalogServerProcess> server = [&] {
        std::vector<std::string> arguments = {"--database", "Orders",
                                              "--script",   SamplePath("orders.sql").string(),
                                              "--login",    "demo:demo"};
        arguments.insert(arguments.end(), moreArguments.begin(), moreArguments.end());
        return Start(arguments, startError);
    }();
    error = startError;
    return server ? &*server : nullptr;
}

std::optional<CatalogServerProcess> CatalogServerProcess::Start(
    const std::vector<std::string>& arguments, std::string& error, RequestLog log) {
    CatalogServerProcess server;
    const std::string program = ProgramPath().string();
    const std::string errorPath = (server.directory_->path() / "stderr.txt").string();
    std::vector<std::string> argv = {program, "--host", "127.0.0.1", "--port", "0"};
    if (log == RequestLog::On) {
        argv.insert(argv.end(), {"--log", server.LogPath().string()});
    }
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> raw;
    for (std::string& a : argv) {
        raw.push_back(a.data());
    }
    raw.push_back(nullptr);

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        error = "cannot make a pipe";
        return std::nullopt;
    }
    server.stdoutFd_ = out[0];
    {
        SpawnActions actions;
        posix_spawn_file_actions_adddup2(actions.get(), out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, errorPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int rc =
            posix_spawn(&server.pid_, program.c_str(), actions.get(), nullptr, raw.data(), environ);
        ::close(out[1]);
        if (rc != 0) {
            server.pid_ = -1;
            error = "cannot start " + program;
            return std::nullopt;
        }
    }
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (server.stdout_.find('\n') == std::string::npos) {
        if (!ReadSome(server.stdoutFd_, server.stdout_, deadline)) {
            server.Stop();
            error = program + " did not start: " + server.stdout_ + server.Stderr();
            return std::nullopt;
        }
    }
    const std::string line = server.stdout_.substr(0, server.stdout_.find('\n'));
    const std::string prefix = "listening on ";
    const std::size_t colon = line.rfind(':');
    if (!line.starts_with(prefix) || colon == std::string::npos) {
        error = program + " printed an unexpected first line: " + line;
        return std::nullopt;  // the destructor stops what was started
    }
    server.host_ = line.substr(prefix.size(), colon - prefix.size());
    server.port_ = std::atoi(line.c_str() + colon + 1);
    return server;
}

CatalogServerProcess::CatalogServerProcess(CatalogServerProcess&& other) noexcept
    : directory_(std::move(other.directory_)),
      pid_(std::exchange(other.pid_, -1)),
      stdoutFd_(std::exchange(other.stdoutFd_, -1)),
      host_(std::move(other.host_)),
      port_(other.port_),
      stdout_(std::move(other.stdout_)) {}

CatalogServerProcess& CatalogServerProcess::operator=(CatalogServerProcess&& other) noexcept {
    CatalogServerProcess gone(std::move(other));  // ends what this held, when it goes
    std::swap(directory_, gone.directory_);
    std::swap(pid_, gone.pid_);
    std::swap(stdoutFd_, gone.stdoutFd_);
    std::swap(host_, gone.host_);
    std::swap(port_, gone.port_);
    std::swap(stdout_, gone.stdout_);
    return *this;
}

CatalogServerProcess::~CatalogServerProcess() {
    Stop();
    if (stdoutFd_ >= 0) {
        ::close(stdoutFd_);
    }
}

int CatalogServerProcess::Stop(std::string* stderrText, int signal) {
    int code = -1;
    if (pid_ > 0) {
        ::kill(pid_, signal);
        int status = 0;
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        pid_t done = 0;
        while ((done = ::waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (done == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        } else if (WIFEXITED(status)) {
            code = WEXITSTATUS(status);
        }
        pid_ = -1;
        while (stdoutFd_ >= 0 && ReadSome(stdoutFd_, stdout_, Clock::now())) {
        }
    }
    if (stderrText != nullptr) {
        *stderrText = Stderr();
    }
    return code;
}

bool CatalogServerProcess::Running() const {
    int status = 0;
    return pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == 0;
}

std::string CatalogServerProcess::Stderr() const {
    return directory_ ? ReadFile(directory_->path() / "stderr.txt") : std::string();
}

std::string CatalogServerProcess::ServerValue() const {
    return host_ + "," + std::to_string(port_);
}

std::filesystem::path CatalogServerProcess::LogPath() const {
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
        if (parts.size() >= 3) {
            requests.push_back({parts[0], Unescaped(parts[1]), std::atol(parts[2].c_str())});
        }
    }
    return requests;
}

std::vector<std::string> CatalogServerProcess::QueryTexts(std::size_t atLeast) const {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    std::vector<std::string> texts;
    for (;;) {
        texts.clear();
        for (const LoggedRequest& request : Requests()) {
            if (request.kind == "batch" || request.kind == "rpc") {
                texts.push_back(request.text);
            }
        }
        if (texts.size() >= atLeast || Clock::now() >= deadline) {
            return texts;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace quillon::testing

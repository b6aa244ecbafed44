#include "support/catalog_server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <tuple>
#include <utility>

#include "support/temp_dir.h"

// Passed to posix_spawn so that the child gets this process's environment.
extern char** environ;

namespace quillon::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Reads what is there on `fd` within `limit`; false at end of file or time-out.
bool ReadSome(int fd, std::string& into, Clock::time_point deadline) {
    // Milliseconds still left before the deadline; zero or negative once the deadline has passed.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    // poll waits no longer than the time left; a time-out, a poll error or a deadline already
    // passed all give false without reading.
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) {
        return false;
    }
    char buffer[256];
    // At most 256 bytes come per call, so callers loop until they hold what they need.
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // Zero means the child's side of the pipe is closed (end of file); a negative value is a read
    // error.
    if (n <= 0) {
        return false;
    }
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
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

std::filesystem::path CatalogServerProcess::ProgramPath() {
    return BuildDir() / "bin" / "catalog-server";
}

std::optional<CatalogServerProcess> CatalogServerProcess::Start(
    const std::vector<std::string>& arguments, std::string& error, RequestLog log) {
    CatalogServerProcess server;
    const std::string program = ProgramPath().string();
    // Keeping stderr in a file in the server's directory lets Stderr() read it after a failed
    // start or after Stop.
    const std::string errorPath = (server.directory_->path() / "stderr.txt").string();
    // Port 0 lets the system pick a free port; the real one is learnt from the first line the
    // server prints.
    std::vector<std::string> argv = {program, "--host", "127.0.0.1", "--port", "0"};
    if (log == RequestLog::On) {
        argv.insert(argv.end(), {"--log", server.LogPath().string()});
    }
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The pointers point into the strings of argv, which must stay alive and unchanged until
    // posix_spawn returns.
    std::vector<char*> raw;
    for (std::string& a : argv) {
        raw.push_back(a.data());
    }
    raw.push_back(nullptr);

    int out[2];
    // O_CLOEXEC keeps both ends out of the child; the dup2 file action gives the child a copy of
    // the write end as stdout, and that copy does not keep the flag.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        error = "cannot make a pipe";
        return std::nullopt;
    }
    // Stored at once so that the destructor closes the read end on every later failure path.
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
            // Reset so that Stop and the destructor do not signal an id that posix_spawn did not
            // set.
            server.pid_ = -1;
            error = "cannot start " + program;
            return std::nullopt;
        }
    }
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    // Reads until at least one full line has arrived; output after the first newline stays in
    // stdout_.
    while (server.stdout_.find('\n') == std::string::npos) {
        if (!ReadSome(server.stdoutFd_, server.stdout_, deadline)) {
            // The child is reaped before the message is built, so the message carries whatever it
            // wrote to stderr.
            server.Stop();
            error = program + " did not start: " + server.stdout_ + server.Stderr();
            return std::nullopt;
        }
    }
    const std::string line = server.stdout_.substr(0, server.stdout_.find('\n'));
    const auto address = ParseListeningLine(line);
    if (!address) {
        error = program + " printed an unexpected first line: " + line;
        return std::nullopt;  // the destructor stops what was started
    }
    std::tie(server.host_, server.port_) = *address;
    return server;
}

// The moved-from object is left with -1 for both the id and the descriptor, so its destructor
// neither stops the child nor closes the pipe.
CatalogServerProcess::CatalogServerProcess(CatalogServerProcess&& other) noexcept
    : directory_(std::move(other.directory_)),
      pid_(std::exchange(other.pid_, -1)),
      stdoutFd_(std::exchange(other.stdoutFd_, -1)),
      host_(std::move(other.host_)),
      port_(other.port_),
      stdout_(std::move(other.stdout_)) {}

CatalogServerProcess& CatalogServerProcess::operator=(CatalogServerProcess&& other) noexcept {
    // This object's old state ends up in `gone` after the swaps, and `gone`'s destructor stops the
    // old child and closes the old pipe.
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

// Returns the exit status when the child exited normally; -1 when it died by a signal, had to be
// killed, or nothing was running.
int CatalogServerProcess::Stop(std::string* stderrText, int signal) {
    int code = -1;
    if (pid_ > 0) {
        ::kill(pid_, signal);
        int status = 0;
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        pid_t done = 0;
        // waitpid with WNOHANG gives 0 while the child runs and its id once it is reaped; the loop
        // polls every 10 ms for up to 10 seconds.
        while ((done = ::waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The child still runs after 10 seconds, so it is killed and reaped with a blocking wait;
        // the code stays -1.
        if (done == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        } else if (WIFEXITED(status)) {
            code = WEXITSTATUS(status);
        }
        // Cleared so that a second Stop, or the destructor, does nothing more to the child.
        pid_ = -1;
        while (stdoutFd_ >= 0 && ReadSome(stdoutFd_, stdout_, Clock::now())) {
        }
    }
    // The stderr text is handed out even when no child was running.
    if (stderrText != nullptr) {
        *stderrText = Stderr();
    }
    return code;
}

bool CatalogServerProcess::Running() const {
    int status = 0;
    // WNOHANG gives 0 only while the child still runs; an exited child is reported as not running.
    return pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == 0;
}


}  // namespace quillon::testing

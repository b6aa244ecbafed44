// The launcher for the Windows build's tests under Wine. The server is the native catalog-server of
// the Linux build: Wine starts a Unix program it is asked to start, but hands it no standard
// handles and does not report its end, so a small shell gives the server's output to files and
// its process id to a third, and the server is watched and stopped by that id.

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>
#include <tuple>
#include <utility>

#include "support/catalog_server_process.h"
#include "support/temp_dir.h"

namespace quillon::testing {
namespace {

using Clock = std::chrono::steady_clock;

std::wstring Wide(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          size);
    return wide;
}

// The Unix name of a Windows path, through Wine's own export of kernel32; nullopt outside Wine.
std::optional<std::string> UnixName(const std::filesystem::path& path) {
    using Convert = char*(CDECL*)(const wchar_t*);
    const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    const auto convert = reinterpret_cast<Convert>(
        reinterpret_cast<void*>(::GetProcAddress(kernel, "wine_get_unix_file_name")));
    if (convert == nullptr) {
        return std::nullopt;
    }
    const std::wstring absolute = std::filesystem::absolute(path).wstring();
    char* unix = convert(absolute.c_str());
    if (unix == nullptr) {
        return std::nullopt;
    }
    std::string name(unix);
    ::HeapFree(::GetProcessHeap(), 0, unix);
    return name;
}

// An argument as the Unix program must see it: a path the test names (a script, a folder) by its
// Unix name; anything else as it is.
std::string UnixArgument(const std::string& argument) {
    const std::filesystem::path path(Wide(argument));
    if (argument.find_first_of("/\\") == std::string::npos ||
        ::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return argument;
    }
    return UnixName(path).value_or(argument);
}

// One argument of a Windows command line, quoted so that it splits back into itself.
std::wstring Quoted(const std::wstring& argument) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// Starts a Unix program with its arguments; Wine runs it beside this process.
bool StartUnixProgram(const std::vector<std::string>& argv) {
    std::wstring commandLine;
    for (const std::string& argument : argv) {
        commandLine += (commandLine.empty() ? L"" : L" ") + Quoted(Wide(argument));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const std::wstring program = L"Z:" + Wide(argv.front());
    if (::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                         nullptr, &startup, &process) == 0) {
        return false;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}

// Whether Unix process `pid` still runs (a process that ended but was not reaped counts as ended).
bool UnixProcessRuns(long pid) {
    // Wine shows the Unix root as drive Z:.
    std::ifstream stat("Z:/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (pid <= 0 || !std::getline(stat, line)) {
        return false;
    }
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

std::string FirstLine(const std::filesystem::path& file) {
    const std::string text = ReadFile(file);
    const std::size_t end = text.find('\n');
    return end == std::string::npos ? std::string() : text.substr(0, end);
}

}  // namespace

std::filesystem::path CatalogServerProcess::ProgramPath() {
    const char* named = std::getenv("QUILLON_NATIVE_CATALOG_SERVER");
    return named != nullptr && *named != '\0' ? named : QUILLON_NATIVE_CATALOG_SERVER;
}

std::optional<CatalogServerProcess> CatalogServerProcess::Start(
    const std::vector<std::string>& arguments, std::string& error, RequestLog log) {
    CatalogServerProcess server;
    const std::filesystem::path folder = server.directory_->path();
    const auto unixFolder = UnixName(folder);
    if (!unixFolder) {
        error = "not running under Wine: no Unix names for the server's files";
        return std::nullopt;
    }
    const std::string program = ProgramPath().generic_string();
    // sh PIDFILE OUT ERR PROGRAM ARGUMENTS...: notes its id, then becomes the server.
    std::vector<std::string> argv = {
        "/bin/sh", "-c", R"(echo $$ >"$1"; out=$2; err=$3; shift 3; exec "$@" >"$out" 2>"$err")",
        "sh", *unixFolder + "/pid.txt", *unixFolder + "/stdout.txt", *unixFolder + "/stderr.txt",
        program, "--host", "127.0.0.1", "--port", "0"};
    if (log == RequestLog::On) {
        argv.insert(argv.end(), {"--log", *unixFolder + "/requests.log"});
    }
    for (const std::string& argument : arguments) {
        argv.push_back(UnixArgument(argument));
    }
    if (!StartUnixProgram(argv)) {
        error = "cannot start " + program + " through Wine";
        return std::nullopt;
    }
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    std::string line;
    while ((line = FirstLine(folder / "stdout.txt")).empty()) {
        server.pid_ = static_cast<pid_t>(std::atol(ReadFile(folder / "pid.txt").c_str()));
        if (Clock::now() > deadline || (server.pid_ > 0 && !UnixProcessRuns(server.pid_))) {
            error = program + " did not start: " + server.Stderr();
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    server.pid_ = static_cast<pid_t>(std::atol(ReadFile(folder / "pid.txt").c_str()));
    server.stdout_ = line + "\n";
    const auto address = ParseListeningLine(line);
    if (!address) {
        error = program + " printed an unexpected first line: " + line;
        return std::nullopt;
    }
    std::tie(server.host_, server.port_) = *address;
    return server;
}

CatalogServerProcess::~CatalogServerProcess() {
    Stop();
}

// Under Wine the exit code is not seen: 0 when the server ended by itself, else -1.
int CatalogServerProcess::Stop(std::string* stderrText, int signal) {
    int code = -1;
    if (pid_ > 0) {
        const std::string id = std::to_string(pid_);
        StartUnixProgram({"/bin/kill", "-" + std::to_string(signal), id});
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (UnixProcessRuns(pid_) && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (UnixProcessRuns(pid_)) {
            StartUnixProgram({"/bin/kill", "-9", id});
        } else {
            code = 0;
        }
        pid_ = -1;
        if (directory_) {
            stdout_ = ReadFile(directory_->path() / "stdout.txt");
        }
    }
    if (stderrText != nullptr) {
        *stderrText = Stderr();
    }
    return code;
}

bool CatalogServerProcess::Running() const {
    return pid_ > 0 && UnixProcessRuns(pid_);
}

}  // namespace quillon::testing

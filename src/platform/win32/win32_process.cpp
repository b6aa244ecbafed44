/*
 * Gives the Windows program the folder of its own file, its command-line arguments as UTF-8, and a
 * way to print text for whoever started it. ArgumentsOf splits a wide command line with the
 * system's parser and converts each word. PrintForStarter tries standard output first, then the
 * parent's console, then a message box, and stops at the first that takes the whole text.
 */
#include "platform/win32/win32_process.h"

#include "platform/win32/win32_api.h"
// After windows.h, which it needs.
#include <shellapi.h>

#include <memory>

#include "platform/win32/win32_message_box.h"
#include "platform/win32/win32_text.h"

namespace quillon::platform::win32 {
namespace {

// Frees the whole argument block from CommandLineToArgvW with one LocalFree.
struct LocalFreeDeleter {
    void operator()(wchar_t** block) const { ::LocalFree(block); }
};

struct HandleCloser {
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};

// Writes until every byte is out, since WriteFile may take only part. A failed call, or one that
// writes nothing, returns false instead of looping forever.
bool WriteAll(HANDLE handle, std::string_view text) {
    while (!text.empty()) {
        DWORD written = 0;
        if (!::WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
            written == 0) {
            return false;
        }
        text.remove_prefix(written);
    }
    return true;
}

// A console is written in UTF-16, whatever its code page.
bool WriteToConsole(HANDLE console, std::string_view text) {
    std::wstring wide;
    // Newlines become CR LF for the console, so a\nb is written as a\r\nb.
    for (wchar_t c : WideFromUtf8(text)) {
        if (c == L'\n') {
            wide += L'\r';
        }
        wide += c;
    }
    DWORD written = 0;
    return ::WriteConsoleW(console, wide.c_str(), static_cast<DWORD>(wide.size()), &written,
                           nullptr) != 0;
}

}  // namespace

std::filesystem::path ProgramFolder() {
    // Starts at MAX_PATH and doubles while the name fills the whole buffer, which is how a
    // truncated name shows: 260, then 520, and so on.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A length of zero means the call failed, and an empty path is returned.
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            return std::filesystem::path(path).parent_path();
        }
        path.resize(path.size() * 2);
    }
}

std::vector<std::string> ArgumentsOf(std::wstring_view commandLine) {
    std::vector<std::string> arguments;
    if (commandLine.empty()) {
        return arguments;  // CommandLineToArgvW would give the program's path instead
    }
    const std::wstring text(commandLine);
    int count = 0;
    const std::unique_ptr<wchar_t*, LocalFreeDeleter> words(
        ::CommandLineToArgvW(text.c_str(), &count));
    // Starts at 1 to skip the program's own name; a failed split leaves the list empty.
    for (int i = 1; words && i < count; ++i) {
        arguments.push_back(Utf8FromWide(words.get()[i]));
    }
    return arguments;
}

std::vector<std::string> CommandLineArguments() {
    return ArgumentsOf(::GetCommandLineW());
}

void PrintForStarter(std::string_view caption, std::string_view text) {
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (output != nullptr && output != INVALID_HANDLE_VALUE) {
        const DWORD type = ::GetFileType(output);
        // Only a file or a pipe is written here. A console handle falls through to the console
        // path, which writes UTF-16 with CR LF.
        if ((type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE) && WriteAll(output, text)) {
            return;
        }
    }
    // Borrows the console of the process that started this one, writes to it through CONOUT$, and
    // detaches again whether or not the write worked.
    if (::AttachConsole(ATTACH_PARENT_PROCESS)) {
        const HANDLE opened = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        bool written = false;
        if (opened != INVALID_HANDLE_VALUE) {
            const std::unique_ptr<void, HandleCloser> console(opened);
            written = WriteToConsole(console.get(), text);
        }
        ::FreeConsole();
        if (written) {
            return;
        }
    }
    // Reached when there is nothing to write to or every write failed.
    Win32MessageBox(nullptr, MB_ICONINFORMATION).Show(caption, text);
}

}  // namespace quillon::platform::win32

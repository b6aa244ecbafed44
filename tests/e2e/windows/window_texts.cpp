// window_texts.exe TITLE: prints the text of each entry (Edit control) of the top-level window
// named TITLE, one line each, in the order of the window's children, with "\" written "\\" and
// a line break "\n". Ends with 1 when there is no such window. The end-to-end tests read with it
// what notepad and the connect window show, without a key that could mix with the program's own.
#include <windows.h>

#include <string>

#include "platform/win32/win32_text.h"

namespace {

struct Found {
    std::string lines;
};

BOOL CALLBACK AddEntry(HWND child, LPARAM found) {
    wchar_t className[16] = L"";
    ::GetClassNameW(child, className, 16);
    if (std::wstring_view(className) != L"Edit") {
        return TRUE;
    }
    // Messages, since GetWindowText does not ask a window of another process for its text; with
    // a time limit, so a program that hangs does not hang the test.
    DWORD_PTR length = 0;
    if (!::SendMessageTimeoutW(child, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) {
        return TRUE;
    }
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!::SendMessageTimeoutW(child, WM_GETTEXT, text.size(),
                               reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 2000,
                               &copied)) {
        return TRUE;
    }
    text.resize(copied);
    std::string& lines = reinterpret_cast<Found*>(found)->lines;
    for (char c : quillon::platform::win32::Utf8FromWide(text)) {
        if (c == '\\') {
            lines += "\\\\";
        } else if (c == '\n') {
            lines += "\\n";
        } else if (c != '\r') {
            lines += c;
        }
    }
    lines += '\n';
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        return 2;
    }
    const HWND window = ::FindWindowW(nullptr, argv[1]);
    if (window == nullptr) {
        return 1;
    }
    Found found;
    ::EnumChildWindows(window, AddEntry, reinterpret_cast<LPARAM>(&found));
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), found.lines.data(),
                static_cast<DWORD>(found.lines.size()), &written, nullptr);
    return 0;
}

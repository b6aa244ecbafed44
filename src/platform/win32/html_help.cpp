#include "platform/win32/html_help.h"

#include <string>
#include <system_error>

#include "platform/core/utf8_path.h"
#include "platform/win32/win32_message_box.h"
#include "platform/win32/win32_process.h"
#include "platform/win32/win32_window_handle.h"

namespace quillon::platform::win32 {
namespace {

// The commands of HtmlHelpW that we use (htmlhelp.h).
constexpr UINT kDisplayTopic = 0x0000;  // HH_DISPLAY_TOPIC
constexpr UINT kCloseAll = 0x0012;      // HH_CLOSE_ALL

}  // namespace

HtmlHelp::HtmlHelp(std::filesystem::path file) : file_(std::move(file)) {}

HtmlHelp::~HtmlHelp() {
    if (htmlHelp_ != nullptr) {
        htmlHelp_(nullptr, nullptr, kCloseAll, 0);
    }
    if (viewer_ != nullptr) {
        ::FreeLibrary(viewer_);
    }
}

void HtmlHelp::ShowContents(WindowHandle owner) {
    Win32MessageBox messages(HwndOf(owner));
    std::error_code error;
    if (!std::filesystem::is_regular_file(file_, error)) {
        messages.Show(kHelpCaption, "The help file " + Utf8FromPath(file_) + " was not found.");
        return;
    }
    if (htmlHelp_ == nullptr) {
        if (viewer_ == nullptr) {
            viewer_ = ::LoadLibraryW(L"hhctrl.ocx");
        }
        if (viewer_ != nullptr) {
            htmlHelp_ = reinterpret_cast<HtmlHelpProc>(
                reinterpret_cast<void*>(::GetProcAddress(viewer_, "HtmlHelpW")));
        }
    }
    // The contents page inside the file: "quillon.chm::/index.html".
    const std::wstring page = file_.wstring() + L"::/" + PathFromUtf8(kHelpContentsPage).wstring();
    if (htmlHelp_ == nullptr ||
        htmlHelp_(HwndOf(owner), page.c_str(), kDisplayTopic, 0) == nullptr) {
        messages.Show(kHelpCaption, "The help file " + Utf8FromPath(file_) +
                                        " cannot be shown: this system has no viewer for "
                                        "compiled help files.");
    }
}

std::filesystem::path HelpFileBesideProgram() {
    // An unknown program folder leaves the current folder, which start-up makes ours.
    return ProgramFolder() / PathFromUtf8(kHelpFileName);
}

}  // namespace quillon::platform::win32

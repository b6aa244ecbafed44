#pragma once

#include "platform/win32/win32_api.h"

#include <filesystem>

#include "platform/core/help.h"

namespace quillon::platform::win32 {

// The compiled help file in the system's help viewer (HtmlHelpW of hhctrl.ocx, loaded when help
// is first asked for), at its contents page. A missing file, or a system without the viewer, is
// told in a message box in front of the owner.
class HtmlHelp final : public Help {
public:
    explicit HtmlHelp(std::filesystem::path file);
    HtmlHelp(const HtmlHelp&) = delete;
    HtmlHelp& operator=(const HtmlHelp&) = delete;
    ~HtmlHelp() override;  // closes the viewer's windows

    void ShowContents(WindowHandle owner) override;

    const std::filesystem::path& file() const { return file_; }

private:
    using HtmlHelpProc = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);

    std::filesystem::path file_;
    HMODULE viewer_ = nullptr;
    HtmlHelpProc htmlHelp_ = nullptr;
};

// The help file beside the program.
std::filesystem::path HelpFileBesideProgram();

}  // namespace quillon::platform::win32

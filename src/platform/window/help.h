#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/core/help.h"

namespace quillon::platform::window {

using quillon::Help;
using quillon::kHelpCaption;
using quillon::kHelpContentsPage;
using quillon::kHelpFileName;

class HelpViewer;

// The compiled help file, shown in the program's own viewer; one viewer window serves every
// window of the program. A missing or unreadable file is told in a box in front of `owner`.
class HelpFile final : public Help {
public:
    explicit HelpFile(std::filesystem::path path);
    ~HelpFile() override;
    void ShowContents(WindowHandle owner) override;
    const std::filesystem::path& path() const { return path_; }
    HelpViewer* viewer() const { return viewer_.get(); }

private:
    std::filesystem::path path_;
    std::unique_ptr<HelpViewer> viewer_;  // opened at the first request
};

// Where the help file is: beside the program, or where an installed copy keeps its shared data.
std::filesystem::path FindHelpFile(const std::filesystem::path& programFolder);

}  // namespace quillon::platform::window

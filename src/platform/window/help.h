#pragma once

#include <QWidget>
#include <filesystem>
#include <string_view>

namespace quillon::platform::window {

inline constexpr std::string_view kHelpFileName = "quillon.chm";
inline constexpr std::string_view kHelpCaption = "Help";

// The program's help: F1, F12 and the Help buttons show the contents page of the help file.
class Help {
public:
    virtual ~Help() = default;
    virtual void ShowContents(QWidget* owner) = 0;
};

// The help file beside the program. Until it has a viewer of its own, it says in a box in front
// of `owner` whether the file is missing; a file that is there is not shown yet.
class HelpFile final : public Help {
public:
    explicit HelpFile(std::filesystem::path path) : path_(std::move(path)) {}
    void ShowContents(QWidget* owner) override;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace quillon::platform::window

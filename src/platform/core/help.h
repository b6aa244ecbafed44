#pragma once

#include <string_view>

#include "platform/core/window_handle.h"

namespace quillon {

inline constexpr std::string_view kHelpFileName = "quillon.chm";
inline constexpr std::string_view kHelpCaption = "Help";
inline constexpr std::string_view kHelpContentsPage = "index.html";

// The program's help: F1, F12 and the Help buttons show the contents page of the help file, in
// front of `owner`.
class Help {
public:
    virtual ~Help() = default;
    virtual void ShowContents(WindowHandle owner) = 0;
};

}  // namespace quillon

#pragma once

#include <filesystem>

namespace quillon::platform::store {

// The user's folder for configuration files: $XDG_CONFIG_HOME, else ~/.config; on Windows the
// local application data folder.
std::filesystem::path UserConfigRoot();

// The user's folder for application data: $XDG_DATA_HOME, else ~/.local/share; on Windows the
// local application data folder.
std::filesystem::path UserDataRoot();

}  // namespace quillon::platform::store

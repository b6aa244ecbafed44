#pragma once

#include <filesystem>

namespace quillon::platform::store {

// The per-user folder for the program's files when its own folder is not writable:
// $XDG_DATA_HOME/Brackwell/Quillon (~/.local/share/Brackwell/Quillon by default).
std::filesystem::path UserDataFolder();

// Where the INI file and the data files live: the program's own folder when this user may write
// there (a portable copy), otherwise `userDataFolder`, created when missing.
std::filesystem::path ChooseDataFolder(const std::filesystem::path& programFolder,
                                       const std::filesystem::path& userDataFolder);

}  // namespace quillon::platform::store

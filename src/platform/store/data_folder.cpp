#include "platform/store/data_folder.h"

#include <unistd.h>

#include <QStandardPaths>
#include <system_error>

namespace quillon::platform::store {

std::filesystem::path UserDataFolder() {
    // The application data location of organisation "Brackwell", application "Quillon", named
    // here rather than taken from the program file's name, so that a renamed copy keeps its data.
    return std::filesystem::path(
               QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                   .toStdString()) /
           "Brackwell" / "Quillon";
}

std::filesystem::path ChooseDataFolder(const std::filesystem::path& programFolder,
                                       const std::filesystem::path& userDataFolder) {
    std::error_code error;
    if (std::filesystem::is_directory(programFolder, error) &&
        ::access(programFolder.c_str(), W_OK | X_OK) == 0) {
        return programFolder;
    }
    std::filesystem::create_directories(userDataFolder, error);
    return userDataFolder;
}

}  // namespace quillon::platform::store

#include "platform/store/data_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <system_error>

#include "platform/store/user_folders.h"

namespace quillon::platform::store {
namespace {

bool MayWriteIn(const std::filesystem::path& folder) {
#ifdef _WIN32
    // Access rights on Windows live in ACLs that no access() call reads: try, and leave nothing.
    const std::filesystem::path probe = folder / L"quillon-write-probe.tmp";
    const HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    ::CloseHandle(file);
    return true;
#else
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
#endif
}

}  // namespace

std::filesystem::path UserDataFolder() {
    // The application data folder of organisation "Brackwell", application "Quillon", named
    // here rather than taken from the program file's name, so that a renamed copy keeps its data.
    return UserDataRoot() / "Brackwell" / "Quillon";
}

std::filesystem::path ChooseDataFolder(const std::filesystem::path& programFolder,
                                       const std::filesystem::path& userDataFolder) {
    std::error_code error;
    if (std::filesystem::is_directory(programFolder, error) && MayWriteIn(programFolder)) {
        return programFolder;
    }
    std::filesystem::create_directories(userDataFolder, error);
    return userDataFolder;
}

}  // namespace quillon::platform::store

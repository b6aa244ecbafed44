/*
 * Resolves the Windows local application data folder, created on demand, and serves it as both the
 * configuration root and the data root. When the shell lookup fails, both fall back to the
 * temporary directory.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

#include <memory>

#include "platform/store/user_folders.h"

namespace quillon::platform::store {
namespace {

struct CoTaskMemDeleter {
    void operator()(wchar_t* text) const { ::CoTaskMemFree(text); }
};

std::filesystem::path LocalAppData() {
    wchar_t* raw = nullptr;
    if (FAILED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &raw))) {
        ::CoTaskMemFree(raw);
        return std::filesystem::temp_directory_path();
    }
    const std::unique_ptr<wchar_t, CoTaskMemDeleter> folder(raw);
    return std::filesystem::path(folder.get());
}

}  // namespace

std::filesystem::path UserConfigRoot() {
    return LocalAppData();
}

std::filesystem::path UserDataRoot() {
    return LocalAppData();
}

}  // namespace quillon::platform::store

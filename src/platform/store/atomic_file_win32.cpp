#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/store/atomic_file.h"

namespace quillon::platform::store {
namespace {

// Closes the temporary file and, unless kept, deletes it.
class TemporaryFile {
public:
    explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {
        handle_ = ::CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        Close();
        if (!kept_) {
            ::DeleteFileW(path_.c_str());
        }
    }

    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE handle() const { return handle_; }
    const std::filesystem::path& path() const { return path_; }
    bool Close() {
        const bool ok = !IsOpen() || ::CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return ok;
    }
    void Keep() { kept_ = true; }

private:
    std::filesystem::path path_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    bool kept_ = false;
};

bool WriteAll(HANDLE file, std::string_view content) {
    while (!content.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1u << 30));
        DWORD written = 0;
        if (::WriteFile(file, content.data(), chunk, &written, nullptr) == 0 || written == 0) {
            return false;
        }
        content.remove_prefix(written);
    }
    return true;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view content) {
    // A name of this process and moment; CREATE_NEW refuses one that is there already.
    const std::wstring suffix = L"." + std::to_wstring(::GetCurrentProcessId()) + L"." +
                                std::to_wstring(::GetTickCount64()) + L".tmp";
    TemporaryFile temporary(path.wstring() + suffix);
    if (!temporary.IsOpen() || !WriteAll(temporary.handle(), content) ||
        ::FlushFileBuffers(temporary.handle()) == 0 || !temporary.Close()) {
        return false;
    }
    // Write-through: the call returns once the replacement is on the disk.
    if (::MoveFileExW(temporary.path().c_str(), path.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        return false;
    }
    temporary.Keep();
    return true;
}

}  // namespace quillon::platform::store

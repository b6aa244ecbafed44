#include "platform/win32/registry_settings_store.h"

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/win32/win32_text.h"

namespace quillon::platform::win32 {
namespace {

struct KeyCloser {
    void operator()(HKEY key) const { ::RegCloseKey(key); }
};
using UniqueKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

// Registry paths separate their parts with backslashes; a path of nothing but blanks or
// separators would name the hive itself, which is not ours to fill.
bool NamesAKey(std::string_view keyPath) {
    return keyPath.find_first_not_of(" \\") != std::string_view::npos;
}

std::string TextOf(DWORD type, const std::vector<BYTE>& data, DWORD size) {
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        std::wstring_view text(reinterpret_cast<const wchar_t*>(data.data()),
                               size / sizeof(wchar_t));
        // The terminating NUL, and whatever a careless writer put after one, is not text.
        text = text.substr(0, text.find(L'\0'));
        return Utf8FromWide(text);
    }
    if (type == REG_DWORD && size == sizeof(DWORD)) {
        DWORD number = 0;
        std::memcpy(&number, data.data(), sizeof number);
        return std::to_string(number);
    }
    return {};
}

}  // namespace

std::optional<std::vector<store::StoredValue>> RegistrySettingsStore::ReadKey(
    std::string_view keyPath) const {
    if (!NamesAKey(keyPath)) {
        return std::nullopt;
    }
    HKEY raw = nullptr;
    if (::RegOpenKeyExW(root_, WideFromUtf8(keyPath).c_str(), 0, KEY_QUERY_VALUE, &raw) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    const UniqueKey key(raw);
    DWORD count = 0;
    DWORD longestName = 0;
    DWORD longestData = 0;
    if (::RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                           &longestName, &longestData, nullptr, nullptr) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::vector<store::StoredValue> values;
    std::vector<wchar_t> name(longestName + 1);
    std::vector<BYTE> data(longestData + sizeof(wchar_t));
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD size = static_cast<DWORD>(data.size());
        DWORD type = 0;
        const LSTATUS status = ::RegEnumValueW(key.get(), index, name.data(), &nameLength, nullptr,
                                               &type, data.data(), &size);
        if (status == ERROR_NO_MORE_ITEMS) {
            break;
        }
        if (status == ERROR_MORE_DATA) {
            // A value that grew since the sizes were asked: ask again at this index.
            name.resize(name.size() * 2);
            data.resize(data.size() * 2);
            --index;
            continue;
        }
        if (status != ERROR_SUCCESS) {
            return std::nullopt;
        }
        values.push_back({Utf8FromWide({name.data(), nameLength}), TextOf(type, data, size)});
    }
    return values;
}

bool RegistrySettingsStore::SetValue(std::string_view keyPath, std::string_view name,
                                     std::string_view text) {
    if (!NamesAKey(keyPath)) {
        return false;
    }
    HKEY raw = nullptr;
    if (::RegCreateKeyExW(root_, WideFromUtf8(keyPath).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &raw,
                          nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const UniqueKey key(raw);
    const std::wstring data = WideFromUtf8(text);
    // REG_SZ data ends in its NUL, so that readers that take it as a C string stop there.
    const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    return ::RegSetValueExW(key.get(), WideFromUtf8(name).c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(data.c_str()), bytes) == ERROR_SUCCESS;
}

}  // namespace quillon::platform::win32

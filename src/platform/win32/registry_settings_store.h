#pragma once

#include "platform/win32/win32_api.h"

#include "platform/store/settings_store.h"

namespace quillon::platform::win32 {

// The per-user settings store in the registry: the key path ("SOFTWARE\Brackwell\Quillon")
// names a key under `root` (the current user's hive unless a test says otherwise), each value is
// a REG_SZ named by its label. The registry compares value names without regard to letter case;
// it enumerates them in the order they were first written (Wine: in the order of their names).
// Every call opens the key and closes it again; the key is created by the first write.
class RegistrySettingsStore final : public store::SettingsStore {
public:
    explicit RegistrySettingsStore(HKEY root = HKEY_CURRENT_USER) : root_(root) {}

    // Values of other types than text read as their text where they have one (a DWORD in
    // decimal), otherwise as empty text.
    std::optional<std::vector<store::StoredValue>> ReadKey(std::string_view keyPath) const override;
    bool SetValue(std::string_view keyPath, std::string_view name, std::string_view text) override;

private:
    HKEY root_;
};

}  // namespace quillon::platform::win32

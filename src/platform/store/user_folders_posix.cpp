#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/store/user_folders.h"

namespace quillon::platform::store {
namespace {

std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    // No HOME (a service, a cleaned environment): the account's own entry still names it.
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return "/";
}

// An XDG folder variable, or the fallback below home. A relative value is invalid by the XDG
// rules and ignored.
std::filesystem::path XdgFolder(const char* variable, const char* belowHome) {
    if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') {
        return value;
    }
    return HomeFolder() / belowHome;
}

}  // namespace

std::filesystem::path UserConfigRoot() {
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path UserDataRoot() {
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

}  // namespace quillon::platform::store

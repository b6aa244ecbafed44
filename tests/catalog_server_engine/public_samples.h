#pragma once

// Where the public sample database scripts are: QUILLON_SQL_SAMPLES, else sql-samples in the
// shared folder beside the source tree. They stay outside the repository; tests that read them
// skip, saying so, when the folder is absent.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace catalog_server::testing {

inline std::optional<std::filesystem::path> PublicSamplesDir() {
    std::filesystem::path dir;
    if (const char* set = std::getenv("QUILLON_SQL_SAMPLES"); set && *set) {
        dir = set;
    } else {
        const char* source = std::getenv("QUILLON_SOURCE_DIR");
        dir = std::filesystem::path(source ? source : ".") / ".." / "shared" / "sql-samples";
    }
    std::error_code ignored;
    if (!std::filesystem::is_directory(dir, ignored)) {
        return std::nullopt;
    }
    return dir;
}

// The message of a skip for want of the folder.
inline std::string NoPublicSamples() {
    return "the public sample scripts are not there (set QUILLON_SQL_SAMPLES to their folder)";
}

}  // namespace catalog_server::testing

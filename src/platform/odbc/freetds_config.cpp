/*
 * Writes freetds.conf into a new temporary folder and points FREETDSCONF at it for the object's
 * lifetime; destruction restores the previous value and removes the folder. Active() reports
 * success.
 */
#include "platform/odbc/freetds_config.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace quillon::platform::odbc {

namespace {

constexpr const char* kVariable = "FREETDSCONF";

void SetVariable(const char* value) {
#ifdef _WIN32
    _putenv_s(kVariable, value == nullptr ? "" : value);
#else
    // A null value removes the variable on POSIX; on Windows it is set to an empty value.
    if (value == nullptr) {
        ::unsetenv(kVariable);
    } else {
        ::setenv(kVariable, value, 1);
    }
#endif
}

}  // namespace

FreeTdsConfigFile::FreeTdsConfigFile(const std::string& text) {
    // Saved before any change, so the destructor can put it back.
    if (const char* previous = std::getenv(kVariable)) {
        previous_ = previous;
    }
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) {
        return;
    }
#ifdef _WIN32
    std::filesystem::path folder = base / ("quillon-freetds-" + std::to_string(std::rand()));
    if (!std::filesystem::create_directory(folder, error) || error) {
        return;
    }
#else
    // Only this user may read the folder: the file names the server and its checks.
    std::string pattern = (base / "quillon-freetds-XXXXXX").string();
    // mkdtemp fills in the X's in place and creates the folder with owner-only permissions.
    if (::mkdtemp(pattern.data()) == nullptr) {
        return;
    }
    std::filesystem::path folder = pattern;
#endif
    const std::filesystem::path file = folder / "freetds.conf";
    std::ofstream out(file, std::ios::binary);
    out << text;
    out.close();
    // On a failed write folder_ stays empty, so Active() is false and the destructor touches
    // nothing.
    if (!out) {
        std::filesystem::remove_all(folder, error);
        return;
    }
    folder_ = std::move(folder);
    SetVariable(file.string().c_str());
}

FreeTdsConfigFile::~FreeTdsConfigFile() {
    // When not active the variable was never changed, so there is nothing to restore.
    if (!Active()) {
        return;
    }
    SetVariable(previous_ ? previous_->c_str() : nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

}  // namespace quillon::platform::odbc

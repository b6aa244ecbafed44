#pragma once

// A freetds.conf of one connection's own, in a private temporary folder, that FreeTDS reads
// (FREETDSCONF) while the connection opens. The previous FREETDSCONF comes back and the file goes
// when this goes; connections open on one thread, so nothing else sees the change.

#include <filesystem>
#include <optional>
#include <string>

namespace quillon::platform::odbc {

class FreeTdsConfigFile {
public:
    // Writes the text and points FREETDSCONF at it; Active() is false when that failed.
    explicit FreeTdsConfigFile(const std::string& text);
    ~FreeTdsConfigFile();
    FreeTdsConfigFile(const FreeTdsConfigFile&) = delete;
    FreeTdsConfigFile& operator=(const FreeTdsConfigFile&) = delete;

    bool Active() const { return !folder_.empty(); }

private:
    std::filesystem::path folder_;
    std::optional<std::string> previous_;
};

}  // namespace quillon::platform::odbc

#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

namespace quillon::testing {

// A fresh folder under TMPDIR, removed with everything in it when the test ends.
class TempDir {
public:
    TempDir() {
        // A new folder of a random name, on every system (mkdtemp is POSIX only).
        std::random_device seed;
        std::mt19937_64 random(seed());
        const std::filesystem::path root = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::error_code error;
            const auto candidate = root / ("quillon-test-" + std::to_string(random() % 1000000000));
            if (std::filesystem::create_directory(candidate, error) && !error) {
                std::filesystem::permissions(candidate, std::filesystem::perms::owner_all,
                                             error);
                path_ = candidate;
                return;
            }
        }
        std::abort();
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ignored;
        // Undo permission changes a test made, so the folder can be removed.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // Writes a file in the folder and returns its path.
    std::filesystem::path Write(const std::string& name, const std::string& content) const;

private:
    std::filesystem::path path_;
};

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline std::filesystem::path TempDir::Write(const std::string& name,
                                            const std::string& content) const {
    WriteFile(path_ / name, content);
    return path_ / name;
}

}  // namespace quillon::testing

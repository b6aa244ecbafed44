#pragma once

#include <QByteArray>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

struct chmFile;

namespace quillon::platform::window {

// A compiled HTML help file opened for reading; the handle is closed with the object.
class ChmFile {
public:
    // Empty when the file is missing or is not a compiled help file.
    static std::optional<ChmFile> Open(const std::filesystem::path& path);

    // The stored object at `path` ("/index.html"); empty when the file holds no such object.
    std::optional<QByteArray> Read(std::string_view path) const;

private:
    struct Close {
        void operator()(chmFile* file) const;
    };
    explicit ChmFile(chmFile* file) : file_(file) {}
    std::unique_ptr<chmFile, Close> file_;
};

}  // namespace quillon::platform::window

/*
 * Wraps a chm_lib compiled help file handle. Open checks the path and opens it; Read resolves a
 * stored object by name and copies it whole into a byte array.
 */
#include "platform/window/chm_file.h"

#include <chm_lib.h>

#include <string>

namespace quillon::platform::window {

void ChmFile::Close::operator()(chmFile* file) const {
    chm_close(file);
}

std::optional<ChmFile> ChmFile::Open(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    chmFile* file = chm_open(path.c_str());
    if (file == nullptr)
        return std::nullopt;
    return ChmFile(file);
}

std::optional<QByteArray> ChmFile::Read(std::string_view path) const {
    // Copied into a string because chm_resolve_object needs a null-terminated name.
    const std::string name(path);
    chmUnitInfo unit{};
    if (chm_resolve_object(file_.get(), name.c_str(), &unit) != CHM_RESOLVE_SUCCESS) {
        return std::nullopt;
    }
    QByteArray content(static_cast<qsizetype>(unit.length), Qt::Uninitialized);
    const LONGINT64 read =
        chm_retrieve_object(file_.get(), &unit, reinterpret_cast<unsigned char*>(content.data()), 0,
                            static_cast<LONGINT64>(unit.length));
    // A short read gives no content rather than a partly filled array.
    if (read != static_cast<LONGINT64>(unit.length))
        return std::nullopt;
    return content;
}

}  // namespace quillon::platform::window

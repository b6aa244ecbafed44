/*
 * Loads T-SQL scripts into named in-memory databases and finds them by name, ignoring case.
 * LoadCatalog reads each source's files or project folders with a ScriptReader, adds generated
 * tables, builds a store image from the finished model and stops at the first error. CatalogImpl
 * then holds the loaded databases for OpenSession.
 */
#include <filesystem>
#include <memory>

#include "catalog_impl.h"
#include "script_reader.h"
#include "store.h"
#include "text.h"

namespace catalog_server {

// An unknown database name gives a null session rather than an error.
std::unique_ptr<Session> CatalogImpl::OpenSession(std::string_view database) const {
    const LoadedDatabase* db = Find(database);
    return db ? MakeSession(*this, *db) : nullptr;
}

std::vector<std::string> CatalogImpl::DatabaseNames() const {
    std::vector<std::string> names;
    for (const auto& db : databases_) {
        names.push_back(db->model.name);
    }
    return names;
}

const LoadedDatabase* CatalogImpl::Find(std::string_view name) const {
    for (const auto& db : databases_) {
        if (EqualsNoCase(db->model.name, name)) {
            return db.get();
        }
    }
    return nullptr;
}

LoadResult LoadCatalog(const std::vector<ScriptSource>& sources) {
    LoadResult result;
    std::vector<std::unique_ptr<LoadedDatabase>> databases;
    for (const auto& source : sources) {
        // Each name is checked against the databases already loaded, ignoring case, so sources
        // named "Orders" and "orders" fail on the second.
        for (const auto& other : databases) {
            if (EqualsNoCase(other->model.name, source.database)) {
                result.error =
                    LoadError{"", 0, "the database '" + source.database + "' is named twice"};
                return result;
            }
        }
        ScriptReader reader(source.database);
        bool ok = true;
        for (const auto& file : source.files) {
            std::error_code ignored;
            // A failed check leaves `folder` false, so the path is read as a single file and any
            // error comes from ReadFile.
            const bool folder = std::filesystem::is_directory(file, ignored);
            if (!(folder ? reader.ReadProject(file) : reader.ReadFile(file))) {
                ok = false;
                break;
            }
        }
        if (ok) {
            ok = reader.AddGeneratedTables(source.generatedTables);
        }
        // Warnings are copied before the error check, so a failed load still returns them.
        result.warnings.insert(result.warnings.end(), reader.warnings().begin(),
                               reader.warnings().end());
        if (!ok) {
            result.error = reader.error();
            return result;
        }
        auto loaded = std::make_unique<LoadedDatabase>();
        loaded->model = reader.Finish();
        std::string error;
        auto image = BuildStore(loaded->model, error);
        if (!image) {
            // A store error carries no line, so it is reported against the source's last file, or
            // against no file when the source has none.
            result.error = LoadError{source.files.empty() ? "" : source.files.back(), 0, error};
            return result;
        }
        loaded->image = std::move(*image);
        databases.push_back(std::move(loaded));
    }
    result.catalog = std::make_unique<CatalogImpl>(std::move(databases));
    return result;
}

}  // namespace catalog_server

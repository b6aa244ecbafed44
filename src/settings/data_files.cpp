/*
 * Builds the layouts that tie each record's members to stored column names, string lengths and
 * keys, and passes them with the file paths to the two keyed files. Each layout is a
 * function-local static, built on first use and shared by reference.
 */
#include "settings/data_files.h"

namespace quillon::settings {

namespace {

// Key members are given by column position: KeyPrimary is RECORDID (0) and KeyUnique is SERVER,
// DATABASE and USERNAME (1 to 3). The keys are listed in the order of ConnectionKey's values.
const DBConnectionsFile::Layout& ConnectionsLayout() {
    using R = ConnectionRecord;
    static const DBConnectionsFile::Layout layout{
        "DBConnections",
        {
            {"RECORDID", &R::RECORDID},
            {"SERVER", &R::SERVER, 255},
            {"DATABASE", &R::DATABASE, 255},
            {"USERNAME", &R::USERNAME, 255},
            {"PWD", &R::PWD, 255},
            {"FLAGTRUSTEDCONN", &R::FLAGTRUSTEDCONN},
        },
        {
            {"KeyPrimary", {0}, true},
            {"KeyUnique", {1, 2, 3}, true},
        },
    };
    return layout;
}

// KeyFind spans OBJECTID through TABLENAME (1 to 4) and is marked false, unlike the unique keys.
const TablesAliasesFile::Layout& AliasesLayout() {
    using R = AliasRecord;
    static const TablesAliasesFile::Layout layout{
        "TablesAliases",
        {
            {"TA_ID", &R::TA_ID},
            {"OBJECTID", &R::OBJECTID},
            {"CATALOG", &R::CATALOG, 255},
            {"SCHEMA", &R::SCHEMA, 255},
            {"TABLENAME", &R::TABLENAME, 20},
            {"ALIASNAME", &R::ALIASNAME, 255},
        },
        {
            {"KeyPrimary", {0}, true},
            {"KeyFind", {1, 2, 3, 4}, false},
        },
    };
    return layout;
}

}  // namespace

// Only the connections file is given the owner password.
DataFiles::DataFiles(const std::filesystem::path& folder, const std::string& ownerPassword,
                     MessageBox& reporter)
    : DBConnections(folder / kConnectionsFileName, ownerPassword, ConnectionsLayout(), reporter),
      TablesAliases(folder / kAliasesFileName, "", AliasesLayout(), reporter) {}

}  // namespace quillon::settings

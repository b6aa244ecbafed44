/*
 * Holds the lookups over a database's in-memory model: maps from id and from schema-qualified name
 * to positions in the objects and tables vectors, the fixed list of system views, splitting of
 * multipart names, and OBJECT_ID's resolution on top of them. Index must run after the vectors are
 * filled or changed, since the maps store positions into them. ObjectIdSequence hands out ids for
 * user objects, which stay at 100 or above, while the system views use negative ids, so the two
 * never collide. TypeNameOf maps type ids to names for TYPE_NAME.
 */
#include "model.h"

#include <cctype>

#include "text.h"

namespace catalog_server {
namespace {

// Joins the schema id and the folded name with a separator character, so the same name in two
// schemas gets two keys, while spellings that FoldName folds alike share one key.
std::string NameKey(int schemaId, std::string_view name) {
    return std::to_string(schemaId) + '\x1f' + FoldName(name);
}

}  // namespace

// Each call adds a fixed step modulo 2^31 and repeats while the result is below 100. The ids are
// therefore positive ints, and the same starting last_ always yields the same series.
int ObjectIdSequence::Next() {
    constexpr std::int64_t kStep = 16000057;
    constexpr std::int64_t kModulus = std::int64_t{1} << 31;
    do {
        last_ = (last_ + kStep) % kModulus;
    } while (last_ < 100);  // low ids belong to system objects
    return static_cast<int>(last_);
}

// Rebuilds all three maps from scratch. Because they hold vector positions, any insert, removal or
// reordering of objects or tables leaves them stale until Index runs again. emplace keeps the
// first entry for a key, so a later object with the same schema and folded name cannot be found by
// name.
void Database::Index() {
    objectIdByName.clear();
    objectById.clear();
    tableById.clear();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        objectIdByName.emplace(NameKey(objects[i].schemaId, objects[i].name), objects[i].id);
        objectById.emplace(objects[i].id, i);
    }
    for (std::size_t i = 0; i < tables.size(); ++i) {
        tableById.emplace(tables[i].id, i);
    }
}

// A linear, case-insensitive search that returns the first schema whose name matches.
const SchemaDef* Database::FindSchema(std::string_view name) const {
    for (const auto& s : schemas) {
        if (EqualsNoCase(s.name, name)) {
            return &s;
        }
    }
    return nullptr;
}

const SchemaDef* Database::SchemaById(int id) const {
    for (const auto& s : schemas) {
        if (s.id == id) {
            return &s;
        }
    }
    return nullptr;
}

// Returns an empty string for an unknown schema id.
std::string Database::SchemaName(int id) const {
    const SchemaDef* s = SchemaById(id);
    return s ? s->name : std::string();
}

// The pointer points into objects and stays valid only while that vector is not reallocated.
const ObjectDef* Database::ObjectById(int id) const {
    const auto it = objectById.find(id);
    return it == objectById.end() ? nullptr : &objects[it->second];
}

const TableDef* Database::TableById(int id) const {
    const auto it = tableById.find(id);
    return it == tableById.end() ? nullptr : &tables[it->second];
}

std::optional<int> Database::ObjectIdOf(int schemaId, std::string_view name) const {
    const auto it = objectIdByName.find(NameKey(schemaId, name));
    if (it == objectIdByName.end()) {
        return std::nullopt;
    }
    return it->second;
}

const std::vector<SystemView>& SystemViews() {
    // A function-local static, built once on first use. Every id is negative, so none can clash
    // with the user object ids from ObjectIdSequence.
    static const std::vector<SystemView> views = {
        {-1073624922, "sys", "sysobjects", "sysobjects"},
        {-1073624924, "sys", "syscolumns", "syscolumns"},
        {-1073624898, "sys", "sysindexes", "sysindexes"},
        {-1073624897, "sys", "sysindexkeys", "sysindexkeys"},
        {-1073624896, "sys", "sysreferences", "sysreferences"},
        {-1073624853, "INFORMATION_SCHEMA", "TABLES", "INFORMATION_SCHEMA.TABLES"},
        {-1073624859, "INFORMATION_SCHEMA", "COLUMNS", "INFORMATION_SCHEMA.COLUMNS"},
        {-1073624852, "INFORMATION_SCHEMA", "TABLE_CONSTRAINTS",
         "INFORMATION_SCHEMA.TABLE_CONSTRAINTS"},
        {-1073624862, "INFORMATION_SCHEMA", "CONSTRAINT_COLUMN_USAGE",
         "INFORMATION_SCHEMA.CONSTRAINT_COLUMN_USAGE"},
        {-1073624856, "INFORMATION_SCHEMA", "ROUTINES", "INFORMATION_SCHEMA.ROUTINES"},
        {-1073624849, "INFORMATION_SCHEMA", "VIEWS", "INFORMATION_SCHEMA.VIEWS"},
        {-1073624857, "INFORMATION_SCHEMA", "KEY_COLUMN_USAGE",
         "INFORMATION_SCHEMA.KEY_COLUMN_USAGE"},
        {-1073741791, "sys", "schemas", "schemas"},
        {-1073741790, "sys", "all_objects", "all_objects"},
        {-1073741789, "sys", "objects", "sys.objects"},
        {-1073741788, "sys", "tables", "sys.tables"},
        {-1073741787, "sys", "views", "sys.views"},
        {-1073741786, "sys", "procedures", "sys.procedures"},
        {-1073741785, "sys", "columns", "sys.columns"},
        {-1073741784, "sys", "indexes", "sys.indexes"},
        {-1073741783, "sys", "index_columns", "sys.index_columns"},
        {-1073741782, "sys", "foreign_keys", "sys.foreign_keys"},
        {-1073741781, "sys", "foreign_key_columns", "sys.foreign_key_columns"},
        {-1073741780, "sys", "key_constraints", "sys.key_constraints"},
        {-1073741779, "sys", "sequences", "sys.sequences"},
        {-1073741778, "sys", "sql_modules", "sys.sql_modules"},
        {-1073741777, "sys", "periods", "sys.periods"},
    };
    return views;
}

// Splits names such as "db.dbo.t" into parts. A part may be bracketed or double-quoted, and a
// doubled closing character inside gives one: "[dbo].[a]]b]" yields {"dbo", "a]b"}. An unquoted
// part runs to the next '.' with its trailing blanks trimmed, and may be empty as in "db..t"; only
// the last part must be non-empty.
std::optional<std::vector<std::string>> SplitMultipartName(std::string_view s) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) {
            ++i;
        }
    };
    while (true) {
        skipBlanks();
        std::string part;
        if (i < s.size() && (s[i] == '[' || s[i] == '"')) {
            const char close = s[i] == '[' ? ']' : '"';
            ++i;
            bool closed = false;
            while (i < s.size()) {
                if (s[i] == close) {
                    if (i + 1 < s.size() && s[i + 1] == close) {
                        part += close;
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                part += s[i++];
            }
            // A quoted part must be closed and non-empty, so "[]" and "[abc" are rejected.
            if (!closed || part.empty()) {
                return std::nullopt;
            }
            skipBlanks();
        } else {
            while (i < s.size() && s[i] != '.') {
                // A bracket or quote inside an unquoted part, as in "a[b", is rejected instead of
                // being taken as text.
                if (s[i] == '[' || s[i] == ']' || s[i] == '"') {
                    return std::nullopt;
                }
                part += s[i++];
            }
            part.resize(TrimTrailingBlanks(part).size());
        }
        parts.push_back(std::move(part));
        if (i >= s.size()) {
            break;
        }
        // After a quoted part only '.' or the end may follow, so "[a]b" is rejected.
        if (s[i] != '.') {
            return std::nullopt;
        }
        ++i;
    }
    // More than four parts, or a trailing '.' such as "dbo.", gives nullopt.
    if (parts.size() > 4 || parts.back().empty()) {
        return std::nullopt;
    }
    return parts;
}

std::optional<int> ResolveObjectId(const Database& db, std::string_view qualifiedName,
                                   std::string_view typeFilter) {
    auto split = SplitMultipartName(qualifiedName);
    // OBJECT_ID accepts at most three parts; a four-part, server-qualified name gives nullopt.
    if (!split || split->size() > 3) {
        return std::nullopt;
    }
    auto& parts = *split;
    // A database part must name this database, case-insensitively, and an empty one as in ".dbo.t"
    // is rejected; it is then dropped so that at most schema and name remain.
    if (parts.size() == 3) {
        if (!parts[0].empty() && !EqualsNoCase(parts[0], db.name)) {
            return std::nullopt;
        }
        if (parts[0].empty()) {
            return std::nullopt;
        }
        parts.erase(parts.begin());
    }
    std::string schema = parts.size() == 2 ? parts[0] : std::string();
    const std::string& name = parts.back();
    if (parts.size() == 2 && schema.empty()) {
        // "db..name" leaves the schema to the default
    } else if (parts.size() == 2 && !parts[0].empty()) {
        schema = parts[0];
    }
    if (!name.empty() && name[0] == '#') {
        return std::nullopt;  // temporary objects live in tempdb
    }
    std::optional<int> id;
    // Without a schema the name is looked up in dbo first, and only then among the compatibility
    // views, so a user object named like one of them wins.
    if (schema.empty()) {
        if (const SchemaDef* dbo = db.FindSchema("dbo")) {
            id = db.ObjectIdOf(dbo->id, name);
        }
        if (!id) {
            // Compatibility views resolve without a schema, as sys objects do.
            for (const auto& v : SystemViews()) {
                if (v.Compatibility() && EqualsNoCase(v.name, name)) {
                    id = v.id;
                }
            }
        }
    } else if (const SchemaDef* s = db.FindSchema(schema)) {
        id = db.ObjectIdOf(s->id, name);
    }
    // Also runs when a schema was named but is not a user schema, which is how
    // "INFORMATION_SCHEMA.TABLES" or "sys.objects" resolve to their view ids.
    if (!id) {
        for (const auto& v : SystemViews()) {
            if (!schema.empty() && EqualsNoCase(v.schema, schema) && EqualsNoCase(v.name, name)) {
                id = v.id;
            }
        }
    }
    // The filter is upper-cased and trimmed of trailing blanks before it is compared with xtype,
    // so 'u ' matches a user table. An id without an ObjectDef, that is a system view, counts as
    // type "V".
    if (id && !typeFilter.empty()) {
        const ObjectDef* o = db.ObjectById(*id);
        const std::string wanted = std::string(TrimTrailingBlanks(UpperText(typeFilter)));
        const std::string actual = o ? o->xtype : std::string("V");
        if (wanted != actual) {
            return std::nullopt;
        }
    }
    return id;
}

}  // namespace catalog_server

namespace catalog_server {

// Answers a type name for TYPE_NAME: the fixed system ids are checked first, then the database's
// user types in order. A user type that reuses a system id is never returned, and an unknown id
// gives nullopt.
std::optional<std::string> TypeNameOf(const Database& db, int typeId) {
    // sys.types' user_type_id of each system type.
    static const std::pair<int, const char*> kSystemTypes[] = {{34, "image"},
                                                               {35, "text"},
                                                               {36, "uniqueidentifier"},
                                                               {40, "date"},
                                                               {41, "time"},
                                                               {42, "datetime2"},
                                                               {43, "datetimeoffset"},
                                                               {48, "tinyint"},
                                                               {52, "smallint"},
                                                               {56, "int"},
                                                               {58, "smalldatetime"},
                                                               {59, "real"},
                                                               {60, "money"},
                                                               {61, "datetime"},
                                                               {62, "float"},
                                                               {98, "sql_variant"},
                                                               {99, "ntext"},
                                                               {104, "bit"},
                                                               {106, "decimal"},
                                                               {108, "numeric"},
                                                               {122, "smallmoney"},
                                                               {127, "bigint"},
                                                               {128, "hierarchyid"},
                                                               {129, "geometry"},
                                                               {130, "geography"},
                                                               {165, "varbinary"},
                                                               {167, "varchar"},
                                                               {173, "binary"},
                                                               {175, "char"},
                                                               {189, "timestamp"},
                                                               {231, "nvarchar"},
                                                               {239, "nchar"},
                                                               {241, "xml"},
                                                               {256, "sysname"}};
    for (const auto& [id, name] : kSystemTypes) {
        if (id == typeId) {
            return name;
        }
    }
    for (const UserType& type : db.types) {
        if (type.id == typeId) {
            return type.name;
        }
    }
    return std::nullopt;
}

}  // namespace catalog_server

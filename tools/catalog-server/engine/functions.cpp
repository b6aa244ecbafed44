/*
 * Implements T-SQL built-ins as SQLite callbacks: the MSSQL collation, LIKE, catalog lookups such
 * as object_id and indexproperty, and string and date helpers. Each callback reads the SessionInfo
 * pointer that RegisterFunctions attached as user data and answers from that session's Database
 * model. Most of them return SQL NULL when an argument is NULL or names nothing known, and raise
 * an error only where SQL Server does. IsTsqlFunction keeps a separate list of the names a query
 * may call, so registering a callback here does not by itself make its name callable.
 */
#include "functions.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "model.h"
#include "text.h"

namespace catalog_server {
namespace {

// Returns the SessionInfo that RegisterFunctions stored as user data. Every callback that reads
// the catalog goes through here, so that pointer and its database must be non-null for as long as
// the connection lives.
const SessionInfo& Info(sqlite3_context* ctx) {
    return *static_cast<const SessionInfo*>(sqlite3_user_data(ctx));
}

// Reads the value as UTF-8 and takes its length from sqlite3_value_bytes, so embedded NUL bytes
// are kept. SQL NULL gives an empty view. The view points into SQLite's buffer and is good only
// during this call.
std::string_view Text(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v)))
             : std::string_view();
}

bool IsNull(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_NULL;
}

void ResultText(sqlite3_context* ctx, const std::string& s) {
    sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// Case-insensitive comparison of the two byte ranges through CompareNoCase, so under COLLATE MSSQL
// 'Orders' and 'ORDERS' compare equal.
int CollateMssql(void*, int n1, const void* a, int n2, const void* b) {
    return CompareNoCase(
        std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(n1)),
        std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(n2)));
}

// Replaces SQLite's like() in both its two- and three-argument forms, which is also what the LIKE
// operator calls. A NULL in any operand makes the result NULL. The escape must be exactly one
// byte, so an empty or multi-byte escape raises the SQL Server message.
void Like(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // SQLite calls like(pattern, text[, escape]).
    if (IsNull(argv[0]) || IsNull(argv[1]) || (argc == 3 && IsNull(argv[2]))) {
        sqlite3_result_null(ctx);
        return;
    }
    char32_t escape = 0;
    if (argc == 3) {
        const std::string_view e = Text(argv[2]);
        if (e.size() != 1) {
            sqlite3_result_error(
                ctx, "The invalid escape character was specified in a LIKE predicate.", -1);
            return;
        }
        // Goes through unsigned char so that a byte above 0x7F does not become a negative code.
        escape = static_cast<unsigned char>(e[0]);
    }
    sqlite3_result_int(ctx, LikeMatch(Text(argv[0]), Text(argv[1]), escape) ? 1 : 0);
}

void ObjectId(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (IsNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // The optional second argument is a type filter such as 'U'. A missing or NULL filter is
    // passed as an empty view, which means any type; a name that does not resolve gives NULL.
    const auto id =
        ResolveObjectId(*Info(ctx).database, Text(argv[0]),
                        argc > 1 && !IsNull(argv[1]) ? Text(argv[1]) : std::string_view());
    if (id) {
        sqlite3_result_int(ctx, *id);
    } else {
        sqlite3_result_null(ctx);
    }
}

void ObjectName(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // The optional second argument is a database id, and only 5 (the id db_id answers) is the
    // current database. Any other id gives NULL, while a NULL id counts as the current database.
    if (IsNull(argv[0]) || (argc > 1 && !IsNull(argv[1]) && sqlite3_value_int(argv[1]) != 5)) {
        sqlite3_result_null(ctx);
        return;
    }
    const int id = sqlite3_value_int(argv[0]);
    if (const ObjectDef* o = Info(ctx).database->ObjectById(id)) {
        ResultText(ctx, o->name);
        return;
    }
    // Ids that are not user objects are checked against the system views, which answer their bare
    // name, for example "tables" rather than "sys.tables".
    for (const auto& v : SystemViews()) {
        if (v.id == id) {
            ResultText(ctx, v.name);
            return;
        }
    }
    sqlite3_result_null(ctx);
}

void SchemaName(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // Without an argument the schema id is 1, the same id schema_id() answers. A NULL argument
    // still gives NULL: the id read from it is never used.
    const int id = argc == 0 ? 1 : sqlite3_value_int(argv[0]);
    if (argc > 0 && IsNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (const SchemaDef* s = Info(ctx).database->SchemaById(id)) {
        ResultText(ctx, s->name);
    } else {
        sqlite3_result_null(ctx);
    }
}

void SchemaId(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc == 0) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    if (IsNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // Looks the schema up by name, case-insensitively; a name that matches no schema gives NULL.
    if (const SchemaDef* s = Info(ctx).database->FindSchema(Text(argv[0]))) {
        sqlite3_result_int(ctx, s->id);
    } else {
        sqlite3_result_null(ctx);
    }
}

// Finds the index with the given id on table t. Entries whose indid is 0 are never matched, so
// index id 0, a NULL id or a missing table all yield nullptr.
const IndexDef* FindIndex(const TableDef* t, sqlite3_value* indid) {
    if (!t || IsNull(indid)) {
        return nullptr;
    }
    const int wanted = sqlite3_value_int(indid);
    for (const auto& ix : t->indexes) {
        if (ix.indid == wanted && ix.indid != 0) {
            return &ix;
        }
    }
    return nullptr;
}

// Arguments are (object id, index name, property). The name is matched case-insensitively and
// entries with indid 0 are skipped; when several indexes share a name the loop keeps the last one.
void IndexProperty(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (IsNull(argv[0]) || IsNull(argv[1]) || IsNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    const TableDef* t = Info(ctx).database->TableById(sqlite3_value_int(argv[0]));
    const IndexDef* found = nullptr;
    if (t) {
        for (const auto& ix : t->indexes) {
            if (ix.indid != 0 && EqualsNoCase(ix.name, Text(argv[1]))) {
                found = &ix;
            }
        }
    }
    if (!found) {
        sqlite3_result_null(ctx);
        return;
    }
    // FoldName makes the property name case-insensitive, so 'IsUnique' and 'isunique' both match.
    // An unknown property gives NULL, not an error.
    const std::string property = FoldName(Text(argv[2]));
    if (property == "isstatistics") {
        sqlite3_result_int(ctx, found->statistics ? 1 : 0);
    } else if (property == "isautostatistics") {
        sqlite3_result_int(ctx, 0);  // scripts create statistics by name only
    } else if (property == "ishypothetical") {
        sqlite3_result_int(ctx, found->hypothetical ? 1 : 0);
    } else if (property == "isdisabled") {
        sqlite3_result_int(ctx, found->disabled ? 1 : 0);
    } else if (property == "isclustered") {
        sqlite3_result_int(ctx, found->clustered ? 1 : 0);
    } else if (property == "isunique") {
        sqlite3_result_int(ctx, found->unique ? 1 : 0);
    } else if (property == "indexid") {
        sqlite3_result_int(ctx, found->indid);
    } else {
        sqlite3_result_null(ctx);
    }
}

// Arguments are (object id, index id, key number, property). A NULL index id is handled inside
// FindIndex, and statistics entries answer NULL for every key.
void IndexKeyProperty(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (IsNull(argv[0]) || IsNull(argv[2]) || IsNull(argv[3])) {
        sqlite3_result_null(ctx);
        return;
    }
    const IndexDef* ix =
        FindIndex(Info(ctx).database->TableById(sqlite3_value_int(argv[0])), argv[1]);
    const int keyno = sqlite3_value_int(argv[2]);
    if (!ix || ix->statistics || keyno < 1 || keyno > static_cast<int>(ix->keys.size())) {
        sqlite3_result_null(ctx);
        return;
    }
    // Key numbers are 1-based: on a three-key index, keyno 2 reads keys[1], and keyno 0 or 4 is
    // rejected above.
    const IndexKey& key = ix->keys[static_cast<std::size_t>(keyno) - 1];
    const std::string property = FoldName(Text(argv[3]));
    if (property == "isdescending") {
        sqlite3_result_int(ctx, key.descending ? 1 : 0);
    } else if (property == "columnid") {
        sqlite3_result_int(ctx, key.colid);
    } else {
        sqlite3_result_null(ctx);
    }
}

void ObjectProperty(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const Database& db = *Info(ctx).database;
    const ObjectDef* o = db.ObjectById(sqlite3_value_int(argv[0]));
    if (!o) {
        sqlite3_result_null(ctx);
        return;
    }
    // r stays -1 for an unknown property name, which becomes NULL below. Each known property sets
    // 0 or 1, or a schema id. Objects without an ObjectDef, system views among them, answer NULL
    // for every property.
    const std::string p = FoldName(Text(argv[1]));
    int r = -1;
    if (p == "isusertable") {
        r = o->xtype == "U";
    } else if (p == "istable") {
        // Tests the same xtype as isusertable, so the two always agree.
        r = o->xtype == "U";
    } else if (p == "isview") {
        r = o->xtype == "V";
    } else if (p == "isprocedure") {
        r = o->xtype == "P";
    } else if (p == "isprimarykey") {
        r = o->xtype == "PK";
    } else if (p == "isforeignkey") {
        r = o->xtype == "F";
    } else if (p == "ischeckcnst") {
        r = o->xtype == "C";
    } else if (p == "isdefaultcnst") {
        r = o->xtype == "D";
    } else if (p == "isscalarfunction") {
        r = o->xtype == "FN";
    } else if (p == "isinlinefunction") {
        r = o->xtype == "IF";
    } else if (p == "istablefunction") {
        r = o->xtype == "IF" || o->xtype == "TF";
    } else if (p == "istrigger") {
        r = o->xtype == "TR";
    } else if (p == "isconstraint") {
        r = o->kind == ObjectKind::Constraint;
    } else if (p == "ismsshipped" || p == "issystemtable") {
        r = 0;
    } else if (p == "ownerid" || p == "schemaid") {
        r = o->schemaId;
    } else if (p == "tablehasprimarykey") {
        // 0 when the object is not a table or when none of its indexes is flagged as a primary
        // key.
        r = 0;
        if (const TableDef* t = db.TableById(o->id)) {
            for (const auto& ix : t->indexes) {
                r = r || ix.primaryKey;
            }
        }
    }
    if (r < 0) {
        sqlite3_result_null(ctx);
    } else {
        sqlite3_result_int(ctx, r);
    }
}

void ColName(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // A NULL object id or column id leads to NULL, as does a missing table.
    const TableDef* t =
        IsNull(argv[0]) ? nullptr : Info(ctx).database->TableById(sqlite3_value_int(argv[0]));
    const int colid = IsNull(argv[1]) ? 0 : sqlite3_value_int(argv[1]);
    if (!t || colid < 1 || colid > static_cast<int>(t->columns.size())) {
        sqlite3_result_null(ctx);
        return;
    }
    // Column ids are 1-based positions in the table's column list: col_name(id, 1) names the first
    // column.
    ResultText(ctx, t->columns[static_cast<std::size_t>(colid) - 1].name);
}

// Only the first character of the second argument matters, and either bracket of a pair selects
// that pair: '>' quotes with '<' and '>'. An empty or unsupported quote character, or input longer
// than 128 code points, gives NULL.
void QuoteName(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (IsNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string_view s = Text(argv[0]);
    std::string open = "[";
    if (argc > 1) {
        if (IsNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        open = std::string(Text(argv[1]).substr(0, 1));
    }
    char close;
    if (open == "[" || open == "]") {
        open = "[";
        close = ']';
    } else if (open == "\"") {
        close = '"';
    } else if (open == "'") {
        close = '\'';
    } else if (open == "(" || open == ")") {
        open = "(";
        close = ')';
    } else if (open == "<" || open == ">") {
        open = "<";
        close = '>';
    } else if (open == "{" || open == "}") {
        open = "{";
        close = '}';
    } else if (open == "`") {
        close = '`';
    } else {
        sqlite3_result_null(ctx);
        return;
    }
    if (CodePointCount(s) > 128) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string out = open;
    // Doubles each closing character: quotename('a]b') gives "[a]]b]". Working byte by byte is
    // enough because every closing character is ASCII, and ASCII bytes never occur inside a
    // multi-byte UTF-8 sequence.
    for (const char c : s) {
        out += c;
        if (c == close) {
            out += c;
        }
    }
    out += close;
    ResultText(ctx, out);
}

void Len(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (IsNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // Trailing blanks are dropped before counting code points, so len('ab  ') is 2; leading blanks
    // still count.
    sqlite3_result_int64(
        ctx, static_cast<sqlite3_int64>(CodePointCount(TrimTrailingBlanks(Text(argv[0])))));
}

void DataLength(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (IsNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // An integer answers 4 whatever its value. Text answers two bytes per code point, so
    // datalength(N'abc') is 6.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        sqlite3_result_int(ctx, 4);
        return;
    }
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(2 * CodePointCount(Text(argv[0]))));
}

void DbName(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // db_name() and db_name(5) return the session's database name; any other id, or NULL, gives
    // NULL.
    if (argc > 0 && (IsNull(argv[0]) || sqlite3_value_int(argv[0]) != 5)) {
        sqlite3_result_null(ctx);
        return;
    }
    ResultText(ctx, Info(ctx).database->name);
}

void DbId(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // Answers 5 with no argument, or for the session's database name compared case-insensitively.
    // The 5 matches what db_name and object_name accept.
    if (argc > 0 && (IsNull(argv[0]) || !EqualsNoCase(Text(argv[0]), Info(ctx).database->name))) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, 5);
}

void UserName(sqlite3_context* ctx, int, sqlite3_value**) {
    // Always "dbo". It is registered for both user_name() and current_user().
    ResultText(ctx, "dbo");
}

void Upper(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (IsNull(argv[0])) {
        sqlite3_result_null(ctx);
    } else {
        ResultText(ctx, UpperText(Text(argv[0])));
    }
}

void Lower(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (IsNull(argv[0])) {
        sqlite3_result_null(ctx);
    } else {
        ResultText(ctx, LowerText(Text(argv[0])));
    }
}

void IsNullFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Returns whichever argument is chosen without converting it, so its SQLite type is kept.
    sqlite3_result_value(ctx, IsNull(argv[0]) ? argv[1] : argv[0]);
}

void GetDate(sqlite3_context* ctx, int, sqlite3_value**) {
    // Seconds and milliseconds come from the same `now`, so they cannot disagree across a second
    // boundary. The function is registered as non-deterministic so that SQLite evaluates it again
    // on each call.
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[40];
    const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    // The formatted prefix takes 19 characters, which leaves room in the 40-byte buffer for ".mmm"
    // and the terminator.
    std::snprintf(buf + n, sizeof buf - n, ".%03d", static_cast<int>(ms));
    ResultText(ctx, buf);
}

void CharIndex(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    // Both strings are lower-cased, so the search ignores case.
    const std::string needle = LowerText(Text(argv[0]));
    const std::string hay = LowerText(Text(argv[1]));
    std::size_t start = 0;
    // The optional start position is 1-based in characters and becomes a byte offset through
    // CutToCharacters; values of 1 or less, or NULL, search from the beginning.
    if (argc > 2 && !IsNull(argv[2]) && sqlite3_value_int(argv[2]) > 1) {
        start =
            CutToCharacters(hay, static_cast<std::size_t>(sqlite3_value_int(argv[2]) - 1)).size();
    }
    if (needle.empty()) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const std::size_t at = hay.find(needle, start);
    // Turns the byte offset back into a 1-based character position: charindex('c', 'abc') finds
    // byte 2, which has two code points before it, and answers 3. An empty needle or no match
    // answers 0.
    sqlite3_result_int64(ctx, at == std::string::npos ? 0
                                                      : static_cast<sqlite3_int64>(
                                                            CodePointCount(hay.substr(0, at)) + 1));
}

void LeftRight(sqlite3_context* ctx, sqlite3_value** argv, bool left) {
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const int n = sqlite3_value_int(argv[1]);
    // A negative length raises SQL Server's message; a length of 0 gives an empty string.
    if (n < 0) {
        sqlite3_result_error(ctx, "Invalid length parameter passed to the LEFT or RIGHT function.",
                             -1);
        return;
    }
    const std::string_view s = Text(argv[0]);
    const std::size_t count = CodePointCount(s);
    if (left) {
        ResultText(ctx, CutToCharacters(s, static_cast<std::size_t>(n)));
    } else {
        // RIGHT skips count - n characters from the front: right('abcde', 2) skips 3 and gives
        // "de". When n is at least the length, nothing is skipped.
        const std::size_t skip = count > static_cast<std::size_t>(n) ? count - n : 0;
        ResultText(ctx, std::string(s.substr(CutToCharacters(s, skip).size())));
    }
}

void Left(sqlite3_context* ctx, int, sqlite3_value** argv) {
    LeftRight(ctx, argv, true);
}
void Right(sqlite3_context* ctx, int, sqlite3_value** argv) {
    LeftRight(ctx, argv, false);
}

// tsql_divisor(x): x, unless it is zero; the translator wraps every right operand of / and %.
void Divisor(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // sqlite3_value_numeric_type converts a text operand first, so the text '0' also counts as
    // zero. Any other value passes through unchanged.
    const int type = sqlite3_value_numeric_type(argv[0]);
    const bool zero = (type == SQLITE_INTEGER && sqlite3_value_int64(argv[0]) == 0) ||
                      (type == SQLITE_FLOAT && sqlite3_value_double(argv[0]) == 0.0);
    if (zero) {
        sqlite3_result_error(ctx, kDivideByZero, -1);
        return;
    }
    sqlite3_result_value(ctx, argv[0]);
}

// TYPE_NAME(system or user type id): the system types by their ids.
void TypeName(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Looks up the id with TypeNameOf, which tries the system type ids before the database's user
    // types; an unknown id gives NULL.
    if (IsNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* info = static_cast<const SessionInfo*>(sqlite3_user_data(ctx));
    const int id = sqlite3_value_int(argv[0]);
    if (const std::optional<std::string> name = TypeNameOf(*info->database, id)) {
        ResultText(ctx, *name);
    } else {
        sqlite3_result_null(ctx);
    }
}

// One registration. args is the exact argument count, so each arity of a function is a separate
// entry in kFunctions.
struct FunctionSpec {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};

}  // namespace

// An exact match against lower-case names, so the caller must lower-case first. Names registered
// below but missing from this list, such as tsql_left or like, answer false.
bool IsTsqlFunction(std::string_view lowerName) {
    static const char* const kNames[] = {
        // ours
        "object_id", "object_name", "schema_name", "schema_id", "indexproperty",
        "indexkey_property", "objectproperty", "col_name", "quotename", "len", "datalength",
        "db_name", "db_id", "user_name", "upper", "lower", "getdate", "charindex", "type_name",
        // SQLite's, with T-SQL's meaning
        "abs", "avg", "ceiling", "char", "coalesce", "count", "floor", "iif", "ltrim", "max", "min",
        "nullif", "power", "replace", "round", "rtrim", "sign", "sqrt", "substring", "sum", "trim",
        "unicode",
        // windows: ROW_NUMBER() OVER (...)
        "over", "row_number", "rank", "dense_rank", "ntile", "lag", "lead", "first_value",
        "last_value"};
    for (const char* name : kNames) {
        if (lowerName == name) {
            return true;
        }
    }
    return false;
}

bool RegisterCollation(sqlite3* db) {
    return sqlite3_create_collation(db, "MSSQL", SQLITE_UTF8, nullptr, &CollateMssql) == SQLITE_OK;
}

// The collation comes first. The loop stops at the first failed registration and leaves the ones
// already made in place.
bool RegisterFunctions(sqlite3* db, const SessionInfo* info) {
    if (!RegisterCollation(db)) {
        return false;
    }
    static const FunctionSpec kFunctions[] = {
        {"like", 2, &Like, true},
        {"like", 3, &Like, true},
        {"object_id", 1, &ObjectId, true},
        {"object_id", 2, &ObjectId, true},
        {"object_name", 1, &ObjectName, true},
        {"object_name", 2, &ObjectName, true},
        {"schema_name", 0, &SchemaName, true},
        {"schema_name", 1, &SchemaName, true},
        {"schema_id", 0, &SchemaId, true},
        {"schema_id", 1, &SchemaId, true},
        {"indexproperty", 3, &IndexProperty, true},
        {"indexkey_property", 4, &IndexKeyProperty, true},
        {"objectproperty", 2, &ObjectProperty, true},
        {"col_name", 2, &ColName, true},
        {"quotename", 1, &QuoteName, true},
        {"quotename", 2, &QuoteName, true},
        {"len", 1, &Len, true},
        {"datalength", 1, &DataLength, true},
        {"db_name", 0, &DbName, true},
        {"db_name", 1, &DbName, true},
        {"db_id", 0, &DbId, true},
        {"db_id", 1, &DbId, true},
        {"user_name", 0, &UserName, true},
        {"current_user", 0, &UserName, true},
        {"upper", 1, &Upper, true},
        {"lower", 1, &Lower, true},
        {"tsql_isnull", 2, &IsNullFunction, true},
        {"getdate", 0, &GetDate, false},
        {"charindex", 2, &CharIndex, true},
        {"charindex", 3, &CharIndex, true},
        {"tsql_left", 2, &Left, true},
        {"tsql_right", 2, &Right, true},
        {"tsql_divisor", 1, &Divisor, true},
        {"type_name", 1, &TypeName, true},
    };
    for (const auto& f : kFunctions) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        // The same SessionInfo pointer becomes the user data of every function. The const is cast
        // away only because SQLite takes a void*; the callbacks only read through it.
        if (sqlite3_create_function_v2(db, f.name, f.args, flags, const_cast<SessionInfo*>(info),
                                       f.fn, nullptr, nullptr, nullptr) != SQLITE_OK) {
            return false;
        }
    }
    return true;
}

}  // namespace catalog_server

// One connection's view of the catalog: runs batches (SELECT over the catalog, SET, USE, EXEC)
// and sp_tables against a read-only SQLite copy of the current database.

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <unordered_map>

#include "catalog_impl.h"
#include "functions.h"
#include "lexer.h"
#include "store.h"
#include "text.h"
#include "translator.h"
#include "user_tables.h"

namespace catalog_server {
namespace {

// Serves one client connection against a read-only SQLite image of the current database.
// ExecuteBatch lexes a batch, Split cuts it into statements and Classify gives each one a kind.
// Prepare translates SELECTs with TranslateSelect and compiles them on the session's SQLite
// connection; Run executes them and turns the rows into typed result sets. Compiled statements are
// cached in cache_ by text and parameter names, and Open, which USE calls for another database,
// empties that cache and the record of user tables already created. EXEC goes through RunExec to
// ExecuteProcedure, which answers sp_tables and sp_executesql. A progress handler polls the stop
// check so a running query can be interrupted.
constexpr const char* kVersion =
    "Microsoft SQL Server 2019 (RTM-CU22) (KB5027702) - 15.0.4322.2 (X64) \n"
    "\tJul 27 2023 18:11:00 \n"
    "\tCopyright (C) 2019 Microsoft Corporation\n"
    "\tDeveloper Edition (64-bit) on Linux (Debian GNU/Linux 12 (bookworm)) <X64>";

// The arguments come in the order number, severity, line, message, with an optional state, and are
// rearranged into SqlError's own order; state defaults to 1.
SqlError Error(std::int32_t number, std::uint8_t severity, int line, std::string message,
               std::uint8_t state = 1) {
    return SqlError{number, state, severity, line, std::move(message)};
}

// A result with only an error and no rows or count; WithoutEmptyResults always keeps it.
StatementResult ErrorResult(SqlError e) {
    StatementResult r;
    r.error = std::move(e);
    return r;
}

Column MakeColumn(const std::string& name, ColumnType type, int length, bool nullable) {
    Column c;
    c.name = name;
    c.type = type;
    c.maxLength = length;
    c.nullable = nullable;
    return c;
}

// Maps a declared SQL Server type of a store column to the wire type.
std::optional<Column> ColumnFromDecl(const char* decl) {
    // A null declared type means SQLite is reporting an expression column; nullopt lets Run fall
    // back to the translation's hint or to inference.
    if (!decl) {
        return std::nullopt;
    }
    const std::string d = LowerText(decl);
    Column c;
    // Reads the first number after '('. atoi stops at the comma, so decimal(18,2) gives 18;
    // without '(' the fallback is used.
    auto length = [&](int fallback) {
        const auto open = d.find('(');
        return open == std::string::npos ? fallback : std::atoi(d.c_str() + open + 1);
    };
    // The integer types and bit carry only a wire type and set no length here.
    if (d == "int") {
        c.type = ColumnType::Int;
    } else if (d == "smallint") {
        c.type = ColumnType::SmallInt;
    } else if (d == "tinyint") {
        c.type = ColumnType::TinyInt;
    } else if (d == "bigint") {
        c.type = ColumnType::BigInt;
    } else if (d == "bit") {
        c.type = ColumnType::Bit;
    } else if (d == "sysname") {
        c.maxLength = 128;
    } else if (d == "datetime") {
        c.maxLength = 23;  // sent as its text, yyyy-mm-dd hh:mi:ss.mmm
    } else if (d == "image" || d.ends_with("(-1)")) {
        // This is tested before the generic case, where the length lambda would read -1 and
        // std::max would turn it into 1.
        c.maxLength = -1;  // (-1) is how a store table spells nvarchar(max) for SQLite
    } else if (d == "sql_variant") {
        c.maxLength = 4000;  // sent as the text of its value
    } else {
        // Any other declaration keeps the default type and gets at least length 1: nvarchar(60)
        // gives 60, and nvarchar or nvarchar(0) gives 1.
        c.maxLength = std::max(1, length(1));
    }
    return c;
}

Value ReadValue(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
            // Integers keep their width as int64. SQLite has no separate storage class for bit or
            // small types.
            return Value{static_cast<std::int64_t>(sqlite3_column_int64(stmt, i))};
        case SQLITE_NULL:
            return Value{};
        case SQLITE_FLOAT: {
            char buf[64];
            // Doubles go out as text with 15 significant digits, so 0.1 is sent as "0.1" and not
            // as its full binary expansion.
            std::snprintf(buf, sizeof buf, "%.15g", sqlite3_column_double(stmt, i));
            return Value{std::string(buf)};
        }
        default: {
            // The text is fetched before sqlite3_column_bytes, the order SQLite requires for the
            // byte count to match that text. Using the count keeps embedded NUL bytes, and a null
            // pointer becomes an empty string.
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            return Value{
                std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)))};
        }
    }
}

// Statements that produce nothing (SET, USE, BEGIN TRAN) send no token of their own; a batch
// of only such statements still answers with one empty result (a plain DONE).
std::vector<StatementResult> WithoutEmptyResults(std::vector<StatementResult> results) {
    // Drops results that carry neither rows, a count nor an error; when nothing is left, one empty
    // result stands for the whole batch.
    std::vector<StatementResult> kept;
    for (auto& r : results) {
        if (r.resultSet || r.rowCount || r.error) {
            kept.push_back(std::move(r));
        }
    }
    if (kept.empty()) {
        kept.emplace_back();
    }
    return kept;
}

// Owns one compiled SQLite statement together with the translation that describes its variables,
// output hints and source offsets.
struct Prepared {
    StatementHandle stmt;
    Translation translation;
};

// The Session used for one connection. It opens its SQLite connection in the constructor and
// reopens it on every switch of database.
class SessionImpl : public Session {
public:
    // Open may fail and leave sqlite_ empty; MakeSession checks ok() and throws such a session
    // away.
    SessionImpl(const CatalogImpl& catalog, const LoadedDatabase& database) : catalog_(catalog) {
        Open(database);
    }

    bool ok() const { return sqlite_ != nullptr; }

    std::string CurrentDatabase() const override { return current_->model.name; }
    void SetSpid(std::uint16_t spid) override { info_.spid = spid; }
    void SetStopCheck(StopCheck check) override { stopCheck_ = std::move(check); }

    // Switching to the database already open keeps the connection and its cache. An unknown name
    // returns false, and a failed open also returns false.
    bool UseDatabase(std::string_view name) override {
        const LoadedDatabase* db = catalog_.Find(name);
        if (!db) {
            return false;
        }
        if (db != current_) {
            Open(*db);
        }
        return sqlite_ != nullptr;
    }

    std::vector<StatementResult> ExecuteBatch(std::string_view sql,
                                              const Parameters& parameters) override;
    std::vector<StatementResult> ExecuteProcedure(std::string_view name,
                                                  const Parameters& parameters) override;

private:
    // Empty is the kind Split gives every statement before Classify replaces it; Run treats one
    // that keeps it like Unsupported.
    enum class Kind { Select, Set, Use, Exec, Transaction, ReadOnly, Unsupported, Empty };

    // Covers tokens [begin, end). prepared points into cache_ and owns nothing.
    struct Statement {
        Kind kind;
        std::size_t begin;
        std::size_t end;
        Prepared* prepared = nullptr;
    };

    void Open(const LoadedDatabase& db) {
        // Cached statements and the record of created user tables belong to the old connection, so
        // they are dropped before that connection is closed by sqlite_.reset().
        cache_.clear();
        userTables_.clear();
        sqlite_.reset();
        // current_ and info_ switch even if the open below fails. The session then names the new
        // database while ok() is false.
        current_ = &db;
        info_.database = &db.model;
        sqlite3* raw = nullptr;
        if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // sqlite3_open_v2 can hand back a handle even when it fails, and it must still be
            // closed.
            sqlite3_close_v2(raw);
            return;
        }
        // From here on the handle owns the connection, so each early return closes it.
        SqliteHandle handle(raw);
        // With SQLITE_DESERIALIZE_READONLY, SQLite only reads the image, and it does not free it
        // without FREEONCLOSE. db.image must therefore outlive this connection.
        auto* data = const_cast<unsigned char*>(db.image.data());
        const auto size = static_cast<sqlite3_int64>(db.image.size());
        if (sqlite3_deserialize(raw, "main", data, size, size, SQLITE_DESERIALIZE_READONLY) !=
            SQLITE_OK) {
            return;
        }
        // Double-quoted names must never turn into strings when no column matches.
        sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        // Both DQS settings are off, for queries as well as for schema text.
        sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        // The registered functions receive &info_, so they see the spid and the database as this
        // session changes them.
        if (!RegisterFunctions(raw, &info_)) {
            return;
        }
        // No catalog value comes near this; a runaway expression stops here, not in memory.
        sqlite3_limit(raw, SQLITE_LIMIT_LENGTH, 16 * 1024 * 1024);
        // Every 4000 virtual machine instructions SQLite calls OnProgress, which can interrupt a
        // running statement.
        sqlite3_progress_handler(raw, 4000, &SessionImpl::OnProgress, this);
        // Rejects every write. ResolveUserTable lifts this only around its own CREATE statement.
        sqlite3_exec(raw, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
        // sqlite_ is set only after every step has succeeded, which is what ok() reports.
        sqlite_ = std::move(handle);
    }

    // A user table or view: its stand-in, made on first use (the connection is read-only but
    // for this).
    std::optional<std::string> ResolveUserTable(const std::vector<std::string>& parts) {
        // On the first reference in this connection, creates an SQLite table from
        // UserTableDefinition for a user table or view of the current database, and returns its
        // store name.
        const TableDef* table = FindUserTable(current_->model, parts);
        if (!table) {
            return std::nullopt;
        }
        std::string name = UserTableStoreName(current_->model, *table);
        // The id is recorded before the CREATE runs, so a repeated reference skips it; on failure
        // the id is erased and the next reference tries again.
        if (userTables_.insert(table->id).second) {
            sqlite3* db = sqlite_.get();
            sqlite3_exec(db, "PRAGMA query_only = 0", nullptr, nullptr, nullptr);
            const int rc = sqlite3_exec(db, UserTableDefinition(current_->model, *table).c_str(),
                                        nullptr, nullptr, nullptr);
            sqlite3_exec(db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) {
                userTables_.erase(table->id);
                return std::nullopt;
            }
        }
        return name;
    }

    // Maps a one-, two- or three-part name to a system view's store table. A three-part name
    // counts only when its database part names the current database; for example,
    // otherdb.sys.tables gives nullopt.
    std::optional<std::string> ResolveTable(const std::vector<std::string>& parts) const {
        std::vector<std::string> p = parts;
        if (p.size() == 3) {
            if (!EqualsNoCase(p[0], current_->model.name)) {
                return std::nullopt;
            }
            p.erase(p.begin());
        }
        // Four-part names, and any name left empty, resolve to nothing here.
        if (p.size() > 2 || p.empty()) {
            return std::nullopt;
        }
        const std::string schema = p.size() == 2 ? p[0] : std::string();
        for (const auto& v : SystemViews()) {
            if (!EqualsNoCase(v.name, p.back())) {
                continue;
            }
            // Compatibility views answer to sys, dbo or no schema; every other view needs its own
            // schema, such as sys.objects.
            if (v.Compatibility()) {
                // Compatibility views answer under sys, dbo or no schema at all.
                if (schema.empty() || EqualsNoCase(schema, "sys") || EqualsNoCase(schema, "dbo")) {
                    return v.storeTable;
                }
            } else if (EqualsNoCase(schema, v.schema)) {
                return v.storeTable;
            }
        }
        return std::nullopt;
    }

    // Returns a fixed value for an @@ name as SQL literal text, together with the column
    // description to report. Names are compared exactly as given, and an unknown name gives
    // nullopt.
    std::optional<GlobalValue> Global(const std::string& name) const {
        // Text values are single-quoted with inner quotes doubled, so O'Neil becomes 'O''Neil'.
        auto text = [](const std::string& v, int length) {
            return GlobalValue{"'" + DoubleEach(v, '\'') + "'",
                               MakeColumn("", ColumnType::NVarChar, length, false)};
        };
        auto number = [](std::int64_t v, ColumnType type) {
            return GlobalValue{std::to_string(v), MakeColumn("", type, 0, false)};
        };
        if (name == "@@version") {
            return text(kVersion, 300);
        }
        if (name == "@@spid") {
            return number(info_.spid, ColumnType::SmallInt);
        }
        if (name == "@@servername" || name == "@@servicename") {
            return text(name == "@@servername" ? "catalog-server" : "MSSQLSERVER", 128);
        }
        if (name == "@@language") {
            return text("us_english", 128);
        }
        if (name == "@@trancount" || name == "@@error" || name == "@@rowcount") {
            return number(0, ColumnType::Int);
        }
        if (name == "@@microsoftversion") {
            return number(251662562, ColumnType::Int);
        }
        if (name == "@@textsize") {
            return number(2147483647, ColumnType::Int);
        }
        if (name == "@@datefirst") {
            return number(7, ColumnType::TinyInt);
        }
        if (name == "@@max_precision") {
            return number(38, ColumnType::TinyInt);
        }
        if (name == "@@langid") {
            return number(0, ColumnType::SmallInt);
        }
        if (name == "@@options") {
            return number(5496, ColumnType::Int);
        }
        // Any other @@ name reaches the translator as unknown.
        return std::nullopt;
    }

    // Splits a batch into statements at ';' and where a new statement keyword begins.
    std::vector<Statement> Split(const std::vector<Token>& t) const {
        // Splits at a depth-0 ';', and before a depth-0 statement keyword that is not the first
        // token of its statement unless ContinuesStatement keeps it. For example, USE db SELECT 1
        // becomes [USE db] and [SELECT 1].
        std::vector<Statement> out;
        std::size_t start = 0;
        // Parenthesis depth keeps subqueries and argument lists inside their statement.
        int depth = 0;
        auto isStart = [&](std::size_t k) {
            const Token& tok = t[k];
            if (tok.kind != TokenKind::Name) {
                return false;
            }
            static const char* const kWords[] = {
                "SELECT",    "SET",    "USE",      "EXEC",   "EXECUTE",  "DECLARE", "IF",
                "BEGIN",     "COMMIT", "ROLLBACK", "PRINT",  "INSERT",   "UPDATE",  "DELETE",
                "CREATE",    "ALTER",  "DROP",     "GRANT",  "TRUNCATE", "RETURN",  "WHILE",
                "RAISERROR", "MERGE",  "DENY",     "REVOKE", "SAVE"};
            bool word = false;
            for (const char* w : kWords) {
                word = word || tok.IsWord(w);
            }
            // WITH opens a statement only in the CTE form, WITH name AS or WITH name (, so a table
            // hint such as WITH (NOLOCK) never splits.
            if (tok.IsWord("WITH")) {
                word = k + 2 < t.size() && t[k + 1].IsName() &&
                       (t[k + 2].IsWord("AS") || t[k + 2].IsOp("("));
            }
            if (!word) {
                return false;
            }
            // A SELECT after UNION, ALL, EXCEPT, INTERSECT or AS continues the query it belongs
            // to.
            if (tok.IsWord("SELECT") && k > 0 &&
                (t[k - 1].IsWord("UNION") || t[k - 1].IsWord("ALL") || t[k - 1].IsWord("EXCEPT") ||
                 t[k - 1].IsWord("INTERSECT") || t[k - 1].IsWord("AS"))) {
                return false;
            }
            return true;
        };
        for (std::size_t k = 0; k < t.size(); ++k) {
            if (t[k].IsOp("(")) {
                ++depth;
            } else if (t[k].IsOp(")")) {
                --depth;
            } else if (depth == 0 && t[k].IsOp(";")) {
                // Empty pieces between ;; are dropped, and the ';' itself belongs to no statement.
                if (k > start) {
                    out.push_back({Kind::Empty, start, k});
                }
                start = k + 1;
                continue;
            }
            if (depth == 0 && k > start && isStart(k) && !ContinuesStatement(t, start, k)) {
                out.push_back({Kind::Empty, start, k});
                start = k;
            }
        }
        // Whatever follows the last boundary forms the final statement, unless it is empty.
        if (start < t.size()) {
            out.push_back({Kind::Empty, start, t.size()});
        }
        for (auto& s : out) {
            // Kinds are set once all boundaries are known, because Classify must know whether a
            // statement is first in the batch.
            s.kind = Classify(t, s.begin, out.size() == 1 || &s == &out.front());
        }
        return out;
    }

    // A keyword that does not start a new statement: INSERT ... SELECT, UPDATE ... SET,
    // BEGIN TRAN, SET TRANSACTION ... and the like stay inside the statement before them.
    static bool ContinuesStatement(const std::vector<Token>& t, std::size_t start, std::size_t k) {
        // Looks at the first token of the open statement and the candidate keyword at k, and
        // returns true when that keyword belongs to the open statement.
        const Token& first = t[start];
        const Token& tok = t[k];
        // INSERT ... SELECT, DECLARE ... SELECT, IF ... SELECT, CREATE VIEW ... SELECT and similar
        // forms stay in one statement.
        if (tok.IsWord("SELECT") &&
            (first.IsWord("INSERT") || first.IsWord("DECLARE") || first.IsWord("IF") ||
             first.IsWord("WHILE") || first.IsWord("CREATE") || first.IsWord("ALTER") ||
             (first.IsWord("WITH") && k > start))) {
            return first.IsWord("WITH") ? !t[k - 1].IsOp(")") : true;
        }
        // UPDATE ... SET and ALTER ... SET are clauses of their statement, not SET statements.
        if (tok.IsWord("SET") &&
            (first.IsWord("UPDATE") || first.IsWord("CREATE") || first.IsWord("ALTER"))) {
            return true;
        }
        // The permission lists of GRANT, DENY and REVOKE contain statement words.
        if ((tok.IsWord("DELETE") || tok.IsWord("UPDATE") || tok.IsWord("INSERT") ||
             tok.IsWord("SELECT")) &&
            (first.IsWord("GRANT") || first.IsWord("DENY") || first.IsWord("REVOKE"))) {
            return true;
        }
        return false;
    }

    // Picks the kind from the statement's first token. An opening '(' counts as a SELECT, as in
    // (SELECT 1) UNION ....
    static Kind Classify(const std::vector<Token>& t, std::size_t begin, bool firstOfBatch) {
        const Token& tok = t[begin];
        if (tok.IsWord("SELECT") || tok.IsWord("WITH") || tok.IsOp("(")) {
            return Kind::Select;
        }
        if (tok.IsWord("SET")) {
            return Kind::Set;
        }
        if (tok.IsWord("USE")) {
            return Kind::Use;
        }
        if (tok.IsWord("EXEC") || tok.IsWord("EXECUTE")) {
            return Kind::Exec;
        }
        if (tok.IsWord("BEGIN") || tok.IsWord("COMMIT") || tok.IsWord("ROLLBACK") ||
            tok.IsWord("SAVE")) {
            // COMMIT, ROLLBACK and SAVE always count as transaction statements. BEGIN counts only
            // when followed by TRAN, TRANSACTION or WORK, so a BEGIN ... END block is Unsupported.
            return (begin + 1 < t.size() &&
                    (t[begin + 1].IsWord("TRAN") || t[begin + 1].IsWord("TRANSACTION") ||
                     t[begin + 1].IsWord("WORK"))) ||
                           !tok.IsWord("BEGIN")
                       ? Kind::Transaction
                       : Kind::Unsupported;
        }
        // Statements that would write are reported as failing against a read-only database.
        if (tok.IsWord("INSERT") || tok.IsWord("UPDATE") || tok.IsWord("DELETE") ||
            tok.IsWord("CREATE") || tok.IsWord("ALTER") || tok.IsWord("DROP") ||
            tok.IsWord("GRANT") || tok.IsWord("TRUNCATE") || tok.IsWord("MERGE") ||
            tok.IsWord("DENY") || tok.IsWord("REVOKE")) {
            return Kind::ReadOnly;
        }
        // As in SQL Server, a procedure name alone as the first statement of a batch runs that
        // procedure.
        if (firstOfBatch && tok.IsName() && !IsReservedKeyword(tok.text)) {
            return Kind::Exec;  // a procedure name alone as the first statement runs it
        }
        return Kind::Unsupported;
    }

    // Returns the cached compiled statement for this text, or translates and compiles it. An error
    // comes from the translator or is mapped from SQLite's message.
    std::variant<Prepared*, SqlError> Prepare(const std::vector<Token>& t, std::string_view sql,
                                              const Statement& s, const Parameters& parameters) {
        const std::size_t from = t[s.begin].offset;
        const std::size_t to = t[s.end - 1].offset + t[s.end - 1].length;
        // The key is the statement's exact source text, from its first token to the end of its
        // last.
        std::string key(sql.substr(from, to - from));
        // Parameter names are part of the key but values are not, since values are bound afresh in
        // Run.
        for (const auto& [name, value] : parameters) {
            key += '\x1f';  // the same text with other parameter names translates differently
            key += name;
        }
        if (const auto it = cache_.find(key); it != cache_.end()) {
            return it->second.get();
        }
        // System views are tried before user tables, so a name that matches both resolves to the
        // system view.
        const TableResolver tables = [this](const std::vector<std::string>& parts) {
            if (auto store = ResolveTable(parts)) {
                return store;
            }
            return ResolveUserTable(parts);
        };
        const GlobalResolver globals = [this](const std::string& name) { return Global(name); };
        auto translated = TranslateSelect(t, s.begin, s.end, tables, globals, parameters);
        if (auto* e = std::get_if<SqlError>(&translated)) {
            return *e;
        }
        auto prepared = std::make_unique<Prepared>();
        prepared->translation = std::move(std::get<Translation>(translated));
        sqlite3_stmt* raw = nullptr;
        const std::string& text = prepared->translation.sql;
        // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept and reused.
        if (sqlite3_prepare_v3(sqlite_.get(), text.c_str(), static_cast<int>(text.size()),
                               SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK ||
            !raw) {
            // A text with nothing to run compiles to a null statement with SQLITE_OK, and is
            // treated as an error here too.
            sqlite3_finalize(raw);
            return MapPrepareError(t, s, prepared->translation);
        }
        prepared->stmt.reset(raw);
        // At 256 entries the whole cache is emptied before the new entry is inserted.
        if (cache_.size() >= 256) {
            cache_.clear();
        }
        Prepared* result = prepared.get();
        cache_.emplace(std::move(key), std::move(prepared));
        return result;
    }

    // Rewrites SQLite's message about the translated text as the SQL Server error for the original
    // tokens. The text is matched on its leading prefix, and syntax errors are placed through the
    // translation's offsets.
    SqlError MapPrepareError(const std::vector<Token>& t, const Statement& s,
                             const Translation& tr) const {
        const std::string message = sqlite3_errmsg(sqlite_.get());
        const int line = t[s.begin].line;
        auto after = [&](const std::string& prefix) { return message.substr(prefix.size()); };
        auto lastPart = [](std::string name) {
            const auto dot = name.rfind('.');
            return dot == std::string::npos ? name : name.substr(dot + 1);
        };
        if (message.rfind("no such column: ", 0) == 0) {
            const std::string name = after("no such column: ");
            const auto dot = name.rfind('.');
            // A qualifier that names no exposed table or alias gives 4104; for example, x.Name
            // with no x in FROM. Otherwise, for t.Foo with t exposed, the result is 207 "Invalid
            // column name 'Foo'.".
            if (dot != std::string::npos) {
                const std::string qualifier = name.substr(0, dot);
                if (std::find(tr.exposedNames.begin(), tr.exposedNames.end(),
                              FoldName(qualifier)) == tr.exposedNames.end()) {
                    return Error(4104, 16, line,
                                 "The multi-part identifier \"" + name + "\" could not be bound.");
                }
            }
            return Error(207, 16, line, "Invalid column name '" + lastPart(name) + "'.");
        }
        if (message.rfind("ambiguous column name: ", 0) == 0) {
            return Error(
                209, 16, line,
                "Ambiguous column name '" + lastPart(after("ambiguous column name: ")) + "'.");
        }
        // 208 is the one error ExecuteBatch defers until the statement's turn to run.
        if (message.rfind("no such table: ", 0) == 0) {
            return Error(208, 16, line, "Invalid object name '" + after("no such table: ") + "'.");
        }
        if (message.rfind("no such function: ", 0) == 0) {
            return Error(195, 15, line,
                         "'" + after("no such function: ") +
                             "' is not a recognized built-in function name.");
        }
        if (message.rfind("wrong number of arguments to function ", 0) == 0) {
            std::string fn = after("wrong number of arguments to function ");
            fn = fn.substr(0, fn.find('('));
            return Error(174, 15, line,
                         "The " + fn + " function requires a different number of arguments.");
        }
        // Takes the last (translated offset, token) pair at or before SQLite's error offset, so
        // the pairs must be in ascending order. With no offset, the error points at the
        // statement's end.
        const int offset = sqlite3_error_offset(sqlite_.get());
        std::size_t token = s.end;
        if (offset >= 0) {
            for (const auto& [at, index] : tr.offsets) {
                if (at <= static_cast<std::size_t>(offset)) {
                    token = index;
                }
            }
        }
        if (message.find("syntax error") != std::string::npos ||
            message.find("incomplete input") != std::string::npos ||
            message.find("unrecognized token") != std::string::npos) {
            return SyntaxErrorNear(t, token, s.end);
        }
        // Any other message is passed through under 50000.
        return Error(50000, 16, line, "catalog-server cannot run this statement: " + message);
    }

    // Binds the batch parameters, describes the columns, steps through every row into memory, and
    // then infers the types SQLite could not report.
    StatementResult Run(Prepared& p, const Parameters& parameters, int line) {
        sqlite3_stmt* stmt = p.stmt.get();
        // Reset and cleared bindings make a cached statement reusable; a variable with no
        // parameter, or with a NULL value, stays bound to NULL.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        for (const auto& name : p.translation.variables) {
            const int index = sqlite3_bind_parameter_index(stmt, name.c_str());
            const auto it = parameters.find(name);
            if (index <= 0 || it == parameters.end()) {
                continue;
            }
            if (const auto* v = std::get_if<std::int64_t>(&it->second)) {
                sqlite3_bind_int64(stmt, index, *v);
            } else if (const auto* s = std::get_if<std::string>(&it->second)) {
                sqlite3_bind_text(stmt, index, s->c_str(), static_cast<int>(s->size()),
                                  SQLITE_TRANSIENT);
            }
        }
        ResultSet rs;
        // Each column is typed from SQLite's declared type first, then from the translation's
        // hint, and otherwise from its values after all rows are read.
        const int n = sqlite3_column_count(stmt);
        std::vector<bool> inferred(static_cast<std::size_t>(n), false);
        const auto& hints = p.translation.outputs;
        // Hints before a star match columns one to one, and hints after it match the last columns.
        // With hints [a, *, b] and 6 columns, starAt is 1 and tail is 1: column 0 gets a, column 5
        // gets b, and columns 1 to 4 get none.
        const std::size_t starAt = static_cast<std::size_t>(
            std::find_if(hints.begin(), hints.end(), [](const OutputHint& h) { return h.star; }) -
            hints.begin());
        const std::size_t tail = starAt == hints.size() ? 0 : hints.size() - starAt - 1;
        for (int i = 0; i < n; ++i) {
            const auto ui = static_cast<std::size_t>(i);
            const OutputHint* hint = nullptr;
            if (starAt == hints.size()) {
                hint = ui < hints.size() ? &hints[ui] : nullptr;
            } else if (ui < starAt) {
                hint = &hints[ui];
            } else if (ui >= static_cast<std::size_t>(n) - tail) {
                // For ui 5 with n 6, the index is 3 - 1 = 2, which is hint b.
                hint = &hints[hints.size() - (static_cast<std::size_t>(n) - ui)];
                if (hint->star) {
                    hint = nullptr;
                }
            }
            Column column;
            const char* origin = sqlite3_column_origin_name(stmt, i);
            const char* table = sqlite3_column_table_name(stmt, i);
            if (auto declared = ColumnFromDecl(sqlite3_column_decltype(stmt, i))) {
                column = *declared;
                int notNull = 0;
                // NOT NULL comes from the base table column's metadata only when SQLite can name
                // the table and column the value comes from.
                if (origin && table &&
                    sqlite3_table_column_metadata(sqlite_.get(), nullptr, table, origin, nullptr,
                                                  nullptr, &notNull, nullptr,
                                                  nullptr) == SQLITE_OK) {
                    column.nullable = notNull == 0;
                }
            } else if (hint && hint->type) {
                column = *hint->type;
            } else {
                inferred[ui] = true;
            }
            // A named hint gives the alias, and an unnamed one gives an empty name, as an
            // unaliased expression has. Without a hint, the source column's name is used, or else
            // SQLite's name for the column.
            if (hint && !hint->star) {
                column.name = hint->named ? hint->name : std::string();
                // If the alias differs from the column only in case, the column's own spelling is
                // shown.
                if (hint->named && origin && !hint->type && EqualsNoCase(hint->name, origin)) {
                    column.name = origin;  // SQL Server shows the column's own spelling
                }
            } else {
                column.name = origin ? origin : sqlite3_column_name(stmt, i);
            }
            rs.columns.push_back(std::move(column));
        }
        int rc;
        // Results are held whole before they go out; a runaway one must not take the memory.
        constexpr std::size_t kMaxResultBytes = 256u << 20;
        // The count is a rough one: sizeof(Value) for each cell plus the bytes of its text,
        // checked after each row.
        std::size_t bytes = 0;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            std::vector<Value> row;
            row.reserve(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) {
                row.push_back(ReadValue(stmt, i));
                const auto* text = std::get_if<std::string>(&row.back());
                bytes += sizeof(Value) + (text ? text->size() : 0);
            }
            rs.rows.push_back(std::move(row));
            if (bytes > kMaxResultBytes) {
                sqlite3_reset(stmt);
                return ErrorResult(Error(50000, 16, line,
                                         "catalog-server stops a result at 256 MB; this one is "
                                         "larger."));
            }
        }
        // An interrupt caused by the stop check reports the stored reason. A message equal to
        // kDivideByZero becomes 8134, and SQLITE_TOOBIG comes from the 16 MB limit set in Open.
        if (rc != SQLITE_DONE) {
            const std::string message = sqlite3_errmsg(sqlite_.get());
            sqlite3_reset(stmt);
            if (rc == SQLITE_INTERRUPT && stopped_) {
                return ErrorResult(*stopped_);
            }
            if (message == kDivideByZero) {
                return ErrorResult(Error(8134, 16, line, "Divide by zero error encountered."));
            }
            if (rc == SQLITE_TOOBIG) {
                return ErrorResult(Error(
                    50000, 16, line, "catalog-server does not build values larger than 16 MB."));
            }
            return ErrorResult(Error(50000, 16, line, message));
        }
        // The statement is reset after a full run too, so that the cached statement does not stay
        // active until its next use.
        sqlite3_reset(stmt);
        // Inference runs only after every row is held, since it needs all the values.
        for (int i = 0; i < n; ++i) {
            if (!inferred[static_cast<std::size_t>(i)]) {
                continue;
            }
            InferColumn(rs, static_cast<std::size_t>(i));
        }
        StatementResult result;
        // Under SET NOCOUNT ON, rows still go out but no count is sent.
        if (!nocount_) {
            result.rowCount = static_cast<std::int64_t>(rs.rows.size());
        }
        result.resultSet = std::move(rs);
        return result;
    }

    // A column SQLite cannot type (an expression): its values decide, as narrowly as they allow.
    static void InferColumn(ResultSet& rs, std::size_t i) {
        // If every value is an integer, the column is Int, or BigInt when any value falls outside
        // 32 bits. Any text makes it NVarChar, sized by the longest text in code points and max
        // (-1) past 4000. A column of only NULLs, or with no rows, becomes Int. Always nullable.
        Column& c = rs.columns[i];
        bool anyText = false;
        bool anyNumber = false;
        bool wide = false;
        int longest = 1;
        for (const auto& row : rs.rows) {
            if (const auto* v = std::get_if<std::int64_t>(&row[i])) {
                anyNumber = true;
                wide = wide || *v > 2147483647LL || *v < -2147483648LL;
            } else if (const auto* s = std::get_if<std::string>(&row[i])) {
                anyText = true;
                longest = std::max(longest, static_cast<int>(CodePointCount(*s)));
            }
        }
        if (anyNumber && !anyText) {
            c.type = wide ? ColumnType::BigInt : ColumnType::Int;
        } else if (anyText || !anyNumber) {
            c.type = anyText ? ColumnType::NVarChar : ColumnType::Int;
            c.maxLength = longest > 4000 ? -1 : std::max(longest, anyText ? longest : 0);
            if (anyText && anyNumber) {
                // Mixed columns turn their integers into text to match the declared type; values 5
                // and 'abc' give NVarChar(3), with 5 sent as "5".
                for (auto& row : rs.rows) {
                    if (const auto* v = std::get_if<std::int64_t>(&row[i])) {
                        row[i] = std::to_string(*v);
                    }
                }
            }
        }
        c.nullable = true;
    }

    // SET @variable is refused. SET NOCOUNT ON sets nocount_, and any other word after NOCOUNT
    // clears it. Every other SET option is accepted and does nothing, and its empty result is
    // later dropped.
    StatementResult RunSet(const std::vector<Token>& t, const Statement& s) {
        if (s.end - s.begin >= 2 && t[s.begin + 1].kind == TokenKind::Variable) {
            return ErrorResult(
                Error(50000, 16, t[s.begin].line, "catalog-server does not support variables."));
        }
        if (s.end - s.begin >= 3 && t[s.begin + 1].IsWord("NOCOUNT")) {
            nocount_ = t[s.begin + 2].IsWord("ON");
        }
        return {};
    }

    // Parses EXEC [@r =] name arg, ... into a Parameters map and calls ExecuteProcedure. The name
    // tokens are joined with dots, so dbo . sp_tables becomes dbo.sp_tables.
    std::vector<StatementResult> RunExec(const std::vector<Token>& t, const Statement& s,
                                         const Parameters& parameters) {
        std::size_t k = s.begin;
        if (t[k].IsWord("EXEC") || t[k].IsWord("EXECUTE")) {
            ++k;
        }
        // EXEC @r = proc, which captures a return value, is refused.
        if (k < s.end && t[k].kind == TokenKind::Variable && k + 1 < s.end && t[k + 1].IsOp("=")) {
            return {ErrorResult(
                Error(50000, 16, t[k].line, "catalog-server does not support return values."))};
        }
        if (k >= s.end || !t[k].IsName()) {
            return {ErrorResult(SyntaxErrorNear(t, k, s.end))};
        }
        std::string name;
        while (k < s.end && (t[k].IsName() || t[k].IsOp("."))) {
            name += t[k].IsOp(".") ? "." : t[k].text;
            ++k;
        }
        // Positional arguments take sp_tables' parameter order: EXEC sp_tables 'T%', 'dbo' gives
        // @table_name 'T%' and @table_owner 'dbo'. Any positional argument after the fifth is read
        // but dropped.
        static const char* const kPositional[] = {"@table_name", "@table_owner", "@table_qualifier",
                                                  "@table_type", "@fusepattern"};
        Parameters args;
        std::size_t position = 0;
        while (k < s.end) {
            std::string argName;
            // Named arguments are lowercased, the same form the parameter lookups below and in
            // SpTables use.
            if (t[k].kind == TokenKind::Variable && k + 1 < s.end && t[k + 1].IsOp("=")) {
                argName = LowerText(t[k].text);
                k += 2;
            } else if (position < std::size(kPositional)) {
                argName = kPositional[position];
            }
            ++position;
            if (k >= s.end) {
                return {ErrorResult(SyntaxErrorNear(t, k, s.end))};
            }
            Value value;
            const Token& v = t[k];
            bool negative = false;
            // A minus sign counts only directly before a number. atoll truncates a decimal, so 1.5
            // gives 1.
            if (v.IsOp("-") && k + 1 < s.end && t[k + 1].kind == TokenKind::Number) {
                negative = true;
                ++k;
            }
            const Token& w = t[k];
            if (w.kind == TokenKind::String) {
                value = w.text;
            } else if (w.kind == TokenKind::Number) {
                value = static_cast<std::int64_t>(std::atoll(w.text.c_str())) * (negative ? -1 : 1);
            } else if (w.IsWord("NULL") || w.IsWord("DEFAULT")) {
                value = std::monostate{};
            } else if (w.kind == TokenKind::Variable) {
                // A variable argument takes its value from the batch parameters, looked up in
                // lower case; a missing one gives error 137 with state 2.
                const auto it = parameters.find(LowerText(w.text));
                if (it == parameters.end()) {
                    return {ErrorResult(
                        Error(137, 15, w.line,
                              "Must declare the scalar variable \"" + w.text + "\".", 2))};
                }
                value = it->second;
            } else if (w.IsName()) {
                value = w.text;  // bare words are strings in procedure arguments
            } else {
                return {ErrorResult(SyntaxErrorNear(t, k, s.end))};
            }
            ++k;
            // OUTPUT or OUT after an argument is accepted and ignored.
            if (k < s.end && (t[k].IsWord("OUTPUT") || t[k].IsWord("OUT"))) {
                ++k;
            }
            if (!argName.empty()) {
                args[argName] = value;
            }
            // Each argument must be followed either by a comma or by the end of the statement.
            if (k < s.end) {
                if (!t[k].IsOp(",")) {
                    return {ErrorResult(SyntaxErrorNear(t, k, s.end))};
                }
                ++k;
            }
        }
        return ExecuteProcedure(name, args);
    }

    std::vector<StatementResult> SpTables(const Parameters& parameters);

    // Reports a text broken by an unclosed quote the way SQL Server does: the syntax error
    // the parser met first, and the unclosed quotation mark.
    std::vector<StatementResult> UnclosedQuote(const LexResult& lexed, std::string_view sql,
                                               const Parameters& parameters) {
        // Builds the result for a batch the lexer could not finish. An unclosed comment gives 113
        // on its own. An unclosed quote gives 105, preceded either by the syntax error the parser
        // would meet before the string or by a 102 naming the rest of the text.
        const LexError& e = *lexed.error;
        if (e.kind == LexError::Kind::UnclosedComment) {
            return {ErrorResult(Error(113, 15, e.line, "Missing end comment mark '*/'."))};
        }
        const SqlError unclosed =
            Error(105, 15, e.line,
                  "Unclosed quotation mark after the character string '" + e.rest + "'.");
        // Parse as if the string had been closed: the first syntax error before it comes first.
        std::optional<SqlError> before;
        // The rest of the text is appended as one string token, so the batch parses as if the
        // quote had been closed.
        std::vector<Token> closed = lexed.tokens;
        Token rest;
        rest.kind = TokenKind::String;
        rest.text = e.rest;
        rest.offset = e.offset;
        rest.length = sql.size() - e.offset;
        rest.line = e.line;
        closed.push_back(rest);
        // This is the error that would point at the appended string itself, so a Prepare error
        // with this message does not count as one that comes before the quote.
        const SqlError atString = SyntaxErrorNear(closed, closed.size() - 1, closed.size());
        // A quote spliced into a string leaves a name right after a string where an operand
        // ended: ... = 'O' Neil ... or f('a.O' Neil ...). The parser stops at that name.
        for (std::size_t k = 1; k + 1 < closed.size() && !before; ++k) {
            // Looks for a string in operand position followed by a non-reserved name that is not
            // the last token; the syntax error is placed at that name.
            const Token& prev = closed[k - 1];
            const bool operandPosition = prev.IsOp("=") || prev.IsOp("(") || prev.IsOp("<") ||
                                         prev.IsOp(">") || prev.IsOp("<>") || prev.IsOp("!=") ||
                                         prev.IsOp("<=") || prev.IsOp(">=") || prev.IsOp("+") ||
                                         prev.IsWord("LIKE");
            if (operandPosition && closed[k].kind == TokenKind::String &&
                closed[k + 1].kind == TokenKind::Name && !IsReservedKeyword(closed[k + 1].text) &&
                k + 1 < closed.size() - 1) {
                before = SyntaxErrorNear(closed, k + 1, closed.size());
            }
        }
        // Otherwise each SELECT is compiled, and the first 102 or 156 error that does not point at
        // the appended string is the one reported first.
        for (const auto& s : before ? std::vector<Statement>{} : Split(closed)) {
            if (s.kind != Kind::Select) {
                continue;
            }
            auto prepared = Prepare(closed, sql, s, parameters);
            if (auto* err = std::get_if<SqlError>(&prepared);
                err && (err->number == 102 || err->number == 156) &&
                err->message != atString.message) {
                before = *err;
                break;
            }
        }
        // Both messages end one statement: a single result carries them.
        StatementResult result;
        // Both errors travel in one result, since they end the same statement.
        if (before) {
            result.error = *before;
            result.moreErrors.push_back(unclosed);
        } else {
            result.error = unclosed;
            result.moreErrors.push_back(
                Error(102, 15, e.line, "Incorrect syntax near '" + e.rest + "'."));
        }
        return {result};
    }

    // Called by SQLite during execution. It asks stopCheck_ only until a reason has been stored,
    // and returns 1, which interrupts the statement, once stopped_ holds one. ExecuteBatch clears
    // the reason at its start.
    static int OnProgress(void* self) {
        auto* session = static_cast<SessionImpl*>(self);
        if (session->stopCheck_ && !session->stopped_) {
            session->stopped_ = session->stopCheck_();
        }
        return session->stopped_ ? 1 : 0;
    }

    // A reference, so the catalog must outlive every session made from it; current_ points into
    // that catalog.
    const CatalogImpl& catalog_;
    StopCheck stopCheck_;
    std::optional<SqlError> stopped_;  // why the running batch was stopped
    const LoadedDatabase* current_ = nullptr;
    SessionInfo info_;
    SqliteHandle sqlite_;
    // Owns every compiled statement; Statement::prepared pointers stay valid only while their
    // entry is kept.
    std::unordered_map<std::string, std::unique_ptr<Prepared>> cache_;
    std::set<int> userTables_;  // ids of the user tables and views made in this connection
    bool nocount_ = false;
};

// Works in two passes. First every SELECT is compiled, and any error other than 208 returns before
// anything runs. A 208 is recorded against its statement, and the statements before it still run.
// Then statements run in order until an error of severity 16 or more.
std::vector<StatementResult> SessionImpl::ExecuteBatch(std::string_view sql,
                                                       const Parameters& parameters) {
    // A session whose database failed to open answers every batch with this one error.
    if (!sqlite_) {
        return {ErrorResult(Error(50000, 16, 1, "catalog-server: the catalog is not available."))};
    }
    const LexResult lexed = Lex(sql);
    if (lexed.error) {
        return UnclosedQuote(lexed, sql, parameters);
    }
    const auto& t = lexed.tokens;
    // Clears the stop reason from the previous batch, so that only this batch's stop check counts.
    stopped_.reset();
    auto statements = Split(t);
    // SQL Server compiles the whole batch first: a syntax error or an unknown column stops it
    // before anything runs. Unknown tables are found when the statement runs.
    std::optional<std::pair<std::size_t, SqlError>> deferred;
    for (std::size_t k = 0; k < statements.size(); ++k) {
        auto& s = statements[k];
        if (s.kind != Kind::Select) {
            continue;
        }
        auto prepared = Prepare(t, sql, s, parameters);
        if (auto* e = std::get_if<SqlError>(&prepared)) {
            // Compiling stops at the unknown table. Later statements are never reached, because
            // the run loop ends at this one.
            if (e->number == 208) {
                deferred = {k, *e};
                break;
            }
            return {ErrorResult(*e)};
        }
        s.prepared = std::get<Prepared*>(prepared);
    }
    std::vector<StatementResult> results;
    for (std::size_t k = 0; k < statements.size(); ++k) {
        // The deferred error appears in the deferred statement's own position, after the results
        // of the statements before it.
        if (deferred && deferred->first == k) {
            results.push_back(ErrorResult(deferred->second));
            break;
        }
        const auto& s = statements[k];
        const Token& first = t[s.begin];
        switch (s.kind) {
            case Kind::Select:
                // A statement compiled before a USE in this batch has had its pointer cleared, so
                // it is compiled now against the new database.
                if (!s.prepared) {
                    // Prepared after a USE in the same batch switched the database.
                    auto prepared = Prepare(t, sql, s, parameters);
                    if (auto* e = std::get_if<SqlError>(&prepared)) {
                        results.push_back(ErrorResult(*e));
                        return WithoutEmptyResults(std::move(results));
                    }
                    results.push_back(Run(*std::get<Prepared*>(prepared), parameters, first.line));
                } else {
                    results.push_back(Run(*s.prepared, parameters, first.line));
                }
                break;
            case Kind::Set:
                results.push_back(RunSet(t, s));
                break;
            case Kind::Use: {
                // USE must be exactly two tokens, USE and a name.
                if (s.end - s.begin != 2 || !t[s.begin + 1].IsName()) {
                    results.push_back(ErrorResult(SyntaxErrorNear(t, s.begin + 1, s.end)));
                    return WithoutEmptyResults(std::move(results));
                }
                const std::string& name = t[s.begin + 1].text;
                if (!UseDatabase(name)) {
                    results.push_back(ErrorResult(Error(
                        911, 16, first.line,
                        "Database '" + name +
                            "' does not exist. Make sure that the name is entered correctly.")));
                    return WithoutEmptyResults(std::move(results));
                }
                // Statements after USE are prepared against the new database.
                for (std::size_t j = k + 1; j < statements.size(); ++j) {
                    // Earlier pointers refer to the previous database's cache, which Open has just
                    // emptied.
                    statements[j].prepared = nullptr;
                }
                results.push_back({});
                break;
            }
            case Kind::Exec: {
                auto more = RunExec(t, s, parameters);
                results.insert(results.end(), more.begin(), more.end());
                break;
            }
            // Transaction statements are accepted and do nothing.
            case Kind::Transaction:
                results.push_back({});
                break;
            case Kind::ReadOnly:
                results.push_back(
                    ErrorResult(Error(3906, 16, first.line,
                                      "Failed to update database \"" + current_->model.name +
                                          "\" because the database is read-only.")));
                return WithoutEmptyResults(std::move(results));
            case Kind::Unsupported:
            case Kind::Empty:
                // A statement that starts with a word is named in the message; any other start
                // gives a syntax error at that token.
                results.push_back(
                    ErrorResult(first.kind == TokenKind::Name
                                    ? Error(50000, 16, first.line,
                                            "catalog-server does not support " +
                                                UpperText(first.text) + " statements.")
                                    : SyntaxErrorNear(t, s.begin, s.end)));
                return WithoutEmptyResults(std::move(results));
        }
        // Errors below severity 16, such as 137 from RunExec, let the following statements run.
        if (results.back().error && results.back().error->severity >= 16) {
            return WithoutEmptyResults(std::move(results));
        }
    }
    return WithoutEmptyResults(std::move(results));
}

// Resolves a possibly qualified procedure name. sp_tables and sp_executesql are answered here; any
// other procedure that exists in the catalog gets a refusal, and an unknown one gets 2812.
std::vector<StatementResult> SessionImpl::ExecuteProcedure(std::string_view name,
                                                           const Parameters& parameters) {
    const auto parts = SplitMultipartName(name);
    if (!parts) {
        return {ErrorResult(Error(
            2812, 16, 1, "Could not find stored procedure '" + std::string(name) + "'.", 62))};
    }
    // A database part that is neither empty nor the current one must exist; otherwise the result
    // is 911. An existing database is not switched to, and the rest of the lookup uses the current
    // one.
    if (parts->size() >= 3 && !(*parts)[parts->size() - 3].empty() &&
        !EqualsNoCase((*parts)[parts->size() - 3], current_->model.name)) {
        if (!catalog_.Find((*parts)[parts->size() - 3])) {
            return {ErrorResult(
                Error(911, 16, 1,
                      "Database '" + (*parts)[parts->size() - 3] +
                          "' does not exist. Make sure that the name is entered correctly."))};
        }
    }
    // Only the last part of the name picks the procedure, so dbo.sp_tables and sp_tables are the
    // same.
    const std::string proc = LowerText(parts->back());
    if (proc == "sp_tables") {
        return SpTables(parameters);
    }
    if (proc == "sp_executesql") {
        const auto it = parameters.find("@statement");
        if (it == parameters.end() || !std::holds_alternative<std::string>(it->second)) {
            return {ErrorResult(Error(
                214, 16, 1,
                "Procedure expects parameter '@statement' of type 'ntext/nchar/nvarchar'.", 2))};
        }
        // @statement and @params are removed, and the remaining parameters become the variables of
        // the nested batch.
        Parameters rest = parameters;
        rest.erase("@statement");
        rest.erase("@params");
        return ExecuteBatch(std::get<std::string>(it->second), rest);
    }
    const std::string schema = parts->size() >= 2 ? (*parts)[parts->size() - 2] : "";
    // The schema and name are rebuilt in brackets and looked up as an object of type P.
    if (ResolveObjectId(current_->model,
                        (schema.empty() ? "" : "[" + schema + "].") + "[" + parts->back() + "]",
                        "P")) {
        return {ErrorResult(
            Error(50000, 16, 1, "catalog-server keeps procedure texts but does not run them."))};
    }
    return {ErrorResult(
        Error(2812, 16, 1, "Could not find stored procedure '" + parts->back() + "'.", 62))};
}

// Lists the current database's tables and views, plus the system views, as rows of (qualifier,
// owner, name, type, remarks), filtered by the sp_tables parameters and sorted by type, owner and
// name without regard to case.
std::vector<StatementResult> SessionImpl::SpTables(const Parameters& parameters) {
    // Reads a parameter as text, turning integers into their decimal form; NULL or a missing
    // parameter gives nullopt, which matches everything.
    auto text = [&](const char* key) -> std::optional<std::string> {
        const auto it = parameters.find(key);
        if (it == parameters.end()) {
            return std::nullopt;
        }
        if (const auto* s = std::get_if<std::string>(&it->second)) {
            return *s;
        }
        if (const auto* n = std::get_if<std::int64_t>(&it->second)) {
            return std::to_string(*n);
        }
        return std::nullopt;
    };
    // @fusepattern 0 switches from LIKE patterns to exact comparisons without regard to case.
    bool usePattern = true;
    if (const auto it = parameters.find("@fusepattern"); it != parameters.end()) {
        if (const auto* n = std::get_if<std::int64_t>(&it->second)) {
            usePattern = *n != 0;
        } else if (const auto* s = std::get_if<std::string>(&it->second)) {
            usePattern = *s != "0";
        }
    }
    const auto tableName = text("@table_name");
    const auto owner = text("@table_owner");
    const auto qualifier = text("@table_qualifier");
    const auto types = text("@table_type");
    const std::string& dbName = current_->model.name;

    ResultSet rs;
    rs.columns = {MakeColumn("TABLE_QUALIFIER", ColumnType::NVarChar, 128, true),
                  MakeColumn("TABLE_OWNER", ColumnType::NVarChar, 128, true),
                  MakeColumn("TABLE_NAME", ColumnType::NVarChar, 128, false),
                  MakeColumn("TABLE_TYPE", ColumnType::NVarChar, 32, true),
                  MakeColumn("REMARKS", ColumnType::NVarChar, 254, true)};
    auto matches = [&](const std::optional<std::string>& pattern, const std::string& value) {
        if (!pattern) {
            return true;
        }
        return usePattern ? LikeMatch(*pattern, value) : EqualsNoCase(*pattern, value);
    };
    // Fails with 15250 when the qualifier is neither the current database's name nor, with
    // patterns on, a pattern matching it.
    if (qualifier && !qualifier->empty() && !EqualsNoCase(*qualifier, dbName) &&
        !(usePattern && LikeMatch(*qualifier, dbName))) {
        return {ErrorResult(Error(15250, 16, 1,
                                  "The database name component of the object qualifier must be "
                                  "the name of the current database.",
                                  1))};
    }
    std::vector<std::string> wantedTypes;
    if (types) {
        std::string current;
        bool quoted = false;
        // Splits @table_type at commas outside quotes, drops the quotes and every unquoted space,
        // and trims trailing blanks. For example, "'TABLE', 'VIEW'" gives TABLE and VIEW.
        for (const char c : *types) {
            if (c == '\'') {
                quoted = !quoted;
            } else if (c == ',' && !quoted) {
                wantedTypes.emplace_back(TrimTrailingBlanks(current));
                current.clear();
            } else if (c != ' ' || quoted) {
                current += c;
            }
        }
        wantedTypes.emplace_back(TrimTrailingBlanks(current));
    }
    auto typeWanted = [&](const std::string& type) {
        return !types || std::any_of(wantedTypes.begin(), wantedTypes.end(),
                                     [&](const std::string& w) { return EqualsNoCase(w, type); });
    };
    struct Row {
        std::string owner, name, type;
    };
    std::vector<Row> rows;
    // An empty qualifier yields no rows at all.
    if (!qualifier || !qualifier->empty()) {
        for (const auto& tbl : current_->model.tables) {
            rows.push_back(
                {current_->model.SchemaName(tbl.schemaId), tbl.name, tbl.view ? "VIEW" : "TABLE"});
        }
        for (const auto& v : SystemViews()) {
            rows.push_back({v.schema, v.name, "VIEW"});
        }
    }
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&](const Row& r) {
                                  return !matches(tableName, r.name) || !matches(owner, r.owner) ||
                                         !typeWanted(r.type);
                              }),
               rows.end());
    // Sorted by type first, so all TABLE rows come before VIEW rows.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (const int c = CompareNoCase(a.type, b.type)) {
            return c < 0;
        }
        if (const int c = CompareNoCase(a.owner, b.owner)) {
            return c < 0;
        }
        return CompareNoCase(a.name, b.name) < 0;
    });
    for (auto& r : rows) {
        // The qualifier column always holds the current database's name, and REMARKS is NULL.
        rs.rows.push_back({Value{dbName}, Value{r.owner}, Value{r.name}, Value{r.type}, Value{}});
    }
    StatementResult result;
    // Unlike Run, sp_tables reports its row count even under NOCOUNT.
    result.rowCount = static_cast<std::int64_t>(rs.rows.size());
    result.resultSet = std::move(rs);
    return {result};
}

}  // namespace

// Returns null instead of a session whose SQLite connection could not be opened.
std::unique_ptr<Session> MakeSession(const CatalogImpl& catalog, const LoadedDatabase& database) {
    auto session = std::make_unique<SessionImpl>(catalog, database);
    if (!session->ok()) {
        return nullptr;
    }
    return session;
}

}  // namespace catalog_server

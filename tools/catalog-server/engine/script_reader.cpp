#include "script_reader.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "common/utf.h"
#include "lexer.h"
#include "query_shape.h"
#include "sqlcmd.h"
#include "text.h"

namespace catalog_server {
namespace {

constexpr int kIdStep = 16000057;

// Thrown only inside the reader and caught at the batch boundary: a script that cannot be read.
struct ParseFailure {
    int line;
    std::string reason;
};

std::string Hex8(std::uint32_t v) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}

std::uint32_t Fnv(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (const char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

bool IsStatementStart(const Token& t) {
    static const char* const kWords[] = {
        "CREATE",  "ALTER",    "DROP",   "USE",    "SET",       "INSERT",     "UPDATE",
        "DELETE",  "GRANT",    "REVOKE", "DENY",   "EXEC",      "EXECUTE",    "PRINT",
        "DECLARE", "IF",       "BEGIN",  "SELECT", "RAISERROR", "CHECKPOINT", "WHILE",
        "RETURN",  "TRUNCATE", "DBCC",   "BACKUP", "RESTORE",   "COMMIT",     "ROLLBACK"};
    for (const char* w : kWords) {
        if (t.IsWord(w)) {
            return true;
        }
    }
    return false;
}

}  // namespace

class ScriptReader::Impl {
public:
    explicit Impl(std::string databaseName) {
        db_.name = std::move(databaseName);
        db_.schemas = {{1, "dbo"}, {2, "guest"}, {3, "INFORMATION_SCHEMA"}, {4, "sys"}};
    }

    bool ReadText(const std::string& file, std::string_view original) {
        file_ = file;
        const std::optional<std::string> expanded = sqlcmd_.Expand(original, file, warnings, error);
        if (!expanded) {
            return false;
        }
        const std::string_view text = *expanded;
        std::size_t pos = 0;
        int line = 1;
        std::size_t batchStart = 0;
        int batchLine = 1;
        while (pos <= text.size()) {
            std::size_t end = text.find('\n', pos);
            const bool last = end == std::string_view::npos;
            if (last) {
                end = text.size();
            }
            std::string_view content = text.substr(pos, end - pos);
            if (IsGoLine(content)) {
                if (!ReadBatch(text.substr(batchStart, pos - batchStart), batchLine)) {
                    return false;
                }
                batchStart = last ? end : end + 1;
                batchLine = line + 1;
            }
            if (last) {
                break;
            }
            pos = end + 1;
            ++line;
        }
        if (batchStart < text.size()) {
            return ReadBatch(text.substr(batchStart), batchLine);
        }
        return true;
    }

    std::optional<LoadError> error;
    std::vector<ScriptWarning> warnings;
    Database db_;

private:
    // A column, constraint or index waiting for the whole column list of its table.
    struct PendingConstraint {
        ConstraintKind kind = ConstraintKind::Check;
        std::string name;
        int line = 0;
        std::vector<std::pair<std::string, bool>> columns;  // name, descending
        std::optional<bool> clustered;
        bool columnLevel = false;
        // FOREIGN KEY
        int refSchema = 1;
        std::string refTable;
        std::vector<std::string> refColumns;
        // CHECK: names mentioned in the expression
        std::vector<std::string> words;
        std::string defaultText;
        std::string columnsOfCheck;  // a column CHECK: the column its generated name shows
    };

    static bool IsGoLine(std::string_view line) {
        std::size_t i = 0;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        if (i + 2 > line.size() || (line[i] != 'G' && line[i] != 'g') ||
            (line[i + 1] != 'O' && line[i + 1] != 'o')) {
            return false;
        }
        i += 2;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' ||
                                   std::isdigit(static_cast<unsigned char>(line[i])))) {
            ++i;
        }
        return i == line.size() || line.compare(i, 2, "--") == 0;
    }

    bool ReadBatch(std::string_view batch, int firstLine) {
        LexResult lexed = Lex(batch, firstLine);
        if (lexed.error) {
            const char* what = lexed.error->kind == LexError::Kind::UnclosedComment
                                   ? "missing end comment mark '*/'"
                                   : "unclosed quotation mark";
            error = LoadError{file_, lexed.error->line, what};
            return false;
        }
        batch_ = batch;
        tokens_ = std::move(lexed.tokens);
        p_ = 0;
        try {
            while (p_ < tokens_.size()) {
                if (Peek().IsOp(";")) {
                    ++p_;
                    continue;
                }
                Statement();
            }
        } catch (const ParseFailure& f) {
            error = LoadError{file_, f.line, f.reason};
            return false;
        }
        return true;
    }

    // ---- token helpers ----
    const Token& Peek(std::size_t ahead = 0) const {
        static const Token kEnd{TokenKind::Operator, "", 0, 0, 0, false};
        return p_ + ahead < tokens_.size() ? tokens_[p_ + ahead] : kEnd;
    }
    bool AtEnd() const { return p_ >= tokens_.size(); }
    // Where a statement that runs to no closing word of its own ends: the batch's end, a
    // semicolon, the next statement, or the END or ELSE of the IF NOT EXISTS block it is in.
    bool AtStatementEnd() const {
        return AtEnd() || Peek().IsOp(";") || IsStatementStart(Peek()) ||
               (guards_ > 0 && (Peek().IsWord("END") || Peek().IsWord("ELSE")));
    }
    int Line() const {
        if (p_ < tokens_.size()) {
            return tokens_[p_].line;
        }
        return tokens_.empty() ? 1 : tokens_.back().line;
    }
    [[noreturn]] void Fail(const std::string& reason) const { throw ParseFailure{Line(), reason}; }
    std::string Near() const {
        return AtEnd() ? std::string("end of batch") : "'" + Peek().text + "'";
    }
    bool Accept(std::string_view word) {
        if (Peek().IsWord(word)) {
            ++p_;
            return true;
        }
        return false;
    }
    bool AcceptOp(std::string_view op) {
        if (Peek().IsOp(op)) {
            ++p_;
            return true;
        }
        return false;
    }
    void Expect(std::string_view word) {
        if (!Accept(word)) {
            Fail("expected " + std::string(word) + " near " + Near());
        }
    }
    void ExpectOp(std::string_view op) {
        if (!AcceptOp(op)) {
            Fail("expected '" + std::string(op) + "' near " + Near());
        }
    }
    std::string Name() {
        if (!Peek().IsName()) {
            Fail("expected a name near " + Near());
        }
        return tokens_[p_++].text;
    }
    // [db.][schema.]name -> schema id and name
    std::pair<int, std::string> ObjectName() {
        std::vector<std::string> parts{Name()};
        while (Peek().IsOp(".")) {
            ++p_;
            if (Peek().IsOp(".")) {
                parts.emplace_back();
                continue;
            }
            parts.push_back(Name());
        }
        if (parts.size() > 3) {
            Fail("too many name parts in '" + parts.back() + "'");
        }
        std::string schema = parts.size() >= 2 ? parts[parts.size() - 2] : std::string();
        if (schema.empty()) {
            return {1, parts.back()};
        }
        const SchemaDef* s = db_.FindSchema(schema);
        if (!s) {
            Fail("the schema '" + schema + "' does not exist");
        }
        return {s->id, parts.back()};
    }
    // Skips a balanced ( ... ) group starting at the current '('.
    void SkipParens() {
        int depth = 0;
        do {
            if (AtEnd()) {
                Fail("missing ')'");
            }
            if (Peek().IsOp("(")) {
                ++depth;
            } else if (Peek().IsOp(")")) {
                --depth;
            }
            ++p_;
        } while (depth > 0);
    }
    void SkipStatement() {
        const bool isIf = Peek().IsWord("IF") || Peek().IsWord("WHILE");
        const bool isBegin =
            Peek().IsWord("BEGIN") && !Peek(1).IsWord("TRAN") && !Peek(1).IsWord("TRANSACTION");
        // GRANT EXECUTE, DENY SELECT ...: the permission names are not new statements.
        const bool isPermission =
            Peek().IsWord("GRANT") || Peek().IsWord("DENY") || Peek().IsWord("REVOKE");
        ++p_;
        if (isBegin) {
            int depth = 1;
            while (!AtEnd() && depth > 0) {
                if (Peek().IsWord("BEGIN")) {
                    ++depth;
                } else if (Peek().IsWord("END")) {
                    --depth;
                }
                ++p_;
            }
            return;
        }
        int depth = 0;
        while (!AtEnd()) {
            const Token& t = Peek();
            if (t.IsOp("(")) {
                ++depth;
            } else if (t.IsOp(")")) {
                --depth;
            } else if (depth <= 0 && (t.IsOp(";") || IsStatementStart(t))) {
                const bool permissionName =
                    isPermission &&
                    (t.IsWord("EXEC") || t.IsWord("EXECUTE") || t.IsWord("SELECT") ||
                     t.IsWord("INSERT") || t.IsWord("UPDATE") || t.IsWord("DELETE") ||
                     t.IsWord("ALTER") || t.IsWord("CREATE"));
                if (!permissionName) {
                    break;
                }
            }
            ++p_;
        }
        if (isIf && !AtEnd() && !Peek().IsOp(";")) {
            SkipStatement();  // the statement the condition guards
            if (Accept("ELSE")) {
                SkipStatement();
            }
        }
    }
    void Warn(int line, const std::string& message) {
        warnings.push_back(ScriptWarning{file_, line, message});
    }
    void SkipWithWarning(const std::string& what) {
        Warn(Line(), "skipped " + what + " (not part of the catalog)");
        SkipStatement();
    }
    void SkipRestOfBatch(const std::string& what) {
        Warn(Line(), "skipped " + what + " (not part of the catalog)");
        p_ = tokens_.size();
    }

    // ---- statements ----
    void Statement() {
        const Token& t = Peek();
        if (t.IsWord("CREATE")) {
            Create();
        } else if (t.IsWord("ALTER") && Peek(1).IsWord("TABLE")) {
            AlterTable();
        } else if (t.IsWord("ALTER") && Peek(1).IsWord("INDEX") && AlterIndexChangesCatalog()) {
            AlterIndex();
        } else if (t.kind == TokenKind::Name) {
            std::string what = UpperText(t.text);
            if (Peek(1).kind == TokenKind::Name && (t.IsWord("ALTER") || t.IsWord("DROP"))) {
                what += " " + UpperText(Peek(1).text);
            }
            if (t.IsWord("IF") && Peek(1).IsWord("NOT") && Peek(2).IsWord("EXISTS") &&
                Peek(3).IsOp("(")) {
                GuardedByNotExists();
                return;
            }
            if (t.IsWord("EXEC") || t.IsWord("EXECUTE")) {
                if (const std::optional<std::size_t> text = DynamicSql()) {
                    RunDynamicSql(*text);
                    return;
                }
            }
            if ((t.IsWord("EXEC") || t.IsWord("EXECUTE")) && Peek(1).IsName() &&
                (EqualsNoCase(Peek(1).text, "sp_addtype") ||
                 (Peek(2).IsOp(".") && EqualsNoCase(Peek(3).text, "sp_addtype")))) {
                AddType();
                return;
            }
            SkipWithWarning("statement " + what);
        } else {
            Fail("incorrect syntax near " + Near());
        }
    }

    // IF NOT EXISTS (...) guards what a script creates when it is missing; in a database that
    // is being built from scripts it is, so the guarded statements are read.
    void GuardedByNotExists() {
        Warn(Line(), "read what IF NOT EXISTS guards as if the condition held");
        p_ += 3;
        SkipParens();
        ++guards_;
        if (Accept("BEGIN")) {
            while (!AtEnd() && !Peek().IsWord("END")) {
                if (!AcceptOp(";")) {
                    Statement();
                }
            }
            Expect("END");
        } else {
            Statement();
        }
        --guards_;
        AcceptOp(";");
        if (Accept("ELSE")) {
            SkipStatement();
        }
    }

    // EXEC (N'...'), EXEC sp_executesql N'...' or EXEC sys.sp_executesql @statement = N'...':
    // the index of the string with the statements, or nullopt for any other EXEC.
    std::optional<std::size_t> DynamicSql() const {
        std::size_t k = p_ + 1;
        if (Peek(1).IsOp("(")) {
            return Peek(2).kind == TokenKind::String && Peek(3).IsOp(")")
                       ? std::optional<std::size_t>(p_ + 2)
                       : std::nullopt;
        }
        if (Peek(1).IsName() && Peek(2).IsOp(".") && Peek(3).IsName()) {
            k = p_ + 3;
        }
        if (k >= tokens_.size() || !EqualsNoCase(tokens_[k].text, "sp_executesql")) {
            return std::nullopt;
        }
        ++k;
        if (k + 1 < tokens_.size() && tokens_[k].kind == TokenKind::Variable &&
            tokens_[k + 1].IsOp("=")) {
            k += 2;
        }
        return k < tokens_.size() && tokens_[k].kind == TokenKind::String
                   ? std::optional<std::size_t>(k)
                   : std::nullopt;
    }

    // Reads the string's statements as a batch of their own, as SQL Server runs them.
    void RunDynamicSql(std::size_t stringAt) {
        const std::string text = tokens_[stringAt].text;
        const int line = tokens_[stringAt].line;
        p_ = stringAt + 1;
        while (!AtStatementEnd()) {
            ++p_;  // the closing parenthesis, further arguments of sp_executesql
        }
        std::vector<Token> outer = std::move(tokens_);
        const std::string_view outerBatch = batch_;
        const std::size_t resume = p_;
        const int outerGuards = std::exchange(guards_, 0);
        const bool read = ReadBatch(text, line);
        tokens_ = std::move(outer);
        batch_ = outerBatch;
        p_ = resume;
        guards_ = outerGuards;
        if (!read) {
            throw ParseFailure{error->line, error->reason};
        }
    }

    void Create() {
        const std::size_t start = p_;
        ++p_;
        if (Accept("OR")) {
            Expect("ALTER");
        }
        if (Accept("SCHEMA")) {
            CreateSchema();
        } else if (Accept("TABLE")) {
            CreateTable();
        } else if (Peek().IsWord("UNIQUE") || Peek().IsWord("CLUSTERED") ||
                   Peek().IsWord("COLUMNSTORE") || Peek().IsWord("NONCLUSTERED") ||
                   Peek().IsWord("INDEX")) {
            CreateIndex();
        } else if (Accept("VIEW")) {
            CreateView(start);
        } else if (Accept("PROC") || Accept("PROCEDURE")) {
            CreateProcedure();
        } else if (Accept("TYPE")) {
            CreateType();
        } else if (Accept("FUNCTION")) {
            CreateFunction();
        } else if (Accept("STATISTICS")) {
            CreateStatistics();
        } else if (Accept("SEQUENCE")) {
            CreateObjectRowOnly("SO");
        } else if (Accept("SYNONYM")) {
            CreateObjectRowOnly("SN");
        } else if (Accept("TRIGGER")) {
            CreateTrigger();
        } else if (const std::optional<std::string> kind = SpecialIndex()) {
            // sysindexes shows none of these (they live in sys.xml_indexes, ...).
            SkipWithWarning("CREATE " + *kind);
        } else {
            p_ = start;
            SkipWithWarning("statement CREATE " +
                            (Peek(1).kind == TokenKind::Name ? UpperText(Peek(1).text) : ""));
        }
    }

    void CreateSchema() {
        const std::string name = Name();
        if (db_.FindSchema(name)) {
            Fail("there is already a schema named '" + name + "'");
        }
        int id = 5;
        for (const auto& s : db_.schemas) {
            if (s.id >= id && s.id < 16384) {
                id = s.id + 1;
            }
        }
        db_.schemas.push_back({id, name});
        if (Accept("AUTHORIZATION")) {
            Name();
        }
        if (!AtStatementEnd()) {
            SkipWithWarning("schema elements of CREATE SCHEMA");
        }
    }

    // CREATE TYPE name FROM base [NULL | NOT NULL] and CREATE TYPE name AS TABLE (...).
    void CreateType() {
        const auto [schemaId, name] = ObjectName();
        UserType type;
        type.schemaId = schemaId;
        type.name = name;
        if (Accept("FROM")) {
            type.base = ParseDataType();
            if (Accept("NOT")) {
                Expect("NULL");
                type.nullable = false;
            } else {
                Accept("NULL");
            }
        } else if (Peek().IsWord("AS") && Peek(1).IsWord("TABLE")) {
            type.table = true;  // its columns are in no catalog view the engine serves
            p_ = tokens_.size();
        } else {
            SkipRestOfBatch("CREATE TYPE " + name + " (a CLR type)");
            return;
        }
        AddUserType(std::move(type));
    }

    void AddUserType(UserType type) {
        if (FindUserType(type.name)) {
            Fail("the type '" + type.name + "' already exists");
        }
        type.id = 257 + static_cast<int>(db_.types.size());
        db_.types.push_back(std::move(type));
    }

    // EXEC sp_addtype name, 'system type', ['NULL' | 'NOT NULL'], as older scripts make aliases.
    void AddType() {
        ++p_;
        ObjectName();
        const int line = Line();
        std::vector<std::string> args;
        do {
            if (Peek().kind == TokenKind::Variable && Peek(1).IsOp("=")) {
                p_ += 2;
            }
            if (AtEnd() || Peek().IsOp(";")) {
                Fail("expected the arguments of sp_addtype near " + Near());
            }
            args.push_back(tokens_[p_++].text);
        } while (AcceptOp(","));
        if (args.size() < 2) {
            Fail("sp_addtype needs a name and a system type");
        }
        LexResult type = Lex(args[1], line);
        std::swap(tokens_, type.tokens);
        const std::size_t resume = std::exchange(p_, 0);
        UserType alias;
        alias.name = args[0];
        alias.base = ParseDataType();
        std::swap(tokens_, type.tokens);
        p_ = resume;
        alias.nullable = args.size() < 3 || UpperText(args[2]).find("NOT") == std::string::npos;
        AddUserType(std::move(alias));
    }

    void CheckNewObjectName(int schemaId, const std::string& name) {
        if (db_.ObjectIdOf(schemaId, name)) {
            Fail("there is already an object named '" + name + "' in the database");
        }
    }

    ObjectDef& AddObject(int schemaId, const std::string& name, std::string xtype, int parent,
                         ObjectKind kind, std::size_t index, int id = 0) {
        ObjectDef o;
        o.id = id != 0 ? id : ids_.Next();
        o.schemaId = schemaId;
        o.name = name;
        o.xtype = std::move(xtype);
        o.parentId = parent;
        o.kind = kind;
        o.index = index;
        db_.objects.push_back(o);
        db_.objectById[o.id] = db_.objects.size() - 1;
        db_.objectIdByName[std::to_string(schemaId) + '\x1f' + FoldName(name)] = o.id;
        return db_.objects.back();
    }

    const UserType* FindUserType(std::string_view name) const {
        for (const UserType& type : db_.types) {
            if (EqualsNoCase(type.name, name)) {
                return &type;
            }
        }
        return nullptr;
    }

    DataType ParseDataType() {
        const int line = Line();
        std::size_t at = p_;
        std::string name = Name();
        if (Peek().IsOp(".")) {  // schema-qualified type
            ++p_;
            at = p_;
            name = Name();
        }
        if (const UserType* user = FindUserType(name)) {
            DataType type = user->table ? DataType{"table type"} : user->base;
            type.userTypeId = user->id;
            return type;
        }
        if (EqualsNoCase(name, "xml")) {
            if (Peek().IsOp("(")) {
                SkipParens();  // typed XML: the schema collection changes no catalog answer
            }
            return DataType{"xml"};
        }
        bool hasArguments = false;
        bool max = false;
        if (Peek().IsOp("(")) {
            hasArguments = true;
            for (std::size_t k = p_; k < tokens_.size() && !tokens_[k].IsOp(")"); ++k) {
                max = max || tokens_[k].IsWord("MAX");
            }
        }
        std::size_t end = at;
        const std::optional<DataType> type = ReadSystemType(tokens_, end, tokens_.size());
        if (!type) {
            throw ParseFailure{line, "unknown data type '" + name + "'"};
        }
        p_ = end;
        const std::string& n = type->name;
        const bool varying = n == "varchar" || n == "nvarchar" || n == "varbinary";
        const bool sized = varying || n == "char" || n == "nchar" || n == "binary" ||
                           n == "decimal" || n == "numeric" || n == "float" || n == "real" ||
                           n == "time" || n == "datetime2" || n == "datetimeoffset";
        if (max && !varying) {
            Fail("'max' is not allowed with " + n);
        }
        if (hasArguments && !sized && !type->sysname) {
            Fail("the type " + n + " takes no length");
        }
        return *type;
    }

    // Text of a DEFAULT expression: a parenthesised group or one value (with a call's arguments).
    std::string DefaultExpression() {
        const std::size_t from = p_;
        if (Peek().IsOp("(")) {
            SkipParens();
        } else {
            if (Peek().IsOp("-") || Peek().IsOp("+")) {
                ++p_;
            }
            if (AtEnd()) {
                Fail("expected a default value");
            }
            ++p_;
            if (Peek().IsOp("(")) {
                SkipParens();
            }
        }
        return SourceText(from, p_);
    }

    std::string SourceText(std::size_t from, std::size_t to) const {
        if (from >= to) {
            return {};
        }
        const std::size_t begin = tokens_[from].offset;
        const std::size_t end = tokens_[to - 1].offset + tokens_[to - 1].length;
        return std::string(batch_.substr(begin, end - begin));
    }

    std::vector<std::pair<std::string, bool>> KeyColumnList(bool allowOrder) {
        ExpectOp("(");
        std::vector<std::pair<std::string, bool>> cols;
        do {
            std::string name = Name();
            bool desc = false;
            if (allowOrder) {
                if (Accept("DESC")) {
                    desc = true;
                } else {
                    Accept("ASC");
                }
            }
            cols.emplace_back(std::move(name), desc);
        } while (AcceptOp(","));
        ExpectOp(")");
        return cols;
    }

    std::optional<bool> Clustering() {
        if (Accept("CLUSTERED")) {
            return true;
        }
        if (Accept("NONCLUSTERED")) {
            Accept("HASH");  // memory-optimized tables: a hash index is a nonclustered one
            return false;
        }
        return std::nullopt;
    }

    // WITH (...), ON filegroup, NOT FOR REPLICATION and similar tails that change nothing here.
    void SkipConstraintOptions() {
        while (true) {
            if (Peek().IsWord("WITH") && Peek(1).IsOp("(")) {
                ++p_;
                SkipParens();
            } else if (Peek().IsWord("WITH") &&
                       (Peek(1).IsWord("FILLFACTOR") || Peek(1).IsWord("STATISTICS_ONLY"))) {
                p_ += 2;
                AcceptOp("=");
                AcceptOp("-");
                ++p_;
            } else if (Peek().IsWord("ON") && !Peek(1).IsWord("DELETE") &&
                       !Peek(1).IsWord("UPDATE")) {
                ++p_;
                if (Peek().IsName() || Peek().IsWord("PRIMARY")) {
                    ++p_;
                }
                if (Peek().IsOp("(")) {
                    SkipParens();
                }
            } else if (Peek().IsWord("NOT") && Peek(1).IsWord("FOR")) {
                p_ += 3;
            } else {
                return;
            }
        }
    }

    // PRIMARY KEY | UNIQUE | FOREIGN KEY | REFERENCES | CHECK after an optional CONSTRAINT name.
    // columnName set for a column constraint (which then names no columns itself).
    PendingConstraint ParseConstraint(std::string name, const std::string* columnName) {
        PendingConstraint c;
        c.name = std::move(name);
        c.line = Line();
        c.columnLevel = columnName != nullptr;
        if (Peek().IsWord("PRIMARY") || Peek().IsWord("UNIQUE")) {
            if (Accept("PRIMARY")) {
                Expect("KEY");
                c.kind = ConstraintKind::PrimaryKey;
            } else {
                ++p_;
                c.kind = ConstraintKind::Unique;
            }
            c.clustered = Clustering();
            if (columnName) {
                c.columns.emplace_back(*columnName, false);
            } else {
                c.columns = KeyColumnList(true);
            }
            SkipConstraintOptions();
        } else if (Peek().IsWord("FOREIGN") || Peek().IsWord("REFERENCES")) {
            c.kind = ConstraintKind::ForeignKey;
            if (Accept("FOREIGN")) {
                Expect("KEY");
                if (Peek().IsOp("(")) {
                    c.columns = KeyColumnList(false);
                }
            }
            if (columnName && c.columns.empty()) {
                c.columns.emplace_back(*columnName, false);
            }
            if (c.columns.empty()) {
                Fail("expected the foreign key's columns near " + Near());
            }
            Expect("REFERENCES");
            const auto [schemaId, table] = ObjectName();
            c.refSchema = schemaId;
            c.refTable = table;
            if (Peek().IsOp("(")) {
                for (auto& col : KeyColumnList(false)) {
                    c.refColumns.push_back(col.first);
                }
            }
            while (Peek().IsWord("ON") && (Peek(1).IsWord("DELETE") || Peek(1).IsWord("UPDATE"))) {
                p_ += 2;
                if (Accept("NO")) {
                    Expect("ACTION");
                } else if (Accept("SET")) {
                    if (!Accept("NULL")) {
                        Expect("DEFAULT");
                    }
                } else {
                    Expect("CASCADE");
                }
            }
            SkipConstraintOptions();
        } else if (Accept("CHECK")) {
            c.kind = ConstraintKind::Check;
            if (Accept("NOT")) {
                Expect("FOR");
                Expect("REPLICATION");
            }
            if (!Peek().IsOp("(")) {
                Fail("expected '(' after CHECK near " + Near());
            }
            const std::size_t from = p_;
            SkipParens();
            for (std::size_t k = from; k < p_; ++k) {
                if (tokens_[k].IsName()) {
                    c.words.push_back(tokens_[k].text);
                }
            }
        } else if (Accept("DEFAULT")) {
            c.kind = ConstraintKind::Default;
            c.defaultText = DefaultExpression();
            if (columnName) {
                c.columns.emplace_back(*columnName, false);
            } else {
                Expect("FOR");
                c.columns.emplace_back(Name(), false);
            }
        } else {
            Fail("expected a constraint near " + Near());
        }
        return c;
    }

    void ParseColumn(TableDef& table, std::vector<PendingConstraint>& pending) {
        ColumnDef col;
        col.name = Name();
        for (const auto& existing : table.columns) {
            if (EqualsNoCase(existing.name, col.name)) {
                Fail("column name '" + col.name + "' is specified more than once");
            }
        }
        if (Accept("AS")) {
            // Computed column: typed from its expression once every column of the table is known.
            col.computed = true;
            const std::size_t from = p_;
            int depth = 0;
            while (!AtEnd()) {
                if (Peek().IsOp("(")) {
                    ++depth;
                } else if (Peek().IsOp(")")) {
                    if (depth == 0) {
                        break;
                    }
                    --depth;
                } else if (depth == 0 &&
                           (Peek().IsOp(",") || AtStatementEnd() || Peek().IsWord("PERSISTED") ||
                            Peek().IsWord("CONSTRAINT") || Peek().IsWord("PRIMARY") ||
                            Peek().IsWord("UNIQUE") || Peek().IsWord("CHECK") ||
                            Peek().IsWord("REFERENCES") || Peek().IsWord("FOREIGN") ||
                            Peek().IsWord("NOT") || Peek().IsWord("NULL"))) {
                    break;
                }
                ++p_;
            }
            computed_.push_back({table.columns.size(), from, p_});
        } else {
            col.type = ParseDataType();
            if (col.type.userTypeId != 0) {
                col.nullable = db_.types[col.type.userTypeId - 257].nullable;
            }
        }
        if (col.type.name == "timestamp") {
            col.nullable = false;
        }
        std::string constraintName;
        while (!AtStatementEnd() && !Peek().IsOp(",") && !Peek().IsOp(")")) {
            if (Accept("NULL")) {
                col.nullable = true;
            } else if (Accept("NOT")) {
                if (Accept("FOR")) {
                    Expect("REPLICATION");
                } else {
                    Expect("NULL");
                    col.nullable = false;
                }
            } else if (Accept("IDENTITY")) {
                col.identity = true;
                col.nullable = false;
                if (Peek().IsOp("(")) {
                    SkipParens();
                }
            } else if (Accept("COLLATE")) {
                col.collation = Name();
            } else if (Accept("MASKED")) {
                Expect("WITH");
                SkipParens();  // dynamic data masking changes what a reader sees, not the catalog
            } else if (Accept("GENERATED")) {
                // GENERATED ALWAYS AS ROW|TRANSACTION_ID|SEQUENCE_NUMBER START|END [HIDDEN]
                Expect("ALWAYS");
                Expect("AS");
                ++p_;
                if (!Accept("START")) {
                    Expect("END");
                }
                Accept("HIDDEN");
                col.nullable = false;
            } else if (Accept("INDEX")) {
                // An index declared on the column (memory-optimized tables use these).
                IndexDef ix;
                ix.name = Name();
                ix.clustered = Clustering().value_or(false);
                columnIndexes_.emplace_back(std::move(ix), col.name);
                SkipConstraintOptions();
            } else if (Accept("ROWGUIDCOL") || Accept("SPARSE") || Accept("FILESTREAM") ||
                       Accept("PERSISTED") || Accept("HIDDEN")) {
            } else if (Accept("CONSTRAINT")) {
                constraintName = Name();
            } else if (Peek().IsWord("PRIMARY") || Peek().IsWord("UNIQUE") ||
                       Peek().IsWord("FOREIGN") || Peek().IsWord("REFERENCES") ||
                       Peek().IsWord("CHECK") || Peek().IsWord("DEFAULT")) {
                PendingConstraint c = ParseConstraint(constraintName, &col.name);
                constraintName.clear();
                if (c.kind == ConstraintKind::PrimaryKey) {
                    col.nullable = false;
                }
                if (c.kind == ConstraintKind::Default) {
                    col.defaultText = c.defaultText;
                }
                pending.push_back(std::move(c));
            } else {
                Fail("incorrect syntax near " + Near() + " in the definition of column '" +
                     col.name + "'");
            }
        }
        table.columns.push_back(std::move(col));
    }

    int ColumnId(const TableDef& table, const std::string& name, int line) const {
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            if (EqualsNoCase(table.columns[i].name, name)) {
                return static_cast<int>(i) + 1;
            }
        }
        throw ParseFailure{line,
                           "column '" + name + "' does not exist in table '" + table.name + "'"};
    }

    std::string GeneratedName(const PendingConstraint& c, const TableDef& table, int id) const {
        switch (c.kind) {
            case ConstraintKind::PrimaryKey:
            case ConstraintKind::Unique: {
                std::string keys;
                for (const auto& col : c.columns) {
                    keys += col.first;
                    keys += '\x1f';
                }
                const char* prefix = c.kind == ConstraintKind::PrimaryKey ? "PK__" : "UQ__";
                return prefix + CutToCharacters(table.name, 8) + "__" + Hex8(Fnv(keys)) +
                       Hex8(static_cast<std::uint32_t>(id - kIdStep));
            }
            case ConstraintKind::ForeignKey:
            case ConstraintKind::Check:
            case ConstraintKind::Default: {
                const char* prefix = c.kind == ConstraintKind::ForeignKey ? "FK__"
                                     : c.kind == ConstraintKind::Check    ? "CK__"
                                                                          : "DF__";
                const std::string tablePart = CutToCharacters(table.name, 9);
                std::string name = prefix + tablePart + "__";
                std::string column;
                if (c.kind == ConstraintKind::Check) {
                    if (c.columnLevel) {
                        column = c.columnsOfCheck;
                    }
                } else if (!c.columns.empty()) {
                    column = c.columns.front().first;
                }
                if (!column.empty()) {
                    name += CutToCharacters(column, 14 - CodePointCount(tablePart)) + "__";
                }
                return name + Hex8(static_cast<std::uint32_t>(id));
            }
        }
        return {};
    }

    IndexDef* FindIndex(TableDef& table, int indid) {
        for (auto& ix : table.indexes) {
            if (ix.indid == indid) {
                return &ix;
            }
        }
        return nullptr;
    }

    bool HasClustered(const TableDef& table) const {
        return std::any_of(table.indexes.begin(), table.indexes.end(),
                           [](const IndexDef& ix) { return ix.clustered && !ix.hypothetical; });
    }

    // Gives the table a new index: a clustered one replaces the heap row as indid 1.
    IndexDef& AddIndex(TableDef& table, IndexDef index, int line) {
        for (const auto& ix : table.indexes) {
            if (!ix.name.empty() && EqualsNoCase(ix.name, index.name)) {
                throw ParseFailure{line, "the index '" + index.name +
                                             "' already exists on table '" + table.name + "'"};
            }
        }
        if (index.clustered && !index.hypothetical) {
            if (HasClustered(table)) {
                throw ParseFailure{line, "cannot create more than one clustered index on table '" +
                                             table.name + "'"};
            }
            table.indexes.erase(std::remove_if(table.indexes.begin(), table.indexes.end(),
                                               [](const IndexDef& ix) { return ix.indid == 0; }),
                                table.indexes.end());
            index.indid = 1;
        } else {
            int next = 2;
            for (const auto& ix : table.indexes) {
                next = std::max(next, ix.indid + 1);
            }
            index.indid = next;
        }
        table.indexes.push_back(std::move(index));
        std::sort(table.indexes.begin(), table.indexes.end(),
                  [](const IndexDef& a, const IndexDef& b) { return a.indid < b.indid; });
        return *std::find_if(table.indexes.begin(), table.indexes.end(),
                             [&](const IndexDef& ix) { return ix.name == index.name; });
    }

    const TableDef& FindTable(int schemaId, const std::string& name, int line) const {
        const auto id = db_.ObjectIdOf(schemaId, name);
        if (id) {
            if (const TableDef* t = db_.TableById(*id); t && !t->view) {
                return *t;
            }
        }
        throw ParseFailure{
            line, "the table '" + db_.SchemaName(schemaId) + "." + name + "' does not exist"};
    }

    // Creates the constraint objects (and their indexes) of one table, in declaration order.
    void AddConstraints(std::size_t tableIndex, std::vector<PendingConstraint>& pending,
                        bool existingTable) {
        // A PRIMARY KEY is clustered unless told otherwise or another clustered index exists.
        bool clusteredTaken = HasClustered(db_.tables[tableIndex]);
        for (const auto& c : pending) {
            if (c.clustered.value_or(false)) {
                clusteredTaken = true;
            }
        }
        (void)existingTable;
        for (auto& c : pending) {
            TableDef& table = db_.tables[tableIndex];
            ConstraintDef def;
            def.kind = c.kind;
            def.tableId = table.id;
            def.columnLevel = c.columnLevel;
            for (const auto& col : c.columns) {
                def.columns.push_back(ColumnId(table, col.first, c.line));
            }
            if (c.kind == ConstraintKind::Check) {
                std::set<int> used;
                for (const auto& w : c.words) {
                    for (std::size_t i = 0; i < table.columns.size(); ++i) {
                        if (EqualsNoCase(table.columns[i].name, w)) {
                            used.insert(static_cast<int>(i) + 1);
                        }
                    }
                }
                def.columns.assign(used.begin(), used.end());
                if (c.columnLevel && !def.columns.empty()) {
                    c.columnsOfCheck = table.columns[def.columns.front() - 1].name;
                }
            }
            if (c.kind == ConstraintKind::ForeignKey) {
                const bool self =
                    c.refSchema == table.schemaId && EqualsNoCase(c.refTable, table.name);
                const TableDef& ref = self ? table : FindTable(c.refSchema, c.refTable, c.line);
                def.refTableId = ref.id;
                const IndexDef* target = nullptr;
                if (c.refColumns.empty()) {
                    for (const auto& ix : ref.indexes) {
                        if (ix.primaryKey) {
                            target = &ix;
                        }
                    }
                    if (!target) {
                        throw ParseFailure{
                            c.line, "the table '" + ref.name + "' has no primary key to reference"};
                    }
                    for (const auto& k : target->keys) {
                        def.refColumns.push_back(k.colid);
                    }
                } else {
                    for (const auto& col : c.refColumns) {
                        def.refColumns.push_back(ColumnId(ref, col, c.line));
                    }
                    std::vector<int> wanted = def.refColumns;
                    std::sort(wanted.begin(), wanted.end());
                    for (const auto& ix : ref.indexes) {
                        std::vector<int> keys;
                        for (const auto& k : ix.keys) {
                            keys.push_back(k.colid);
                        }
                        std::sort(keys.begin(), keys.end());
                        if (ix.unique && keys == wanted) {
                            target = &ix;
                            break;
                        }
                    }
                    if (!target) {
                        throw ParseFailure{c.line,
                                           "there are no primary or candidate keys in the "
                                           "referenced table '" +
                                               ref.name + "' that match the column list"};
                    }
                }
                if (def.refColumns.size() != def.columns.size()) {
                    throw ParseFailure{c.line, "the foreign key has " +
                                                   std::to_string(def.columns.size()) +
                                                   " columns but references " +
                                                   std::to_string(def.refColumns.size())};
                }
                def.refIndid = target->indid;
            }
            const char* xtype = "C";
            switch (c.kind) {
                case ConstraintKind::PrimaryKey:
                    xtype = "PK";
                    break;
                case ConstraintKind::Unique:
                    xtype = "UQ";
                    break;
                case ConstraintKind::ForeignKey:
                    xtype = "F";
                    break;
                case ConstraintKind::Default:
                    xtype = "D";
                    break;
                case ConstraintKind::Check:
                    break;
            }
            if (c.kind == ConstraintKind::PrimaryKey) {
                for (const auto& ix : table.indexes) {
                    if (ix.primaryKey) {
                        throw ParseFailure{
                            c.line, "the table '" + table.name + "' already has a primary key"};
                    }
                }
            }
            const int id = ids_.Next();
            def.id = id;
            def.name = c.name.empty() ? GeneratedName(c, table, id) : c.name;
            CheckNewObjectName(table.schemaId, def.name);
            AddObject(table.schemaId, def.name, xtype, table.id, ObjectKind::Constraint,
                      db_.constraints.size(), id);
            if (c.kind == ConstraintKind::Default) {
                table.columns[def.columns.front() - 1].defaultId = id;
                if (table.columns[def.columns.front() - 1].defaultText.empty()) {
                    table.columns[def.columns.front() - 1].defaultText = c.defaultText;
                }
            }
            if (c.kind == ConstraintKind::PrimaryKey || c.kind == ConstraintKind::Unique) {
                IndexDef ix;
                ix.name = def.name;
                ix.unique = true;
                ix.primaryKey = c.kind == ConstraintKind::PrimaryKey;
                ix.uniqueConstraint = c.kind == ConstraintKind::Unique;
                ix.clustered =
                    c.clustered.value_or(c.kind == ConstraintKind::PrimaryKey && !clusteredTaken);
                if (ix.clustered) {
                    clusteredTaken = true;
                }
                for (std::size_t k = 0; k < def.columns.size(); ++k) {
                    ix.keys.push_back({def.columns[k], c.columns[k].second});
                    if (ix.primaryKey) {
                        table.columns[def.columns[k] - 1].nullable = false;
                    }
                }
                AddIndex(table, std::move(ix), c.line);
            }
            db_.constraints.push_back(std::move(def));
        }
    }

    void CreateTable() {
        const int line = Line();
        const auto [schemaId, name] = ObjectName();
        CheckNewObjectName(schemaId, name);
        TableDef table;
        table.schemaId = schemaId;
        table.name = name;
        table.indexes.push_back(IndexDef{"", 0, false, false, false, false, {}, {}});
        ExpectOp("(");
        std::vector<PendingConstraint> pending;
        std::vector<std::pair<IndexDef, std::vector<std::pair<std::string, bool>>>> inlineIndexes;
        computed_.clear();
        columnIndexes_.clear();
        std::vector<std::string> period;  // PERIOD FOR SYSTEM_TIME (start, end)
        do {
            if (Peek().IsOp(")")) {
                break;  // a comma before the closing parenthesis, which SQL Server lets pass
            }
            if (Accept("PERIOD")) {
                Expect("FOR");
                Expect("SYSTEM_TIME");
                for (auto& c : KeyColumnList(false)) {
                    period.push_back(c.first);
                }
            } else if (Peek().IsWord("CONSTRAINT")) {
                ++p_;
                std::string cname = Name();
                pending.push_back(ParseConstraint(std::move(cname), nullptr));
            } else if (Peek().IsWord("PRIMARY") || Peek().IsWord("UNIQUE") ||
                       Peek().IsWord("FOREIGN") || Peek().IsWord("CHECK")) {
                pending.push_back(ParseConstraint("", nullptr));
            } else if (Accept("INDEX")) {
                IndexDef ix;
                ix.name = Name();
                if (Accept("UNIQUE")) {
                    ix.unique = true;
                }
                ix.clustered = Clustering().value_or(false);
                std::vector<std::pair<std::string, bool>> keys;
                if (Accept("COLUMNSTORE")) {
                    ix.columnstore = true;
                }
                if (Peek().IsOp("(")) {
                    keys = KeyColumnList(true);
                }
                inlineIndexes.emplace_back(std::move(ix), std::move(keys));
                SkipConstraintOptions();
            } else {
                ParseColumn(table, pending);
            }
        } while (AcceptOp(","));
        ExpectOp(")");
        if (table.columns.empty()) {
            throw ParseFailure{line, "the table '" + name + "' has no columns"};
        }
        TypeComputedColumns(table);
        // ON filegroup, TEXTIMAGE_ON, WITH (...): storage details without catalog effect, but
        // for SYSTEM_VERSIONING, which makes a history table.
        std::optional<std::pair<int, std::string>> history;
        while (!AtStatementEnd()) {
            if (Peek().IsWord("SYSTEM_VERSIONING") && Peek(1).IsOp("=") && Peek(2).IsWord("ON")) {
                p_ += 3;
                history.emplace(schemaId, "");
                if (Peek().IsOp("(") && Peek(1).IsWord("HISTORY_TABLE") && Peek(2).IsOp("=")) {
                    p_ += 3;
                    history = ObjectName();
                }
            } else if (Peek().IsOp("(") && !Peek(1).IsWord("SYSTEM_VERSIONING")) {
                SkipParens();
            } else {
                ++p_;
            }
        }
        table.id = ids_.Next();
        const std::size_t tableIndex = db_.tables.size();
        AddObject(schemaId, name, "U", 0, ObjectKind::Table, tableIndex, table.id);
        db_.tables.push_back(std::move(table));
        db_.tableById[db_.tables.back().id] = tableIndex;
        AddConstraints(tableIndex, pending, false);
        for (auto& [ix, cols] : inlineIndexes) {
            TableDef& t = db_.tables[tableIndex];
            for (const auto& [colName, desc] : cols) {
                const int colid = ColumnId(t, colName, line);
                if (ix.columnstore) {
                    ix.included.push_back(colid);  // columnstore columns are no keys
                } else {
                    ix.keys.push_back({colid, desc});
                }
            }
            if (ix.columnstore && ix.clustered) {
                for (std::size_t c = 0; c < t.columns.size(); ++c) {
                    ix.included.push_back(static_cast<int>(c) + 1);
                }
            }
            AddIndex(t, std::move(ix), line);
        }
        AddColumnIndexes(tableIndex, line);
        if (history) {
            AddHistoryTable(tableIndex, history->first, history->second, period, line);
        }
    }

    void AddColumnIndexes(std::size_t tableIndex, int line) {
        for (auto& [ix, column] : columnIndexes_) {
            TableDef& t = db_.tables[tableIndex];
            ix.keys.push_back({ColumnId(t, column, line), false});
            AddIndex(t, std::move(ix), line);
        }
        columnIndexes_.clear();
    }

    // The table SQL Server makes for SYSTEM_VERSIONING = ON when the named history table does
    // not exist (or no name is given): the same columns, no constraints, no identity, and a
    // clustered index on the period's end and start columns.
    void AddHistoryTable(std::size_t tableIndex, int schemaId, std::string name,
                         const std::vector<std::string>& period, int line) {
        const TableDef& current = db_.tables[tableIndex];
        if (name.empty()) {
            name = "MSSQL_TemporalHistoryFor_" + std::to_string(current.id);
        }
        if (db_.ObjectIdOf(schemaId, name)) {
            return;  // an existing history table is used as it is
        }
        if (period.size() != 2) {
            throw ParseFailure{line, "SYSTEM_VERSIONING needs a PERIOD FOR SYSTEM_TIME"};
        }
        TableDef history;
        history.schemaId = schemaId;
        history.name = name;
        for (ColumnDef c : current.columns) {
            c.identity = false;
            c.computed = false;
            c.defaultId = 0;
            c.defaultText.clear();
            history.columns.push_back(std::move(c));
        }
        history.id = ids_.Next();
        IndexDef clustered;
        clustered.name = "ix_" + name;
        clustered.clustered = true;
        clustered.keys = {{ColumnId(history, period[1], line), false},
                          {ColumnId(history, period[0], line), false}};
        const std::size_t index = db_.tables.size();
        AddObject(schemaId, name, "U", 0, ObjectKind::Table, index, history.id);
        db_.tables.push_back(std::move(history));
        db_.tableById[db_.tables.back().id] = index;
        AddIndex(db_.tables.back(), std::move(clustered), line);
    }

    // Gives computed columns the type of their expressions over the table's columns.
    void TypeComputedColumns(TableDef& table) {
        for (const ComputedColumn& c : computed_) {
            auto typed = TypeExpression(tokens_, c.from, c.to, table.columns, Tables());
            if (auto* e = std::get_if<ShapeError>(&typed)) {
                throw ParseFailure{e->line, e->reason};
            }
            const QueryShape& shape = std::get<QueryShape>(typed);
            ColumnDef& column = table.columns[c.column];
            column.type = shape.columns.front().type;
            column.nullable = column.nullable && shape.columns.front().nullable;
            if (column.collation.empty()) {
                column.collation = shape.columns.front().collation;
            }
            WarnBeyond(shape,
                       "computed column '" + column.name + "' of table '" + table.name + "'");
        }
        computed_.clear();
    }

    void WarnBeyond(const QueryShape& shape, const std::string& owner) {
        for (const auto& [line, what] : shape.beyond) {
            Warn(line, "the type of " + what + " in " + owner +
                           " is beyond what catalog-server reads; it is reported as "
                           "nvarchar(4000)");
        }
    }

    // The object named by [db.][schema.]name parts, dbo when no schema is given.
    const ObjectDef* FindObject(const std::vector<std::string>& parts) const {
        if (parts.size() > 3 || parts.empty() ||
            (parts.size() == 3 && !parts[0].empty() && !EqualsNoCase(parts[0], db_.name))) {
            return nullptr;
        }
        const std::string schema = parts.size() >= 2 ? parts[parts.size() - 2] : "";
        const SchemaDef* s = db_.FindSchema(schema.empty() ? "dbo" : schema);
        const auto id = s ? db_.ObjectIdOf(s->id, parts.back()) : std::nullopt;
        return id ? db_.ObjectById(*id) : nullptr;
    }

    Lookups Tables() const {
        Lookups lookups;
        lookups.tables = [this](const std::vector<std::string>& parts) {
            const ObjectDef* o = FindObject(parts);
            const TableDef* t = o ? db_.TableById(o->id) : nullptr;
            return t ? &t->columns : nullptr;
        };
        lookups.functions = [this](const std::vector<std::string>& parts) {
            const ObjectDef* o = FindObject(parts);
            return o && o->xtype == "FN" ? db_.procedures[o->index].returns : std::nullopt;
        };
        return lookups;
    }

    void AlterTable() {
        p_ += 2;
        const int line = Line();
        const auto [schemaId, name] = ObjectName();
        const TableDef& found = FindTable(schemaId, name, line);
        const std::size_t tableIndex = db_.tableById.at(found.id);
        if (Accept("WITH")) {
            if (!Accept("CHECK")) {
                Expect("NOCHECK");
            }
        }
        if (!Accept("ADD")) {
            SkipWithWarning("ALTER TABLE " + name + " other than ADD");
            return;
        }
        std::vector<PendingConstraint> pending;
        do {
            if (Accept("CONSTRAINT")) {
                std::string cname = Name();
                pending.push_back(ParseConstraint(std::move(cname), nullptr));
            } else if (Peek().IsWord("PRIMARY") || Peek().IsWord("UNIQUE") ||
                       Peek().IsWord("FOREIGN") || Peek().IsWord("CHECK") ||
                       Peek().IsWord("DEFAULT")) {
                pending.push_back(ParseConstraint("", nullptr));
            } else {
                ParseColumn(db_.tables[tableIndex], pending);
            }
        } while (AcceptOp(","));
        TypeComputedColumns(db_.tables[tableIndex]);
        AddConstraints(tableIndex, pending, true);
        AddColumnIndexes(tableIndex, line);
    }

    void CreateIndex() {
        IndexDef ix;
        const int line = Line();
        if (Accept("UNIQUE")) {
            ix.unique = true;
        }
        ix.clustered = Clustering().value_or(false);
        ix.columnstore = Accept("COLUMNSTORE");
        Expect("INDEX");
        ix.name = Name();
        Expect("ON");
        TableDef* table = &IndexedObject("index '" + ix.name + "'");
        if (ix.columnstore && ix.clustered) {
            for (std::size_t c = 0; c < table->columns.size(); ++c) {
                ix.included.push_back(static_cast<int>(c) + 1);
            }
        } else {
            for (const auto& [colName, desc] : KeyColumnList(!ix.columnstore)) {
                const int colid = ColumnId(*table, colName, line);
                if (ix.columnstore) {
                    ix.included.push_back(colid);
                } else {
                    ix.keys.push_back({colid, desc});
                }
            }
        }
        if (Accept("INCLUDE")) {
            for (const auto& col : KeyColumnList(false)) {
                ix.included.push_back(ColumnId(*table, col.first, line));
            }
        }
        if (Accept("WHERE")) {
            while (!AtStatementEnd() && !Peek().IsWord("WITH") && !Peek().IsWord("ON")) {
                if (Peek().IsOp("(")) {
                    SkipParens();
                } else {
                    ++p_;
                }
            }
        }
        ix.hypothetical = StatisticsOnly();
        SkipConstraintOptions();
        AddIndex(*table, std::move(ix), line);
    }

    // Whether the options from here to the statement's end hold STATISTICS_ONLY: the tuning
    // advisor's hypothetical index, which only carries statistics.
    bool StatisticsOnly() const {
        int depth = 0;
        for (std::size_t k = p_; k < tokens_.size(); ++k) {
            const Token& t = tokens_[k];
            if (t.IsOp("(")) {
                ++depth;
            } else if (t.IsOp(")")) {
                --depth;
            } else if (depth == 0 && (t.IsOp(";") || IsStatementStart(t))) {
                return false;
            } else if (t.IsWord("STATISTICS_ONLY")) {
                return true;
            }
        }
        return false;
    }

    // The table (or indexed view) an index or statistics object is made on.
    TableDef& IndexedObject(const std::string& what) {
        const auto [schemaId, name] = ObjectName();
        if (const auto id = db_.ObjectIdOf(schemaId, name)) {
            if (const auto it = db_.tableById.find(*id); it != db_.tableById.end()) {
                return db_.tables[it->second];
            }
        }
        Fail("cannot find the object '" + name + "' for " + what);
    }

    // CREATE STATISTICS name ON table (columns) [WHERE ...] [WITH ...]: a row of sysindexes in
    // the indexes' id space that INDEXPROPERTY calls statistics.
    void CreateStatistics() {
        const int line = Line();
        IndexDef stats;
        stats.statistics = true;
        stats.name = Name();
        Expect("ON");
        TableDef& table = IndexedObject("statistics '" + stats.name + "'");
        for (const auto& column : KeyColumnList(false)) {
            stats.keys.push_back({ColumnId(table, column.first, line), false});
        }
        while (!AtStatementEnd()) {
            ++p_;  // WHERE filter, WITH FULLSCAN, NORECOMPUTE and the like
        }
        AddIndex(table, std::move(stats), line);
    }

    // ALTER INDEX name|ALL ON table DISABLE or REBUILD: the only forms the catalog views show.
    bool AlterIndexChangesCatalog() const {
        for (std::size_t k = 2; p_ + k < tokens_.size(); ++k) {
            const Token& t = Peek(k);
            if (t.IsOp(";") || (k > 3 && IsStatementStart(t))) {
                break;
            }
            if (t.IsWord("DISABLE") || t.IsWord("REBUILD")) {
                return true;
            }
        }
        return false;
    }

    void AlterIndex() {
        const int line = Line();
        p_ += 2;
        const bool all = Accept("ALL");
        const std::string name = all ? std::string() : Name();
        Expect("ON");
        TableDef& table = IndexedObject("index '" + name + "'");
        const bool disable = Accept("DISABLE");
        if (!disable) {
            Expect("REBUILD");
        }
        while (!AtStatementEnd()) {
            ++p_;  // PARTITION = ..., WITH (...)
        }
        IndexDef* named = nullptr;
        for (IndexDef& ix : table.indexes) {
            if (ix.indid != 0 && !ix.statistics && !all && EqualsNoCase(ix.name, name)) {
                named = &ix;
            }
        }
        if (!all && !named) {
            throw ParseFailure{line,
                               "cannot find index '" + name + "' on table '" + table.name + "'"};
        }
        for (IndexDef& ix : table.indexes) {
            if (ix.indid == 0 || ix.statistics || ix.hypothetical) {
                continue;
            }
            // A disabled clustered index takes every index of its table with it; a rebuild
            // brings back only the index it names.
            if (all || &ix == named || (disable && named != nullptr && named->clustered)) {
                ix.disabled = disable;
            }
        }
    }

    std::string BatchText() const { return std::string(batch_); }

    void CreateView(std::size_t createAt) {
        (void)createAt;
        const int line = Line();
        const auto [schemaId, name] = ObjectName();
        CheckNewObjectName(schemaId, name);
        std::vector<std::string> names;
        if (Peek().IsOp("(")) {
            for (auto& c : KeyColumnList(false)) {
                names.push_back(c.first);
            }
        }
        if (Accept("WITH")) {
            do {
                Name();
            } while (AcceptOp(","));
        }
        Expect("AS");
        TableDef view;
        view.view = true;
        view.schemaId = schemaId;
        view.name = name;
        view.text = BatchText();
        const std::size_t queryEnd =
            std::find_if(tokens_.begin() + static_cast<std::ptrdiff_t>(p_), tokens_.end(),
                         [](const Token& t) { return t.IsOp(";"); }) -
            tokens_.begin();
        std::size_t withCheck = queryEnd;
        if (queryEnd >= p_ + 3 && tokens_[queryEnd - 3].IsWord("WITH") &&
            tokens_[queryEnd - 2].IsWord("CHECK") && tokens_[queryEnd - 1].IsWord("OPTION")) {
            withCheck = queryEnd - 3;
            view.checkOption = true;
        }
        auto shape = ReadQueryShape(tokens_, p_, withCheck, Tables());
        if (auto* e = std::get_if<ShapeError>(&shape)) {
            throw ParseFailure{e->line, e->reason + " (in view '" + name + "')"};
        }
        view.columns = std::move(std::get<QueryShape>(shape).columns);
        WarnBeyond(std::get<QueryShape>(shape), "view '" + name + "'");
        if (!names.empty()) {
            if (names.size() != view.columns.size()) {
                throw ParseFailure{line, "the view '" + name +
                                             "' names a different number of columns than its "
                                             "SELECT returns"};
            }
            for (std::size_t i = 0; i < names.size(); ++i) {
                view.columns[i].name = names[i];
            }
        }
        p_ = tokens_.size();
        view.id = ids_.Next();
        const std::size_t index = db_.tables.size();
        AddObject(schemaId, name, "V", 0, ObjectKind::View, index, view.id);
        db_.tables.push_back(std::move(view));
        db_.tableById[db_.tables.back().id] = index;
    }

    // @name type [VARYING] [= default] [OUT | OUTPUT] [READONLY], separated by commas.
    std::vector<ColumnDef> ParameterList() {
        std::vector<ColumnDef> parameters;
        while (Peek().kind == TokenKind::Variable) {
            ColumnDef param;
            param.name = tokens_[p_++].text;
            Accept("AS");
            param.type = ParseDataType();
            Accept("VARYING");
            if (AcceptOp("=")) {
                DefaultExpression();
            }
            if (Accept("OUT") || Accept("OUTPUT")) {
                param.computed = true;  // marks an OUTPUT parameter
            }
            Accept("READONLY");
            parameters.push_back(std::move(param));
            if (!AcceptOp(",")) {
                break;
            }
        }
        return parameters;
    }

    void AddModule(ProcedureDef module) {
        module.id = ids_.Next();
        AddObject(module.schemaId, module.name, module.xtype, module.parentId,
                  ObjectKind::Procedure, db_.procedures.size(), module.id);
        db_.procedures.push_back(std::move(module));
        p_ = tokens_.size();  // the body runs nothing here
    }

    // PRIMARY XML INDEX x, XML INDEX x, SPATIAL INDEX x, FULLTEXT INDEX ON ..., as the words
    // after CREATE name it; nullopt for anything else.
    std::optional<std::string> SpecialIndex() const {
        std::string words;
        for (std::size_t k = 0; k < 4 && Peek(k).kind == TokenKind::Name; ++k) {
            words += (k ? " " : "") + UpperText(Peek(k).text);
            if (Peek(k).IsWord("INDEX")) {
                const bool special = k > 0 && !Peek(0).IsWord("UNIQUE") &&
                                     !Peek(0).IsWord("CLUSTERED") &&
                                     !Peek(0).IsWord("NONCLUSTERED");
                if (!special) {
                    return std::nullopt;
                }
                return words + (Peek(k + 1).IsName() && !Peek(k + 1).IsWord("ON")
                                    ? " " + Peek(k + 1).text
                                    : "");
            }
        }
        return std::nullopt;
    }

    // A sequence or a synonym: a sysobjects row, nothing more the catalog views show.
    void CreateObjectRowOnly(const char* xtype) {
        const auto [schemaId, name] = ObjectName();
        CheckNewObjectName(schemaId, name);
        AddObject(schemaId, name, xtype, 0, ObjectKind::Other, 0);
        while (!AtStatementEnd()) {
            ++p_;  // AS int START WITH 1 ..., FOR [db.][schema.]name
        }
    }

    // The module named next, with the batch as its text.
    ProcedureDef NewModule() {
        const auto [schemaId, name] = ObjectName();
        CheckNewObjectName(schemaId, name);
        ProcedureDef module;
        module.schemaId = schemaId;
        module.name = name;
        module.text = BatchText();
        return module;
    }

    void CreateProcedure() {
        ProcedureDef proc = NewModule();
        if (AcceptOp(";")) {
            ++p_;  // group number
        }
        const bool parens = AcceptOp("(");
        proc.parameters = ParameterList();
        if (parens) {
            ExpectOp(")");
        }
        AddModule(std::move(proc));
    }

    // Scalar (FN), inline table-valued (IF) and multi-statement table-valued (TF) functions.
    void CreateFunction() {
        ProcedureDef fn = NewModule();
        ExpectOp("(");
        fn.parameters = ParameterList();
        ExpectOp(")");
        Expect("RETURNS");
        if (Accept("TABLE")) {
            fn.xtype = "IF";
        } else if (Peek().kind == TokenKind::Variable) {
            ++p_;
            Expect("TABLE");
            fn.xtype = "TF";
        } else {
            fn.xtype = "FN";
            fn.returns = ParseDataType();
        }
        AddModule(std::move(fn));
    }

    // DML triggers belong to their table's schema; DDL triggers (ON DATABASE, ON ALL SERVER)
    // are no schema objects and appear in none of the views served here.
    void CreateTrigger() {
        const int line = Line();
        const auto [schemaId, name] = ObjectName();
        Expect("ON");
        if (Peek().IsWord("DATABASE") || Peek().IsWord("ALL")) {
            SkipRestOfBatch("DDL trigger " + name);
            return;
        }
        const auto [tableSchema, tableName] = ObjectName();
        const auto id = db_.ObjectIdOf(tableSchema, tableName);
        if (!id || !db_.TableById(*id)) {
            throw ParseFailure{
                line, "the object '" + tableName + "' of trigger '" + name + "' does not exist"};
        }
        (void)schemaId;
        CheckNewObjectName(tableSchema, name);
        ProcedureDef trigger;
        trigger.schemaId = tableSchema;
        trigger.name = name;
        trigger.text = BatchText();
        trigger.xtype = "TR";
        trigger.parentId = *id;
        AddModule(std::move(trigger));
    }

    std::string file_;
    std::string_view batch_;
    std::vector<Token> tokens_;
    std::size_t p_ = 0;
    ObjectIdSequence ids_;
    int guards_ = 0;       // IF NOT EXISTS blocks the reader is in
    SqlcmdScript sqlcmd_;  // its variables last from one file of the database to the next
    // Of the table being created: computed columns waiting for the whole column list, and
    // indexes declared on a column.
    struct ComputedColumn {
        std::size_t column, from, to;
    };
    std::vector<ComputedColumn> computed_;
    std::vector<std::pair<IndexDef, std::string>> columnIndexes_;  // upper-case name -> value
};

ScriptReader::ScriptReader(std::string databaseName)
    : impl_(std::make_unique<Impl>(std::move(databaseName))) {}
ScriptReader::~ScriptReader() = default;

bool ScriptReader::ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        impl_->error = LoadError{path, 0, "cannot open the file"};
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    // SSMS saves scripts as UTF-16 with a byte-order mark; others write UTF-8, marked or not.
    const bool little = text.starts_with("\xFF\xFE");
    if (little || text.starts_with("\xFE\xFF")) {
        const std::string_view units = std::string_view(text).substr(2);
        text = DecodeUtf16(units.size() / 2, [&](std::size_t i) {
            const auto a = static_cast<unsigned char>(units[2 * i]);
            const auto b = static_cast<unsigned char>(units[2 * i + 1]);
            return static_cast<char16_t>(little ? a | (b << 8) : (a << 8) | b);
        });
    } else if (text.starts_with("\xEF\xBB\xBF")) {
        text.erase(0, 3);
    }
    if (const LexResult lexed = Lex(text); lexed.tokens.empty() && !lexed.error) {
        impl_->warnings.push_back(ScriptWarning{path, 1, "the script is empty"});
    }
    return ReadText(path, text);
}

bool ScriptReader::ReadText(const std::string& file, std::string_view text) {
    return impl_->ReadText(file, text);
}

bool ScriptReader::AddGeneratedTables(int n) {
    return n <= 0 || impl_->ReadText("<generated tables>", GeneratedTablesScript(n));
}

const std::optional<LoadError>& ScriptReader::error() const {
    return impl_->error;
}
const std::vector<ScriptWarning>& ScriptReader::warnings() const {
    return impl_->warnings;
}

Database ScriptReader::Finish() {
    Database db = std::move(impl_->db_);
    db.Index();
    return db;
}

std::string GeneratedTablesScript(int n) {
    std::string out;
    out.reserve(static_cast<std::size_t>(n) * 400);
    char name[32];
    char parent[32];
    for (int i = 1; i <= n; ++i) {
        std::snprintf(name, sizeof name, "GenTable%05d", i);
        out += "CREATE TABLE dbo.";
        out += name;
        out +=
            " (\n    Id int NOT NULL PRIMARY KEY,\n    Code nvarchar(20) NOT NULL,\n"
            "    Title nvarchar(100) NULL,\n    Amount decimal(12, 2) NULL,\n"
            "    CreatedAt datetime NOT NULL";
        if (i > 1) {
            // Every table but the first refers to an earlier one, so relations form chains.
            std::snprintf(parent, sizeof parent, "GenTable%05d",
                          i - 1 - (i % 7 == 0 ? (i - 1) / 2 : 0));
            out += ",\n    ParentId int NULL REFERENCES dbo.";
            out += parent;
            out += " (Id)";
        }
        out += "\n)\n";
        if (i % 3 == 0) {
            out += "CREATE INDEX IX_";
            out += name;
            out += "_Code ON dbo.";
            out += name;
            out += " (Code, CreatedAt DESC)\n";
        }
        out += "GO\n";
    }
    return out;
}

}  // namespace catalog_server

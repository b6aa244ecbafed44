/*
 * Turns script text into the catalog's Database. ReadText expands sqlcmd variables, then cuts the
 * text into batches at GO lines; in project mode ScanLine carries open block comments and quotes
 * across lines so that a GO inside them stays text. ReadBatch lexes each batch into tokens_ and
 * walks them with the cursor p_ through Peek, Accept and Expect, while Statement hands each
 * statement to its reader or skips it with a warning. Any ParseFailure thrown below is caught once
 * per batch and becomes error, which stops the whole load. Dynamic SQL strings are read as nested
 * batches by saving and restoring the cursor state.
 */
#include "script_reader.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

#include "common/utf.h"
#include "script_reader_impl.h"
#include "text.h"

namespace catalog_server {

// SkipStatement and AtStatementEnd use this word list to find where a statement without a
// terminator of its own ends.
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

// ObjectName gives id 1 to names with no schema, which is dbo in this seed list.
ScriptReader::Impl::Impl(std::string databaseName) {
    db_.name = std::move(databaseName);
    db_.schemas = {{1, "dbo"}, {2, "guest"}, {3, "INFORMATION_SCHEMA"}, {4, "sys"}};
}

bool ScriptReader::Impl::ReadText(const std::string& file, std::string_view original) {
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
    int commentDepth = 0;  // a project's files: a GO line in a block comment is comment
    char quote = 0;
    // Testing pos <= size instead of pos < size still visits the empty line after a final newline,
    // so the last line is always examined.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        const bool last = end == std::string_view::npos;
        if (last) {
            end = text.size();
        }
        std::string_view content = text.substr(pos, end - pos);
        // The state from earlier lines decides this, before this line is scanned, so a GO that
        // opens inside a comment is never a separator.
        const bool inComment = projectMode && (commentDepth > 0 || quote != 0);
        if (projectMode && (inComment || !IsGoLine(content))) {
            ScanLine(content, commentDepth, quote);
        } else if (IsGoLine(content)) {
            // ReadBatch sets error itself; one failing batch ends the whole text, and the later
            // batches are not read.
            if (!ReadBatch(text.substr(batchStart, pos - batchStart), batchLine)) {
                return false;
            }
            // When the GO line is the last line and has no newline, batchStart reaches the text's
            // size and no trailing batch is read.
            batchStart = last ? end : end + 1;
            batchLine = line + 1;
        }
        if (last) {
            break;
        }
        pos = end + 1;
        ++line;
    }
    // The text after the last GO, or the whole text when it has no GO line.
    if (batchStart < text.size()) {
        return ReadBatch(text.substr(batchStart), batchLine);
    }
    return true;
}

// The quote test comes first, so comment marks inside strings or bracketed names are ignored. A
// bracketed name closes on ']', and a doubled ']]' stays inside it, as a doubled quote does.
void ScriptReader::Impl::ScanLine(std::string_view line, int& depth, char& quote) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        const char next = i + 1 < line.size() ? line[i + 1] : '\0';
        if (quote != 0) {
            if (c == quote) {
                if (next == quote) {
                    ++i;  // a doubled quote stays inside
                } else {
                    quote = 0;
                }
            }
        } else if (depth > 0) {
            if (c == '/' && next == '*') {
                ++depth;  // T-SQL block comments nest
                ++i;
            } else if (c == '*' && next == '/') {
                --depth;
                ++i;
            }
        } else if (c == '-' && next == '-') {
            // A line comment hides the rest of this line only; depth and quote are left as they
            // are.
            return;
        } else if (c == '/' && next == '*') {
            depth = 1;
            ++i;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '[') {
            quote = ']';
        }
    }
}

// Accepts leading blanks, GO in any case, then only blanks, carriage returns and digits (the
// repeat count) up to the end or a "--" comment. "  go 5\r" passes, while "GOTO x" fails on the
// 'T'.
bool ScriptReader::Impl::IsGoLine(std::string_view line) {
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

// batch_ is kept as a view so that SourceText can cut statement text out of it by token offsets;
// it must outlive the reading of the batch.
bool ScriptReader::Impl::ReadBatch(std::string_view batch, int firstLine) {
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
            // Empty statements (bare semicolons) are consumed here, so Statement never starts at
            // one.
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

const Token& ScriptReader::Impl::Peek(std::size_t ahead) const {
    static const Token kEnd{TokenKind::Operator, "", 0, 0, 0, false};
    return p_ + ahead < tokens_.size() ? tokens_[p_ + ahead] : kEnd;
}

// END and ELSE end a statement only while inside an IF NOT EXISTS block (guards_ > 0); elsewhere
// they are read as part of the statement.
bool ScriptReader::Impl::AtStatementEnd() const {
    return AtEnd() || Peek().IsOp(";") || IsStatementStart(Peek()) ||
           (guards_ > 0 && (Peek().IsWord("END") || Peek().IsWord("ELSE")));
}

int ScriptReader::Impl::Line() const {
    if (p_ < tokens_.size()) {
        return tokens_[p_].line;
    }
    return tokens_.empty() ? 1 : tokens_.back().line;
}

std::string ScriptReader::Impl::Near() const {
    return AtEnd() ? std::string("end of batch") : "'" + Peek().text + "'";
}

bool ScriptReader::Impl::Accept(std::string_view word) {
    if (Peek().IsWord(word)) {
        ++p_;
        return true;
    }
    return false;
}

bool ScriptReader::Impl::AcceptOp(std::string_view op) {
    if (Peek().IsOp(op)) {
        ++p_;
        return true;
    }
    return false;
}

void ScriptReader::Impl::Expect(std::string_view word) {
    if (!Accept(word)) {
        Fail("expected " + std::string(word) + " near " + Near());
    }
}

void ScriptReader::Impl::ExpectOp(std::string_view op) {
    if (!AcceptOp(op)) {
        Fail("expected '" + std::string(op) + "' near " + Near());
    }
}

std::string ScriptReader::Impl::Name() {
    if (!Peek().IsName()) {
        Fail("expected a name near " + Near());
    }
    // Fail throws, so this index is reached only when Peek found a name, which means p_ is in
    // range.
    return tokens_[p_++].text;
}

std::pair<int, std::string> ScriptReader::Impl::ObjectName() {
    std::vector<std::string> parts{Name()};
    while (Peek().IsOp(".")) {
        ++p_;
        // "db..name" leaves an empty schema part, which then resolves to dbo like a bare name.
        if (Peek().IsOp(".")) {
            parts.emplace_back();
            continue;
        }
        parts.push_back(Name());
    }
    // Four parts, such as a.b.c.d, are refused; the first of three parts is not checked here.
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

// Must start at '(' and consumes up to and including its matching ')'; reaching the batch's end
// first fails.
void ScriptReader::Impl::SkipParens() {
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

// BEGIN ... END is skipped by counting nested BEGIN and END words; BEGIN TRAN is excluded because
// it has no END. Any other statement runs to a semicolon or a statement-start word at parenthesis
// depth 0, and that token is left unconsumed.
void ScriptReader::Impl::SkipStatement() {
    const bool isIf = Peek().IsWord("IF") || Peek().IsWord("WHILE");
    const bool isBegin =
        Peek().IsWord("BEGIN") && !Peek(1).IsWord("TRAN") && !Peek(1).IsWord("TRANSACTION");
    // GRANT EXECUTE, DENY SELECT ...: the permission names are not new statements.
    const bool isPermission =
        Peek().IsWord("GRANT") || Peek().IsWord("DENY") || Peek().IsWord("REVOKE");
    // The statement's own first word is consumed first, so it cannot end the statement at once.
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
                isPermission && (t.IsWord("EXEC") || t.IsWord("EXECUTE") || t.IsWord("SELECT") ||
                                 t.IsWord("INSERT") || t.IsWord("UPDATE") || t.IsWord("DELETE") ||
                                 t.IsWord("ALTER") || t.IsWord("CREATE"));
            if (!permissionName) {
                break;
            }
        }
        ++p_;
    }
    // For "IF EXISTS (SELECT ...) DROP TABLE t", the SELECT sits inside parentheses, so the
    // condition ends at DROP, and that guarded statement (plus any ELSE) is skipped in turn.
    if (isIf && !AtEnd() && !Peek().IsOp(";")) {
        SkipStatement();  // the statement the condition guards
        if (Accept("ELSE")) {
            SkipStatement();
        }
    }
}

void ScriptReader::Impl::Warn(int line, const std::string& message) {
    warnings.push_back(ScriptWarning{file_, line, message});
}

void ScriptReader::Impl::SkipWithWarning(const std::string& what) {
    Warn(Line(), "skipped " + what + " (not part of the catalog)");
    SkipStatement();
}

// Moving p_ to the end stops ReadBatch's loop, and so the rest of this batch is never read.
void ScriptReader::Impl::SkipRestOfBatch(const std::string& what) {
    Warn(Line(), "skipped " + what + " (not part of the catalog)");
    p_ = tokens_.size();
}

// Statement either dispatches to a reader or skips the statement. ALTER INDEX goes to its reader
// only in the forms that change the catalog, and the warning for a skipped ALTER or DROP names two
// words, such as "statement DROP TABLE".
void ScriptReader::Impl::Statement() {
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

// The condition is taken as true: p_ += 3 passes IF NOT EXISTS, SkipParens passes the condition,
// and only the ELSE branch is skipped.
void ScriptReader::Impl::GuardedByNotExists() {
    Warn(Line(), "read what IF NOT EXISTS guards as if the condition held");
    p_ += 3;
    SkipParens();
    // While guards_ is raised, AtStatementEnd stops at END and ELSE, so a statement without a
    // terminator cannot run into the block's END.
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

// Only a lone string literal is recognised: EXEC ('a' + 'b') or a variable argument gives nullopt.
// k first points at the procedure name, or at its third token when it is schema-qualified, and an
// "@name =" before the string is passed over.
std::optional<std::size_t> ScriptReader::Impl::DynamicSql() const {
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

// The rest of the EXEC, its closing parenthesis and any further arguments, is consumed before the
// nested read, so the outer batch resumes after the whole statement.
void ScriptReader::Impl::RunDynamicSql(std::size_t stringAt) {
    const std::string text = tokens_[stringAt].text;
    const int line = tokens_[stringAt].line;
    p_ = stringAt + 1;
    while (!AtStatementEnd()) {
        ++p_;  // the closing parenthesis, further arguments of sp_executesql
    }
    std::vector<Token> outer = std::move(tokens_);
    const std::string_view outerBatch = batch_;
    const std::size_t resume = p_;
    // Guards are reset so the nested batch does not treat its own END or ELSE as the outer
    // block's; the inner tokens take their lines from the string's line.
    const int outerGuards = std::exchange(guards_, 0);
    const bool read = ReadBatch(text, line);
    tokens_ = std::move(outer);
    batch_ = outerBatch;
    p_ = resume;
    guards_ = outerGuards;
    // Everything is restored before rethrowing, so the failure is reported as part of the outer
    // batch with the inner line and reason.
    if (!read) {
        throw ParseFailure{error->line, error->reason};
    }
}

// start is kept because CREATE VIEW needs the text from CREATE onward. An unknown kind rewinds to
// it, so that SkipStatement consumes CREATE and the warning names the following word.
void ScriptReader::Impl::Create() {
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
        CreateSequence();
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

// One name space per schema: a table and a view, for example, cannot share a name.
void ScriptReader::Impl::CheckNewObjectName(int schemaId, const std::string& name) {
    if (db_.ObjectIdOf(schemaId, name)) {
        Fail("there is already an object named '" + name + "' in the database");
    }
}

// id 0 takes the next id from ids_; the object is then indexed by id and by its schema id plus its
// folded name. The returned reference lasts only until the next push_back into db_.objects, which
// may reallocate.
ObjectDef& ScriptReader::Impl::AddObject(int schemaId, const std::string& name, std::string xtype,
                                         int parent, ObjectKind kind, std::size_t index, int id) {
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

// Maps the token range [from, to) back to the batch's bytes, so the comments and spacing between
// tokens are kept; an empty range gives "".
std::string ScriptReader::Impl::SourceText(std::size_t from, std::size_t to) const {
    if (from >= to) {
        return {};
    }
    const std::size_t begin = tokens_[from].offset;
    const std::size_t end = tokens_[to - 1].offset + tokens_[to - 1].length;
    return std::string(batch_.substr(begin, end - begin));
}

void ScriptReader::Impl::WarnBeyond(const QueryShape& shape, const std::string& owner) {
    for (const auto& [line, what] : shape.beyond) {
        Warn(line, "the type of " + what + " in " + owner +
                       " is beyond what catalog-server reads; it is reported as "
                       "nvarchar(4000)");
    }
}

// A three-part name resolves only when its database part is empty or this database's name; an
// unknown schema, or four or more parts, gives nullptr.
const ObjectDef* ScriptReader::Impl::FindObject(const std::vector<std::string>& parts) const {
    if (parts.size() > 3 || parts.empty() ||
        (parts.size() == 3 && !parts[0].empty() && !EqualsNoCase(parts[0], db_.name))) {
        return nullptr;
    }
    const std::string schema = parts.size() >= 2 ? parts[parts.size() - 2] : "";
    const SchemaDef* s = db_.FindSchema(schema.empty() ? "dbo" : schema);
    const auto id = s ? db_.ObjectIdOf(s->id, parts.back()) : std::nullopt;
    return id ? db_.ObjectById(*id) : nullptr;
}

// Both lambdas capture this, so the Lookups must not outlive the Impl. A function resolves only
// for xtype FN, the scalar functions, through its module's returns.
Lookups ScriptReader::Impl::Tables() const {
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

ScriptReader::ScriptReader(std::string databaseName)
    : impl_(std::make_unique<Impl>(std::move(databaseName))) {}
ScriptReader::~ScriptReader() = default;

// After a UTF-16 mark, every two bytes are one unit in the mark's order, and an odd last byte is
// dropped: FF FE 41 00 is little-endian, so a = 0x41 and b = 0, giving U+0041.
std::optional<std::string> ReadScriptText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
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
    return text;
}

bool ScriptReader::ReadFile(const std::string& path) {
    std::optional<std::string> read = ReadScriptText(path);
    if (!read) {
        impl_->error = LoadError{path, 0, "cannot open the file"};
        return false;
    }
    const std::string& text = *read;
    // The whole text is lexed here only to warn about a script with no tokens; such a script is
    // still read and succeeds.
    if (const LexResult lexed = Lex(text); lexed.tokens.empty() && !lexed.error) {
        impl_->warnings.push_back(ScriptWarning{path, 1, "the script is empty"});
    }
    return ReadText(path, text);
}

bool ScriptReader::ReadText(const std::string& file, std::string_view text) {
    return impl_->ReadText(file, text);
}

// A count of zero or less adds nothing and reports success.
bool ScriptReader::AddGeneratedTables(int n) {
    return n <= 0 || impl_->ReadText("<generated tables>", GeneratedTablesScript(n));
}

const std::optional<LoadError>& ScriptReader::error() const {
    return impl_->error;
}
const std::vector<ScriptWarning>& ScriptReader::warnings() const {
    return impl_->warnings;
}

// db_ is moved out, so any later read on this reader works on an emptied database.
Database ScriptReader::Finish() {
    Database db = std::move(impl_->db_);
    db.Index();
    return db;
}

// Each table is its own batch, closed by a GO line; the names are padded to five digits
// (GenTable00042), and every third table gets an index on Code and CreatedAt.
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

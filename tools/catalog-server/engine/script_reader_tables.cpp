// CREATE TABLE and ALTER TABLE: columns, computed columns, table-level indexes, system
// versioning.

#include <algorithm>
#include <set>

#include "script_reader_impl.h"
#include "text.h"

namespace catalog_server {

// Turns the token stream of CREATE TABLE and ALTER TABLE ... ADD into TableDef entries in db_.
// ParseColumn reads each column and hands its column-level constraints to ParseConstraint, which
// returns a PendingConstraint holding names rather than column ids. Those names are resolved only
// after the table is registered, through AddConstraints, AddIndex, AddColumnIndexes and AddPeriod.
// Computed columns and column-level indexes wait in the members computed_ and columnIndexes_ until
// every column is known, and TypeComputedColumns and AddColumnIndexes empty those lists again.
// KeyColumnList, used by all of these, reads "(a [ASC|DESC], ...)" into (name, descending) pairs
// and accepts ASC or DESC only when allowOrder is set.
std::vector<std::pair<std::string, bool>> ScriptReader::Impl::KeyColumnList(bool allowOrder) {
    ExpectOp("(");
    std::vector<std::pair<std::string, bool>> cols;
    do {
        std::string name = Name();
        bool desc = false;
        // Foreign key and PERIOD lists pass allowOrder false, so an ASC or DESC there is left for
        // the caller's next expectation and desc stays false.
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

// Only peeks and does not consume, so callers call it before Clustering swallows the same HASH or
// NONCLUSTERED HASH words.
bool ScriptReader::Impl::HashIndexNext() const {
    return Peek().IsWord("HASH") || (Peek().IsWord("NONCLUSTERED") && Peek(1).IsWord("HASH"));
}

// The three results are different: true for CLUSTERED, false for NONCLUSTERED or HASH, and nullopt
// when no keyword is present. Index paths turn nullopt into false, while constraints keep it.
std::optional<bool> ScriptReader::Impl::Clustering() {
    if (Accept("CLUSTERED")) {
        return true;
    }
    // Memory-optimized tables: a hash index is a nonclustered one, NONCLUSTERED or not.
    if (Accept("NONCLUSTERED")) {
        // The HASH after NONCLUSTERED is optional and is consumed here so the key list can follow.
        Accept("HASH");
        return false;
    }
    if (Accept("HASH")) {
        return false;
    }
    return std::nullopt;
}

// Consumes, in any order and any number, the trailing index options that leave the catalog
// unchanged, and returns at the first token none of the branches knows.
void ScriptReader::Impl::SkipConstraintOptions() {
    while (true) {
        // WITH (PAD_INDEX = ON, ...): step over WITH and skip the whole balanced group.
        if (Peek().IsWord("WITH") && Peek(1).IsOp("(")) {
            ++p_;
            SkipParens();
        } else if (Peek().IsWord("WITH") &&
                   (Peek(1).IsWord("FILLFACTOR") || Peek(1).IsWord("STATISTICS_ONLY"))) {
            // The old form WITH FILLFACTOR = n takes WITH, the keyword, an optional '=' and an
            // optional '-', then exactly one value token. For example, WITH FILLFACTOR = 80
            // consumes four tokens.
            p_ += 2;
            AcceptOp("=");
            AcceptOp("-");
            ++p_;
        } else if (Peek().IsWord("ON") && !Peek(1).IsWord("DELETE") && !Peek(1).IsWord("UPDATE")) {
            ++p_;
            // PRIMARY is a keyword and not a name, so the default filegroup is allowed for here.
            if (Peek().IsName() || Peek().IsWord("PRIMARY")) {
                ++p_;
            }
            if (Peek().IsOp("(")) {
                SkipParens();
            }
        } else if (Peek().IsWord("NOT") && Peek(1).IsWord("FOR")) {
            // NOT FOR REPLICATION: three tokens are stepped over without checking the third.
            p_ += 3;
        } else {
            return;
        }
    }
}

// Parses one constraint from its kind keyword. The caller has already read any CONSTRAINT name. A
// non-null columnName marks a column-level constraint and supplies its only column when the syntax
// names none. Nothing is checked against the table here.
ScriptReader::Impl::PendingConstraint ScriptReader::Impl::ParseConstraint(
    std::string name, const std::string* columnName) {
    PendingConstraint c;
    c.name = std::move(name);
    // The starting line is recorded now because the constraint is resolved only after the whole
    // statement has been read.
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
        // This must come before Clustering, which would consume the HASH it looks for.
        c.hash = HashIndexNext();
        c.clustered = Clustering();
        // A column-level key has exactly one ascending column, the column being defined.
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
            // FOREIGN KEY may be followed directly by REFERENCES in a column definition, so the
            // column list is optional here.
            if (Peek().IsOp("(")) {
                c.columns = KeyColumnList(false);
            }
        }
        // A column-level constraint with no list gets its own column. A table-level REFERENCES
        // with no FOREIGN KEY list keeps an empty list and fails just below.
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
        // When the referenced columns are omitted, refColumns stays empty. Any DESC flags read
        // from this list are dropped.
        if (Peek().IsOp("(")) {
            for (auto& col : KeyColumnList(false)) {
                c.refColumns.push_back(col.first);
            }
        }
        // ON DELETE and ON UPDATE may come in either order; a repeated clause overwrites the
        // earlier one. The action codes are: 0 NO ACTION, 1 CASCADE, 2 SET NULL, 3 SET DEFAULT.
        while (Peek().IsWord("ON") && (Peek(1).IsWord("DELETE") || Peek(1).IsWord("UPDATE"))) {
            // The reference chooses which field to fill before the two tokens it inspects are
            // consumed.
            int& action = Peek(1).IsWord("DELETE") ? c.deleteAction : c.updateAction;
            p_ += 2;
            if (Accept("NO")) {
                Expect("ACTION");
                action = 0;
            } else if (Accept("SET")) {
                action = 2;
                if (!Accept("NULL")) {
                    Expect("DEFAULT");
                    action = 3;
                }
            } else {
                Expect("CASCADE");
                action = 1;
            }
        }
        SkipConstraintOptions();
    } else if (Accept("CHECK")) {
        c.kind = ConstraintKind::Check;
        if (Accept("NOT")) {
            Expect("FOR");
            Expect("REPLICATION");
        }
        // The check expression is not parsed, only bounded by its parentheses.
        if (!Peek().IsOp("(")) {
            Fail("expected '(' after CHECK near " + Near());
        }
        // After SkipParens, p_ points past the closing parenthesis. Every name token between from
        // and p_ lands in words; for CHECK (Price > Cost) that is Price and Cost.
        const std::size_t from = p_;
        SkipParens();
        for (std::size_t k = from; k < p_; ++k) {
            if (tokens_[k].IsName()) {
                c.words.push_back(tokens_[k].text);
            }
        }
    } else if (Accept("DEFAULT")) {
        // DefaultExpression reads the expression text. The table-level form, ADD DEFAULT x FOR
        // col, names its column after FOR.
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

// Reads one column definition and appends it to table.columns. Column-level constraints are
// appended to pending, column indexes to columnIndexes_, and a computed expression's token range
// to computed_. For ALTER TABLE, table already holds the existing columns, so the name check
// covers them too.
void ScriptReader::Impl::ParseColumn(TableDef& table, std::vector<PendingConstraint>& pending) {
    ColumnDef col;
    col.name = Name();
    for (const auto& existing : table.columns) {
        // Names are compared without regard to case, so Id and ID clash.
        if (EqualsNoCase(existing.name, col.name)) {
            Fail("column name '" + col.name + "' is specified more than once");
        }
    }
    // The expression is not typed here because it may refer to columns defined later in the same
    // statement.
    if (Accept("AS")) {
        // Computed column: typed from its expression once every column of the table is known.
        col.computed = true;
        const std::size_t from = p_;
        int depth = 0;
        // Scans without parsing until an unbalanced ')' ends the element list, or until a depth-0
        // comma, statement end or column-option keyword is reached. For c AS (a + b) PERSISTED NOT
        // NULL, the range is (a + b) and the option loop below takes PERSISTED.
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
        // table.columns.size() is the position this column takes when it is pushed at the end of
        // this method, and TypeComputedColumns writes its type back there.
        computed_.push_back({table.columns.size(), from, p_});
    } else {
        col.type = ParseDataType();
        // A user type id maps to db_.types[id - 257], so id 257 is the first entry. The column
        // inherits that type's nullability as its default, which a NULL or NOT NULL below still
        // overrides.
        if (col.type.userTypeId != 0) {
            col.nullable = db_.types[col.type.userTypeId - 257].nullable;
        }
    }
    // timestamp columns default to NOT NULL. This is set before the option loop, so an explicit
    // NULL in the definition wins.
    if (col.type.name == "timestamp") {
        col.nullable = false;
    }
    // Holds a CONSTRAINT name until the constraint keyword that follows it uses it.
    std::string constraintName;
    // The column's options end at the comma or parenthesis that ends the element, or at statement
    // end.
    while (!AtStatementEnd() && !Peek().IsOp(",") && !Peek().IsOp(")")) {
        if (Accept("NULL")) {
            col.nullable = true;
        } else if (Accept("NOT")) {
            // NOT FOR REPLICATION, as on IDENTITY, leaves nullability alone.
            if (Accept("FOR")) {
                Expect("REPLICATION");
            } else {
                Expect("NULL");
                col.nullable = false;
            }
        } else if (Accept("IDENTITY")) {
            col.identity = true;
            col.nullable = false;
            // The optional (seed, increment) is skipped; only the identity flag is kept.
            if (Peek().IsOp("(")) {
                SkipParens();
            }
        } else if (Accept("COLLATE")) {
            col.collation = Name();
        } else if (Accept("MASKED")) {
            Expect("WITH");
            SkipParens();  // dynamic data masking changes what a reader sees, not the catalog
        } else if (Accept("GENERATED")) {
            // GENERATED ALWAYS AS ROW|TRANSACTION_ID|SEQUENCE_NUMBER START|END [HIDDEN], as
            // sys.columns.generated_always_type numbers them.
            Expect("ALWAYS");
            Expect("AS");
            // The kind starts as ROW and changes only when TRANSACTION_ID or SEQUENCE_NUMBER is
            // read.
            int kind = 1;
            if (Accept("TRANSACTION_ID")) {
                kind = 5;
            } else if (Accept("SEQUENCE_NUMBER")) {
                kind = 7;
            } else {
                Expect("ROW");
            }
            const bool end = !Accept("START");
            if (end) {
                Expect("END");
            }
            // Gives ROW START 1, ROW END 2, TRANSACTION_ID START 5, END 6, SEQUENCE_NUMBER START
            // 7, END 8.
            col.generatedAlways = kind == 1 ? 1 + (end ? 1 : 0) : kind + (end ? 1 : 0);
            // HIDDEN may also appear as its own option later; either way it sets hidden and never
            // clears it.
            col.hidden = Accept("HIDDEN") || col.hidden;
            // A row's period is always set; a ledger row's end only once it is deleted.
            if (kind == 1 || !end) {
                col.nullable = false;
            }
        } else if (Accept("INDEX")) {
            // An index declared on the column (memory-optimized tables use these).
            IndexDef ix;
            ix.name = Name();
            ix.hash = HashIndexNext();
            // Unlike constraints, an index with no clustering keyword is simply nonclustered.
            ix.clustered = Clustering().value_or(false);
            // The column is named, not numbered, and is resolved to its id by AddColumnIndexes
            // once the table is stored.
            columnIndexes_.emplace_back(std::move(ix), col.name);
            SkipConstraintOptions();
        } else if (Accept("HIDDEN")) {
            col.hidden = true;
        } else if (Accept("ROWGUIDCOL") || Accept("SPARSE") || Accept("FILESTREAM") ||
                   Accept("PERSISTED")) {
        } else if (Accept("CONSTRAINT")) {
            // The name is only remembered; the next constraint keyword in this column consumes it.
            constraintName = Name();
        } else if (Peek().IsWord("PRIMARY") || Peek().IsWord("UNIQUE") ||
                   Peek().IsWord("FOREIGN") || Peek().IsWord("REFERENCES") ||
                   Peek().IsWord("CHECK") || Peek().IsWord("DEFAULT")) {
            PendingConstraint c = ParseConstraint(constraintName, &col.name);
            // Clearing keeps one CONSTRAINT name from labelling a second, unnamed constraint on
            // the same column.
            constraintName.clear();
            // A primary key forces its column NOT NULL, and a DEFAULT's text is copied onto the
            // column as well as kept as a constraint.
            if (c.kind == ConstraintKind::PrimaryKey) {
                col.nullable = false;
            }
            if (c.kind == ConstraintKind::Default) {
                col.defaultText = c.defaultText;
            }
            pending.push_back(std::move(c));
        } else {
            Fail("incorrect syntax near " + Near() + " in the definition of column '" + col.name +
                 "'");
        }
    }
    // The column is appended only after its options, so ColumnId cannot see it while its own
    // constraints are parsed.
    table.columns.push_back(std::move(col));
}

// Returns the 1-based position of the column, matched without regard to case; the third column
// gives 3. An unknown name throws ParseFailure at the given line.
int ScriptReader::Impl::ColumnId(const TableDef& table, const std::string& name, int line) const {
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (EqualsNoCase(table.columns[i].name, name)) {
            return static_cast<int>(i) + 1;
        }
    }
    throw ParseFailure{line, "column '" + name + "' does not exist in table '" + table.name + "'"};
}

const TableDef& ScriptReader::Impl::FindTable(int schemaId, const std::string& name,
                                              int line) const {
    const auto id = db_.ObjectIdOf(schemaId, name);
    if (id) {
        // A name that belongs to a view is treated exactly like a missing one and gets the same
        // "does not exist" error.
        if (const TableDef* t = db_.TableById(*id); t && !t->view) {
            return *t;
        }
    }
    throw ParseFailure{line,
                       "the table '" + db_.SchemaName(schemaId) + "." + name + "' does not exist"};
}

// Registers the table and only then resolves constraints, indexes, the period and versioning,
// because all of them look columns up in the stored table.
void ScriptReader::Impl::CreateTable() {
    const int line = Line();
    const auto [schemaId, name] = ObjectName();
    // The name is checked before anything is parsed, so a clash is reported ahead of any error
    // inside the column list.
    CheckNewObjectName(schemaId, name);
    TableDef table;
    table.schemaId = schemaId;
    table.name = name;
    // Slot 0 of indexes holds the heap entry until a clustered index takes its place.
    table.indexes.push_back(IndexDef{});  // the heap, until a clustered index replaces it
    ExpectOp("(");
    std::vector<PendingConstraint> pending;
    std::vector<std::pair<IndexDef, std::vector<std::pair<std::string, bool>>>> inlineIndexes;
    // Both buffers are shared members; clearing them drops anything a statement that failed part
    // way may have left behind.
    computed_.clear();
    columnIndexes_.clear();
    std::vector<std::string> period;  // PERIOD FOR SYSTEM_TIME (start, end)
    do {
        // Lets a trailing comma before ')' end the list instead of being read as a column.
        if (Peek().IsOp(")")) {
            break;  // a comma before the closing parenthesis, which SQL Server lets pass
        }
        // PERIOD FOR SYSTEM_TIME (start, end): only the names are kept here, and AddPeriod checks
        // them after the columns exist.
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
            // An unnamed table-level constraint passes an empty name.
            pending.push_back(ParseConstraint("", nullptr));
        } else if (Accept("INDEX")) {
            // A table-level INDEX keeps its key columns as names in inlineIndexes until the table
            // is stored.
            IndexDef ix;
            ix.name = Name();
            if (Accept("UNIQUE")) {
                ix.unique = true;
            }
            ix.hash = HashIndexNext();
            ix.clustered = Clustering().value_or(false);
            std::vector<std::pair<std::string, bool>> keys;
            // COLUMNSTORE comes after the clustering word, so INDEX ix CLUSTERED COLUMNSTORE needs
            // no key list.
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
    // A list made only of constraints, indexes or a PERIOD still fails here.
    if (table.columns.empty()) {
        throw ParseFailure{line, "the table '" + name + "' has no columns"};
    }
    // Typed while the table is still local, after ')', so every expression sees the complete
    // column list.
    TypeComputedColumns(table);
    // ON filegroup, TEXTIMAGE_ON: storage details without catalog effect; WITH (...) may
    // make the table memory-optimized, system-versioned or a ledger.
    TableOptions options;
    // Reads WITH (...) into options and steps over every other trailing token or parenthesized
    // group without effect.
    while (!AtStatementEnd()) {
        if (Peek().IsWord("WITH") && Peek(1).IsOp("(")) {
            ++p_;
            ReadTableOptions(options);
        } else if (Peek().IsOp("(")) {
            SkipParens();
        } else {
            ++p_;
        }
    }
    table.memoryOptimized = options.memoryOptimized;
    // SCHEMA_ONLY durability counts only for a memory-optimized table.
    table.schemaOnly = options.memoryOptimized && options.schemaOnly;
    table.id = ids_.Next();
    // Taken before the push_back below, so it is the index the new table occupies.
    const std::size_t tableIndex = db_.tables.size();
    // The object is registered under the new table's id and its future position in db_.tables.
    AddObject(schemaId, name, "U", 0, ObjectKind::Table, tableIndex, table.id);
    db_.tables.push_back(std::move(table));
    // Maps the id to the vector position so that later lookups by id, as in AlterTable, find this
    // entry.
    db_.tableById[db_.tables.back().id] = tableIndex;
    // The false argument separates this CREATE TABLE call from AlterTable's, which passes true.
    AddConstraints(tableIndex, pending, false);
    for (auto& [ix, cols] : inlineIndexes) {
        // The table is looked up by index on each pass rather than held across the loop.
        TableDef& t = db_.tables[tableIndex];
        for (const auto& [colName, desc] : cols) {
            const int colid = ColumnId(t, colName, line);
            // For a columnstore index, the listed columns are included columns, not ordered keys.
            if (ix.columnstore) {
                ix.included.push_back(colid);  // columnstore columns are no keys
            } else {
                ix.keys.push_back({colid, desc});
            }
        }
        // A clustered columnstore index covers every column, numbered 1 to n.
        if (ix.columnstore && ix.clustered) {
            for (std::size_t c = 0; c < t.columns.size(); ++c) {
                ix.included.push_back(static_cast<int>(c) + 1);
            }
        }
        AddIndex(t, std::move(ix), line);
    }
    // The order is constraints, table-level indexes, column-level indexes, period, then
    // versioning; VersionTable runs last, after the period is in place.
    AddColumnIndexes(tableIndex, line);
    if (!period.empty()) {
        AddPeriod(tableIndex, period, line);
    }
    VersionTable(tableIndex, options, line);
}

// Turns each pending column-level index into a one-key ascending index and adds it. ColumnId
// throws for a column that does not exist.
void ScriptReader::Impl::AddColumnIndexes(std::size_t tableIndex, int line) {
    for (auto& [ix, column] : columnIndexes_) {
        TableDef& t = db_.tables[tableIndex];
        ix.keys.push_back({ColumnId(t, column, line), false});
        AddIndex(t, std::move(ix), line);
    }
    // The buffer is emptied so the next statement starts clean.
    columnIndexes_.clear();
}

// Types each recorded computed column with TypeExpression over its token range, against the
// table's full column list and the known tables. The first ShapeError aborts the statement at that
// error's line.
void ScriptReader::Impl::TypeComputedColumns(TableDef& table) {
    for (const ComputedColumn& c : computed_) {
        auto typed = TypeExpression(tokens_, c.from, c.to, table.columns, Tables());
        if (auto* e = std::get_if<ShapeError>(&typed)) {
            throw ParseFailure{e->line, e->reason};
        }
        const QueryShape& shape = std::get<QueryShape>(typed);
        ColumnDef& column = table.columns[c.column];
        // Only the first output column of the shape is used as the column's type.
        column.type = shape.columns.front().type;
        // The column is nullable only if both its declaration and its expression allow NULL, so an
        // explicit NOT NULL on a computed column survives.
        column.nullable = column.nullable && shape.columns.front().nullable;
        // An explicit COLLATE wins; otherwise the expression's collation is used.
        if (column.collation.empty()) {
            column.collation = shape.columns.front().collation;
        }
        WarnBeyond(shape, "computed column '" + column.name + "' of table '" + table.name + "'");
    }
    // Cleared so that the next CREATE or ALTER does not type these ranges again.
    computed_.clear();
}

// Handles ALTER TABLE name [WITH CHECK|NOCHECK] followed by either SET (...) or ADD item, item,
// ...; any other form is skipped with a warning.
void ScriptReader::Impl::AlterTable() {
    // Steps over ALTER TABLE, which the caller has already matched.
    p_ += 2;
    const int line = Line();
    const auto [schemaId, name] = ObjectName();
    const TableDef& found = FindTable(schemaId, name, line);
    // tableById gives the vector position of the found table, because new columns are written
    // straight into db_.tables.
    const std::size_t tableIndex = db_.tableById.at(found.id);
    // WITH CHECK or NOCHECK is consumed and has no effect on the catalog.
    if (Accept("WITH")) {
        if (!Accept("CHECK")) {
            Expect("NOCHECK");
        }
    }
    if (Peek().IsWord("SET") && Peek(1).IsOp("(")) {
        ++p_;
        AlterTableSet(tableIndex, line);
        return;
    }
    if (!Accept("ADD")) {
        SkipWithWarning("ALTER TABLE " + name + " other than ADD");
        return;
    }
    std::vector<PendingConstraint> pending;
    std::vector<std::string> period;
    // Unlike CREATE TABLE, ADD also accepts a table-level DEFAULT ... FOR column, but not INDEX.
    do {
        if (Accept("PERIOD")) {
            Expect("FOR");
            Expect("SYSTEM_TIME");
            for (auto& c : KeyColumnList(false)) {
                period.push_back(c.first);
            }
        } else if (Accept("CONSTRAINT")) {
            std::string cname = Name();
            pending.push_back(ParseConstraint(std::move(cname), nullptr));
        } else if (Peek().IsWord("PRIMARY") || Peek().IsWord("UNIQUE") ||
                   Peek().IsWord("FOREIGN") || Peek().IsWord("CHECK") || Peek().IsWord("DEFAULT")) {
            pending.push_back(ParseConstraint("", nullptr));
        } else {
            // Columns are appended to the stored table itself, so a duplicate of an existing
            // column fails in ParseColumn.
            ParseColumn(db_.tables[tableIndex], pending);
        }
    } while (AcceptOp(","));
    // Computed columns added here are typed against the old and new columns together.
    TypeComputedColumns(db_.tables[tableIndex]);
    // The true argument marks these constraints as added by ALTER TABLE.
    AddConstraints(tableIndex, pending, true);
    AddColumnIndexes(tableIndex, line);
    if (!period.empty()) {
        AddPeriod(tableIndex, period, line);
    }
}

}  // namespace catalog_server

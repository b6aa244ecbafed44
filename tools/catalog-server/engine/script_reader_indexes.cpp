// CREATE INDEX, CREATE STATISTICS and ALTER INDEX: the rows of sysindexes and sysindexkeys.

#include <algorithm>

#include "script_reader_impl.h"
#include "text.h"

namespace catalog_server {

IndexDef* ScriptReader::Impl::FindIndex(TableDef& table, int indid) {
    for (auto& ix : table.indexes) {
        if (ix.indid == indid) {
            return &ix;
        }
    }
    return nullptr;
}

// Hypothetical (STATISTICS_ONLY) indexes are not counted, so a table can hold a hypothetical
// clustered index next to a real one.
bool ScriptReader::Impl::HasClustered(const TableDef& table) const {
    return std::any_of(table.indexes.begin(), table.indexes.end(),
                       [](const IndexDef& ix) { return ix.clustered && !ix.hypothetical; });
}

// Rejects a second index whose name matches case-insensitively, then gives the new entry its
// indid. A real clustered index always gets 1. Any other index gets one more than the highest
// indid present, but never less than 2. For example, indexes with indids 0, 1 and 3 give 4, and a
// table with only its heap row (indid 0) gives 2.
IndexDef& ScriptReader::Impl::AddIndex(TableDef& table, IndexDef index, int line) {
    for (const auto& ix : table.indexes) {
        // Entries with an empty name are skipped, so unnamed rows never cause a name clash.
        if (!ix.name.empty() && EqualsNoCase(ix.name, index.name)) {
            throw ParseFailure{line, "the index '" + index.name + "' already exists on table '" +
                                         table.name + "'"};
        }
    }
    if (index.clustered && !index.hypothetical) {
        if (HasClustered(table)) {
            throw ParseFailure{
                line, "cannot create more than one clustered index on table '" + table.name + "'"};
        }
        // A clustered index takes the place of the heap, so the indid 0 row is removed before the
        // clustered entry is stored at indid 1.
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
    // The sort keeps sysindexes rows in indid order. A clustered index added after nonclustered
    // ones therefore moves ahead of them.
    std::sort(table.indexes.begin(), table.indexes.end(),
              [](const IndexDef& a, const IndexDef& b) { return a.indid < b.indid; });
    return *std::find_if(table.indexes.begin(), table.indexes.end(),
                         [&](const IndexDef& ix) { return ix.name == index.name; });
}

// Reads the rest of CREATE [UNIQUE] [CLUSTERED|NONCLUSTERED] [COLUMNSTORE] INDEX name ON object.
// The filter and WITH options add nothing to the stored row except STATISTICS_ONLY, which makes
// the index hypothetical.
void ScriptReader::Impl::CreateIndex() {
    IndexDef ix;
    const int line = Line();
    if (Accept("UNIQUE")) {
        ix.unique = true;
    }
    // With neither CLUSTERED nor NONCLUSTERED given, the index is nonclustered.
    ix.clustered = Clustering().value_or(false);
    ix.columnstore = Accept("COLUMNSTORE");
    Expect("INDEX");
    ix.name = Name();
    Expect("ON");
    TableDef* table = &IndexedObject("index '" + ix.name + "'");
    if (ix.columnstore && ix.clustered) {
        // A clustered columnstore index covers the whole table: a table of three columns gets the
        // included columns {1, 2, 3} and no keys.
        for (std::size_t c = 0; c < table->columns.size(); ++c) {
            ix.included.push_back(static_cast<int>(c) + 1);
        }
    } else {
        // Rowstore columns become keys that carry their descending flag. A nonclustered
        // columnstore list goes into the included columns instead.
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
        // The filter is skipped up to the statement end or a top-level WITH or ON. A parenthesized
        // group is skipped whole, so a WITH or ON inside it does not end the filter.
        while (!AtStatementEnd() && !Peek().IsWord("WITH") && !Peek().IsWord("ON")) {
            if (Peek().IsOp("(")) {
                SkipParens();
            } else {
                ++p_;
            }
        }
    }
    // StatisticsOnly only looks ahead without moving p_, so it must run before
    // SkipConstraintOptions consumes the WITH clause.
    ix.hypothetical = StatisticsOnly();
    SkipConstraintOptions();
    AddIndex(*table, std::move(ix), line);
}

// Scans forward from p_ for STATISTICS_ONLY at any nesting depth and stops at a top-level ';' or
// the start of the next statement. For example, WITH (STATISTICS_ONLY = -1) finds the word at
// depth 1 and returns true.
bool ScriptReader::Impl::StatisticsOnly() const {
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

// Resolves a schema-qualified name through the object ids to an entry of db_.tables, views
// included. The reference points into that vector, so it is invalidated if the vector grows.
TableDef& ScriptReader::Impl::IndexedObject(const std::string& what) {
    const auto [schemaId, name] = ObjectName();
    if (const auto id = db_.ObjectIdOf(schemaId, name)) {
        if (const auto it = db_.tableById.find(*id); it != db_.tableById.end()) {
            return db_.tables[it->second];
        }
    }
    Fail("cannot find the object '" + name + "' for " + what);
}

// Statistics are stored as IndexDef rows with the statistics flag set and ascending keys. Since
// they are never clustered, AddIndex numbers them from 2 like nonclustered indexes.
void ScriptReader::Impl::CreateStatistics() {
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

// Starts at offset 2 to step over ALTER INDEX. Offsets 2 and 3 hold the index name (or ALL) and
// ON, so a name that reads like a statement keyword does not stop the scan. For example, ALTER
// INDEX ix ON t REORGANIZE returns false.
bool ScriptReader::Impl::AlterIndexChangesCatalog() const {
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

// Only DISABLE and REBUILD are understood; any other action fails at Expect.
void ScriptReader::Impl::AlterIndex() {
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
    // Looks for a real index (neither the heap row nor statistics) whose name matches
    // case-insensitively. If several match, the last one is kept.
    IndexDef* named = nullptr;
    for (IndexDef& ix : table.indexes) {
        if (ix.indid != 0 && !ix.statistics && !all && EqualsNoCase(ix.name, name)) {
            named = &ix;
        }
    }
    if (!all && !named) {
        throw ParseFailure{line, "cannot find index '" + name + "' on table '" + table.name + "'"};
    }
    for (IndexDef& ix : table.indexes) {
        // The heap row, statistics and hypothetical indexes never change state, even under ALL.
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

// Reads up to four name tokens looking for INDEX. If INDEX is not the first word and the first
// word is not UNIQUE, CLUSTERED or NONCLUSTERED, it returns the upper-cased words plus the index
// name as written. For example, PRIMARY XML INDEX ix ON t gives "PRIMARY XML INDEX ix", while
// UNIQUE INDEX ix and INDEX ix give nothing.
std::optional<std::string> ScriptReader::Impl::SpecialIndex() const {
    std::string words;
    for (std::size_t k = 0; k < 4 && Peek(k).kind == TokenKind::Name; ++k) {
        words += (k ? " " : "") + UpperText(Peek(k).text);
        if (Peek(k).IsWord("INDEX")) {
            const bool special = k > 0 && !Peek(0).IsWord("UNIQUE") &&
                                 !Peek(0).IsWord("CLUSTERED") && !Peek(0).IsWord("NONCLUSTERED");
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

}  // namespace catalog_server

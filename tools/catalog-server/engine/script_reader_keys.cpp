// Constraints as SQL Server makes them: names it generates, the indexes of keys, the
// unique index a foreign key binds to.

#include <algorithm>
#include <cstdio>
#include <set>

#include "script_reader_impl.h"
#include "text.h"

namespace catalog_server {
namespace {

// Subtracted from the object id to form the last eight hex digits of a generated PRIMARY KEY or
// UNIQUE name.
constexpr int kIdStep = 16000057;

// Formats a value as eight zero-padded uppercase hex digits; for example, 255 becomes "000000FF".
std::string Hex8(std::uint32_t v) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}

// A 32-bit FNV-1a hash: for each byte it XORs, then multiplies. Casting to unsigned char keeps
// bytes of 0x80 and above from sign-extending. An empty string returns the starting value.
std::uint32_t Fnv(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (const char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

}  // namespace

// For PRIMARY KEY and UNIQUE, the name is the prefix, the table name cut to 8 characters, "__",
// the hash of the key column names and the hex of id minus kIdStep. For FOREIGN KEY, CHECK and
// DEFAULT, the name is the prefix, the table name cut to 9, "__", an optional column part and
// "__", then the hex of the id.
std::string ScriptReader::Impl::GeneratedName(const PendingConstraint& c, const TableDef& table,
                                              int id) const {
    switch (c.kind) {
        case ConstraintKind::PrimaryKey:
        case ConstraintKind::Unique: {
            std::string keys;
            for (const auto& col : c.columns) {
                // The 0x1F separator makes ("ab","c") and ("a","bc") hash differently.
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
            // Only a column-level CHECK names a column. It uses columnsOfCheck, which
            // AddConstraints fills in before calling here. A table-level CHECK gets no column
            // part.
            if (c.kind == ConstraintKind::Check) {
                if (c.columnLevel) {
                    column = c.columnsOfCheck;
                }
            } else if (!c.columns.empty()) {
                column = c.columns.front().first;
            }
            if (!column.empty()) {
                // The column part shares 14 code points with the table part. A six-character table
                // name such as Orders leaves 8 for the column.
                name += CutToCharacters(column, 14 - CodePointCount(tablePart)) + "__";
            }
            return name + Hex8(static_cast<std::uint32_t>(id));
        }
    }
    return {};
}

// Turns the parsed constraints of one table into constraint rows and object rows, and gives each
// PRIMARY KEY or UNIQUE its backing unique index. Project mode defers foreign keys whose target
// table has not been read yet.
void ScriptReader::Impl::AddConstraints(std::size_t tableIndex,
                                        std::vector<PendingConstraint>& pending,
                                        bool existingTable) {
    // A PRIMARY KEY is clustered unless told otherwise or another clustered index exists.
    bool clusteredTaken = HasClustered(db_.tables[tableIndex]);
    // An explicit CLUSTERED anywhere in the list claims the clustered slot up front. A PRIMARY KEY
    // listed before it then defaults to nonclustered.
    for (const auto& c : pending) {
        if (c.clustered.value_or(false)) {
            clusteredTaken = true;
        }
    }
    (void)existingTable;
    for (auto& c : pending) {
        TableDef& table = db_.tables[tableIndex];
        // In project mode, a foreign key to a table that does not yet exist is saved with its file
        // and table id. The exception is a key to its own table. AddDeferredForeignKeys replays
        // the saved keys later.
        if (projectMode && c.kind == ConstraintKind::ForeignKey &&
            !TableExists(c.refSchema, c.refTable) &&
            !(c.refSchema == table.schemaId && EqualsNoCase(c.refTable, table.name))) {
            deferredKeys_.push_back({file_, table.id, c});  // its table is in a later file
            continue;
        }
        ConstraintDef def;
        def.kind = c.kind;
        def.tableId = table.id;
        def.columnLevel = c.columnLevel;
        for (const auto& col : c.columns) {
            def.columns.push_back(ColumnId(table, col.first, c.line));
        }
        if (c.kind == ConstraintKind::Check) {
            // A CHECK's columns are every table column whose name equals one of its words,
            // case-insensitively. The set sorts and removes duplicates, so on columns (a, b) the
            // words {b, a, B} give {1, 2}. This replaces any columns listed earlier.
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
                // Written back to the pending record because GeneratedName reads it below.
                c.columnsOfCheck = table.columns[def.columns.front() - 1].name;
            }
        }
        if (c.kind == ConstraintKind::ForeignKey) {
            const bool self = c.refSchema == table.schemaId && EqualsNoCase(c.refTable, table.name);
            const TableDef& ref = self ? table : FindTable(c.refSchema, c.refTable, c.line);
            def.refTableId = ref.id;
            const IndexDef* target = nullptr;
            // Without a column list the key references the primary key of the target, in that
            // key's column order.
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
                // An explicit column list must equal the key set of some unique index, in any
                // order. For example, referenced columns (3, 1) match a unique index on (1, 3).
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
            // Column counts are compared after the target index is found, so a missing candidate
            // key is reported first.
            if (def.refColumns.size() != def.columns.size()) {
                throw ParseFailure{
                    c.line, "the foreign key has " + std::to_string(def.columns.size()) +
                                " columns but references " + std::to_string(def.refColumns.size())};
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
        // A second primary key is rejected before an id is taken, so this failure uses up no
        // object id.
        if (c.kind == ConstraintKind::PrimaryKey) {
            for (const auto& ix : table.indexes) {
                if (ix.primaryKey) {
                    throw ParseFailure{c.line,
                                       "the table '" + table.name + "' already has a primary key"};
                }
            }
        }
        const int id = ids_.Next();
        def.id = id;
        // A generated name is built from the id just taken, so its hex suffix always matches the
        // object id.
        def.name = c.name.empty() ? GeneratedName(c, table, id) : c.name;
        def.systemNamed = c.name.empty();
        def.deleteAction = c.deleteAction;
        def.updateAction = c.updateAction;
        CheckNewObjectName(table.schemaId, def.name);
        // The row index is the constraint's position in db_.constraints before the push_back at
        // the end of the loop.
        AddObject(table.schemaId, def.name, xtype, table.id, ObjectKind::Constraint,
                  db_.constraints.size(), id);
        // A DEFAULT binds to its first column. Default text already stored on the column is kept.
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
            ix.hash = c.hash;
            // An explicit CLUSTERED or NONCLUSTERED wins. Otherwise only a PRIMARY KEY is
            // clustered, and only while the slot is free. A table that already has a clustered
            // index therefore gets a nonclustered primary key.
            ix.clustered =
                c.clustered.value_or(c.kind == ConstraintKind::PrimaryKey && !clusteredTaken);
            if (ix.clustered) {
                clusteredTaken = true;
            }
            for (std::size_t k = 0; k < def.columns.size(); ++k) {
                // Every primary key column is made NOT NULL. The second member of each pair is its
                // descending flag.
                ix.keys.push_back({def.columns[k], c.columns[k].second});
                if (ix.primaryKey) {
                    table.columns[def.columns[k] - 1].nullable = false;
                }
            }
            // The index carries the constraint's name, so AddIndex also rejects it when an index
            // of that name already exists.
            AddIndex(table, std::move(ix), c.line);
        }
        db_.constraints.push_back(std::move(def));
    }
}

// Only tables count here; a view of that name gives false.
bool ScriptReader::Impl::TableExists(int schemaId, const std::string& name) const {
    const auto id = db_.ObjectIdOf(schemaId, name);
    const TableDef* table = id ? db_.TableById(*id) : nullptr;
    return table && !table->view;
}

// Clears projectMode so no key is deferred again, then replays each key under the file it came
// from. The first failure is stored in error and returns false, leaving deferredKeys_ as it was.
bool ScriptReader::Impl::AddDeferredForeignKeys() {
    projectMode = false;
    for (const DeferredKey& key : deferredKeys_) {
        file_ = key.file;
        std::vector<PendingConstraint> one{key.constraint};
        try {
            AddConstraints(db_.tableById.at(key.tableId), one, true);
        } catch (const ParseFailure& f) {
            error = LoadError{file_, f.line, f.reason};
            return false;
        }
    }
    deferredKeys_.clear();
    return true;
}

}  // namespace catalog_server

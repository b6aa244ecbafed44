// The catalog views client tools read beside the compatibility views: sys.objects, sys.tables,
// sys.views, sys.procedures, sys.columns, sys.indexes, sys.index_columns, sys.foreign_keys,
// sys.foreign_key_columns, sys.key_constraints, sys.sequences, sys.sql_modules and sys.periods,
// with the columns SQL Server documents, filled from the same model as sysobjects and the rest.

#include <algorithm>

#include "store_rows.h"

namespace catalog_server {
namespace {

// Only 2 and 1 have names of their own; 0 and any other value, negative or too large, read as
// NON_TEMPORAL_TABLE.
const char* TemporalDescription(int type) {
    return type == 2   ? "SYSTEM_VERSIONED_TEMPORAL_TABLE"
           : type == 1 ? "HISTORY_TABLE"
                       : "NON_TEMPORAL_TABLE";
}

const char* LedgerDescription(int type) {
    static const char* const kNames[] = {"NON_LEDGER_TABLE", "HISTORY_TABLE",
                                         "UPDATABLE_LEDGER_TABLE", "APPEND_ONLY_LEDGER_TABLE"};
    // The clamp keeps every input inside the array: a negative type reads NON_LEDGER_TABLE and,
    // for example, 7 reads APPEND_ONLY_LEDGER_TABLE.
    return kNames[std::clamp(type, 0, 3)];
}

const char* GeneratedDescription(int type) {
    // Codes 3 and 4 have no case here, so like 0 they fall through to NOT_APPLICABLE.
    switch (type) {
        case 1:
            return "AS_ROW_START";
        case 2:
            return "AS_ROW_END";
        case 5:
            return "AS_TRANSACTION_ID_START";
        case 6:
            return "AS_TRANSACTION_ID_END";
        case 7:
            return "AS_SEQUENCE_NUMBER_START";
        case 8:
            return "AS_SEQUENCE_NUMBER_END";
        default:
            return "NOT_APPLICABLE";
    }
}

const char* ActionDescription(int action) {
    static const char* const kNames[] = {"NO_ACTION", "CASCADE", "SET_NULL", "SET_DEFAULT"};
    // Clamped like LedgerDescription, so an action outside 0..3 takes the name of the nearest end.
    return kNames[std::clamp(action, 0, 3)];
}

// Walks the model once and turns each object into rows of the sys catalog views. Each row is
// handed straight to the sink. It keeps pointers into db_.objects and a view of created, so the
// database and the text behind created must outlive the filler.
class ViewFiller {
public:
    ViewFiller(const Database& db, std::string_view created, RowSink& sink)
        : db_(db), created_(created), sink_(sink) {
        for (const ObjectDef& o : db_.objects) {
            objects_.push_back(&o);
        }
        // Sorting the pointers rather than the model hands rows to the sink in ascending object
        // id, whatever order the model keeps. Objects with equal ids come out in no fixed order.
        std::sort(objects_.begin(), objects_.end(),
                  [](const ObjectDef* a, const ObjectDef* b) { return a->id < b->id; });
    }

    // Tables and views get their own row, then column and index rows, and a module row for views
    // only. Every procedure gets a module row, but only xtype "P" gets a sys.procedures row. Other
    // kinds emit nothing unless their xtype is "SO". Each o->index is used unchecked as a position
    // in the vector matching its kind.
    void Run() {
        for (const ObjectDef* o : objects_) {
            if (o->kind == ObjectKind::Table || o->kind == ObjectKind::View) {
                const TableDef& t = db_.tables[o->index];
                t.view ? View(*o, t) : Table(*o, t);
                Columns(t);
                Indexes(t);
                if (t.view) {
                    Module(o->id, t.text);
                }
            } else if (o->kind == ObjectKind::Procedure) {
                const ProcedureDef& p = db_.procedures[o->index];
                if (p.xtype == "P") {
                    sink_.Insert("sys.procedures", ObjectRow(*o, {I(0), I(0), I(0), I(0)}));
                }
                Module(o->id, p.text);
            } else if (o->kind == ObjectKind::Constraint) {
                Constraint(*o, db_.constraints[o->index]);
            } else if (o->xtype == "SO") {
                Sequence(*o, db_.sequences[o->index]);
            }
        }
    }

private:
    // Builds the twelve cells every object-based view starts with, then appends the view's own
    // cells. Cells are positional, so each caller's list must follow its store table's column
    // order. Both date cells take created_.
    Row ObjectRow(const ObjectDef& o, Row more) const {
        std::string type = o.xtype;
        // Type codes are padded to two characters: "U" becomes "U ", and an empty code becomes a
        // single space.
        if (type.size() < 2) {
            type += ' ';
        }
        // The padded code goes in as Owned because it is a local string; a view of it would dangle
        // once this function returns.
        Row row = {S(o.name),
                   I(o.id),
                   kNull,
                   I(o.schemaId),
                   I(o.parentId),
                   Owned(std::move(type)),
                   S(TypeDescription(o.xtype)),
                   S(created_),
                   S(created_),
                   I(0),
                   I(0),
                   I(0)};
        // Move iterators move any owned strings out of more instead of copying them.
        row.insert(row.end(), std::make_move_iterator(more.begin()),
                   std::make_move_iterator(more.end()));
        return row;
    }

    // A zero id means no related object and is reported as NULL.
    static Cell OptId(int id) { return id != 0 ? I(id) : kNull; }

    void Table(const ObjectDef& o, const TableDef& t) {
        // Any max-length column (negative length) or any text, ntext, image or xml column sets the
        // flag. A table without columns gives 0.
        const bool lob = std::any_of(t.columns.begin(), t.columns.end(), [](const ColumnDef& c) {
            return c.type.length < 0 || c.type.name == "text" || c.type.name == "ntext" ||
                   c.type.name == "image" || c.type.name == "xml";
        });
        // The retention cells that depend on temporalType hold -1 and INFINITE only for a
        // system-versioned table (2) and are NULL otherwise. The third appended cell is the column
        // count.
        sink_.Insert("sys.tables",
                     ObjectRow(o, {I(lob ? 1 : 0),
                                   kNull,
                                   I(static_cast<std::int64_t>(t.columns.size())),
                                   I(0),
                                   I(1),
                                   I(0),
                                   I(0),
                                   I(0),
                                   I(0),
                                   I(0),
                                   I(0),
                                   I(0),
                                   I(0),
                                   I(0),
                                   S("TABLE"),
                                   I(0),
                                   I(t.memoryOptimized ? 1 : 0),
                                   I(t.schemaOnly ? 1 : 0),
                                   S(t.schemaOnly ? "SCHEMA_ONLY" : "SCHEMA_AND_DATA"),
                                   I(t.temporalType),
                                   S(TemporalDescription(t.temporalType)),
                                   OptId(t.historyTableId),
                                   I(0),
                                   I(0),
                                   t.temporalType == 2 ? I(-1) : kNull,
                                   t.temporalType == 2 ? I(-1) : kNull,
                                   t.temporalType == 2 ? S("INFINITE") : kNull,
                                   I(0),
                                   I(0),
                                   I(-1),
                                   I(-1),
                                   S("INFINITE"),
                                   I(t.ledgerType),
                                   S(LedgerDescription(t.ledgerType)),
                                   OptId(t.ledgerViewId),
                                   I(0)}));
        // A zero periodStart means no period. Otherwise one SYSTEM_TIME row holds the table id and
        // the start and end column ids.
        if (t.periodStart != 0) {
            sink_.Insert("sys.periods", {S("SYSTEM_TIME"), I(1), S("SYSTEM_TIME_PERIOD"), I(t.id),
                                         I(t.periodStart), I(t.periodEnd)});
        }
    }

    void View(const ObjectDef& o, const TableDef& t) {
        sink_.Insert("sys.views",
                     ObjectRow(o, {I(0), I(0), I(0), I(0), I(t.checkOption ? 1 : 0), I(0), I(0),
                                   I(0), I(t.ledgerView ? 1 : 0),
                                   S(t.ledgerView ? "LEDGER_VIEW" : "NON_LEDGER_VIEW"), I(0)}));
    }

    void Columns(const TableDef& t) {
        for (std::size_t i = 0; i < t.columns.size(); ++i) {
            const ColumnDef& c = t.columns[i];
            // Column ids written here are positions in t.columns, 1-based, not any colid stored on
            // the column.
            const TypeFacts f = Facts(c.type);
            // An explicit user type id wins. Otherwise a sysname column reports 256, and anything
            // else repeats its system type id.
            const int userType = c.type.userTypeId != 0 ? c.type.userTypeId
                                 : c.type.sysname       ? 256
                                                        : f.systemTypeId;
            const bool padded =
                f.character || c.type.name == "binary" || c.type.name == "varbinary";
            // A ledger view ends in its transaction id, sequence number, operation and its text.
            const std::size_t fromEnd = t.columns.size() - i;
            const int ledgerColumn =
                t.ledgerView && fromEnd <= 4 ? 5 - static_cast<int>(fromEnd) : 0;
            // Entry 0 is never read, because both cells that use the table test ledgerColumn != 0
            // first.
            static const char* const kLedgerColumns[] = {nullptr, "TRANSACTION_ID",
                                                         "SEQUENCE_NUMBER", "OPERATION_TYPE",
                                                         "OPERATION_TYPE_DESC"};
            // Character columns report precision and scale as 0 and carry a collation, falling
            // back to kCollation when none is set. Other types get a NULL collation.
            sink_.Insert("sys.columns",
                         {I(t.id),
                          S(c.name),
                          I(static_cast<std::int64_t>(i) + 1),
                          I(f.systemTypeId),
                          I(userType),
                          I(f.bytes),
                          I(f.character ? 0 : f.xprec),
                          I(f.character ? 0 : f.xscale),
                          f.character ? S(CollationOf(c)) : kNull,
                          I(c.nullable ? 1 : 0),
                          I(padded ? 1 : 0),
                          I(0),
                          I(c.identity ? 1 : 0),
                          I(c.computed ? 1 : 0),
                          I(0),
                          I(0),
                          I(0),
                          I(0),
                          I(0),
                          I(0),
                          I(0),
                          I(c.defaultId),
                          I(0),
                          I(0),
                          I(0),
                          I(c.generatedAlways),
                          S(GeneratedDescription(c.generatedAlways)),
                          kNull,
                          kNull,
                          kNull,
                          kNull,
                          kNull,
                          I(c.hidden ? 1 : 0),
                          I(0),
                          kNull,
                          kNull,
                          I(0),
                          ledgerColumn != 0 ? I(ledgerColumn) : kNull,
                          ledgerColumn != 0 ? S(kLedgerColumns[ledgerColumn]) : kNull,
                          I(0)});
        }
    }

    void Indexes(const TableDef& t) {
        for (const IndexDef& ix : t.indexes) {
            if (ix.statistics) {
                continue;  // statistics are in sys.stats, not here
            }
            // The heap (indid 0) is 0, and otherwise clustered decides between 1 and 2.
            // Columnstore is checked before hash, so it wins when both are set. This code never
            // produces 3 or 4.
            int type = ix.indid == 0 ? 0 : ix.clustered ? 1 : 2;
            if (ix.columnstore) {
                type = ix.clustered ? 5 : 6;
            } else if (ix.hash) {
                type = 7;
            }
            static const char* const kTypes[] = {"HEAP",
                                                 "CLUSTERED",
                                                 "NONCLUSTERED",
                                                 "XML",
                                                 "SPATIAL",
                                                 "CLUSTERED COLUMNSTORE",
                                                 "NONCLUSTERED COLUMNSTORE",
                                                 "NONCLUSTERED HASH"};
            // Memory-optimized tables report 0 for both lock flags and for the cell that precedes
            // them. Every other table reports 1.
            const bool locks = !t.memoryOptimized;
            sink_.Insert("sys.indexes", {I(t.id),
                                         ix.indid == 0 ? kNull : S(ix.name),
                                         I(ix.indid),
                                         I(type),
                                         S(kTypes[type]),
                                         I(ix.unique ? 1 : 0),
                                         I(t.memoryOptimized ? 0 : 1),
                                         I(0),
                                         I(ix.primaryKey ? 1 : 0),
                                         I(ix.uniqueConstraint ? 1 : 0),
                                         I(0),
                                         I(0),
                                         I(ix.disabled ? 1 : 0),
                                         I(ix.hypothetical ? 1 : 0),
                                         I(0),
                                         I(locks ? 1 : 0),
                                         I(locks ? 1 : 0),
                                         I(0),
                                         kNull,
                                         kNull,
                                         I(0),
                                         I(0),
                                         I(0)});
            // One counter runs over keys and then included columns, so included columns number on
            // after the keys: two keys and one include give positions 1, 2, 3. Keys also get their
            // 1-based key ordinal, and included columns get 0. The included flag is 1 except for a
            // columnstore index.
            int position = 0;
            for (std::size_t k = 0; k < ix.keys.size(); ++k) {
                sink_.Insert("sys.index_columns",
                             {I(t.id), I(ix.indid), I(++position), I(ix.keys[k].colid),
                              I(static_cast<std::int64_t>(k) + 1), I(0),
                              I(ix.keys[k].descending ? 1 : 0), I(0), I(0)});
            }
            for (const int colid : ix.included) {
                sink_.Insert("sys.index_columns",
                             {I(t.id), I(ix.indid), I(++position), I(colid), I(0), I(0), I(0),
                              I(ix.columnstore ? 0 : 1), I(0)});
            }
        }
    }

    void Constraint(const ObjectDef& o, const ConstraintDef& c) {
        if (c.kind == ConstraintKind::ForeignKey) {
            sink_.Insert(
                "sys.foreign_keys",
                ObjectRow(o, {I(c.refTableId), I(c.refIndid), I(0), I(0), I(0), I(c.deleteAction),
                              S(ActionDescription(c.deleteAction)), I(c.updateAction),
                              S(ActionDescription(c.updateAction)), I(c.systemNamed ? 1 : 0)}));
            // Columns are paired by position and stop at the shorter list, so extra entries on
            // either side are dropped.
            for (std::size_t k = 0; k < c.columns.size() && k < c.refColumns.size(); ++k) {
                sink_.Insert("sys.foreign_key_columns",
                             {I(c.id), I(static_cast<std::int64_t>(k) + 1), I(c.tableId),
                              I(c.columns[k]), I(c.refTableId), I(c.refColumns[k])});
            }
        } else if (c.kind == ConstraintKind::PrimaryKey || c.kind == ConstraintKind::Unique) {
            // The backing index is found by name on the constraint's table. If several share the
            // name, the last one wins. With no table or no match the index id is 0. Constraint
            // kinds other than foreign, primary and unique keys emit no row here.
            int index = 0;
            if (const TableDef* t = db_.TableById(c.tableId)) {
                for (const IndexDef& ix : t->indexes) {
                    if (ix.name == c.name) {
                        index = ix.indid;
                    }
                }
            }
            sink_.Insert("sys.key_constraints",
                         ObjectRow(o, {I(index), I(c.systemNamed ? 1 : 0), kNull}));
        }
    }

    void Sequence(const ObjectDef& o, const SequenceDef& s) {
        const TypeFacts f = Facts(s.type);
        // Bounds and increment go in as text. The type's system id fills two cells, an absent
        // cache size is NULL, and the start value is written a second time near the end.
        sink_.Insert(
            "sys.sequences",
            ObjectRow(
                o, {S(s.start), S(s.increment), S(s.minimum), S(s.maximum), I(s.cycling ? 1 : 0),
                    I(s.cached ? 1 : 0), s.cacheSize ? I(*s.cacheSize) : kNull, I(f.systemTypeId),
                    I(f.systemTypeId), I(f.xprec), I(f.xscale), S(s.start), I(0), kNull}));
    }

    // The module text goes in as a view into the model, with no reformatting.
    void Module(int id, const std::string& text) {
        sink_.Insert("sys.sql_modules",
                     {I(id), S(text), I(1), I(1), I(0), I(0), I(0), I(0), kNull, I(0), I(0), I(0)});
    }

    const Database& db_;
    std::string_view created_;
    RowSink& sink_;
    std::vector<const ObjectDef*> objects_;
};

}  // namespace

// Each row is a temporary that lives only for its Insert call, so a sink must copy any value it
// keeps. Views into the model and into created stay valid only as long as those do.
void FillCatalogViews(const Database& db, std::string_view created, RowSink& sink) {
    ViewFiller(db, created, sink).Run();
}

}  // namespace catalog_server

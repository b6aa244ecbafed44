/*
 * Acts as a small SQL Server catalog behind FakeServer. Serve installs Answer as the server's
 * answerOf, so each executed text is sorted by a distinctive fragment it contains and answered
 * from the vectors and id-to-name maps. The detail helpers Literal and Number pull the conditions
 * out of the text. Answer checks the fragments in a fixed order, the first match wins, and it
 * returns nullopt for anything unknown. The installed function captures `this`, so the catalog
 * must outlive every question the server gets.
 */
#pragma once

// A small SQL Server catalog behind the in-memory database fake: it answers the catalog questions
// by what they ask (the names and numbers in their conditions), not by their exact texts, so the
// browser's tests say which tables, schemas and keys were asked about.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/fake_database.h"

namespace quillon::testing {

struct CatalogTable {
    std::string catalog;
    std::string schema;
    std::string name;
    std::string type;  // "TABLE", "VIEW", "SYSTEM TABLE" ...
    // The object id that indexes refer to as tableId, that references use as fkeyid and rkeyid,
    // and that object_id questions return.
    std::int32_t id = 0;
};

struct CatalogColumn {
    std::string schema;
    std::string table;
    std::string name;
    std::string type;
    std::int32_t length = 0;  // CHARACTER_MAXIMUM_LENGTH
};

struct CatalogConstraint {
    std::string schema;
    std::string table;
    std::string name;
    std::string type;  // "PRIMARY KEY", "CHECK" ...
    // The constraint's columns in order; each becomes one row in the key-column and
    // constraint-column answers.
    std::vector<std::string> columns;
};

struct CatalogIndexKey {
    std::string column;
    // Reported as 1 or 0, both in the index-key list and by INDEXKEY_PROPERTY.
    bool descending = false;
};

struct CatalogIndex {
    std::string schema;
    std::string table;
    std::string name;
    // Together with indid, this identifies the index for the key-column and INDEXKEY_PROPERTY
    // questions and for indexNames.
    std::int32_t tableId = 0;
    std::int32_t indid = 0;
    std::vector<CatalogIndexKey> keys;
};

// A row of sysreferences: column ids of both sides, pair by pair.
struct CatalogReference {
    // The constraint's object id, named through objectNames in the relations answer.
    std::int32_t constid = 0;
    // The referencing table's id; rows are picked by it when a question asks by fkeyid.
    std::int32_t fkeyid = 0;
    std::int32_t rkeyid = 0;
    // The index of the referenced table that the key uses, named through indexNames under (rkeyid,
    // rkeyindid).
    std::int32_t rkeyindid = 0;
    // keycnt is the size of fkeys; only the first 16 ids are reported, and rkeys is read slot by
    // slot beside it.
    std::vector<std::int32_t> fkeys;
    std::vector<std::int32_t> rkeys;
};

struct CatalogProcedure {
    std::string name;
    std::string definition;
    std::string schema = "dbo";
};

class FakeCatalog {
public:
    // Copied into the server's tables rowset by Serve; only the "TABLE" and "VIEW" entries appear
    // in the sys.all_objects list.
    std::vector<CatalogTable> tables;
    std::vector<CatalogColumn> columns;
    std::vector<CatalogConstraint> constraints;
    std::vector<CatalogIndex> indexes;
    std::vector<CatalogReference> references;
    std::vector<CatalogProcedure> procedures;
    std::map<std::int32_t, std::string> objectNames;                           // object_name(id)
    std::map<std::pair<std::int32_t, std::int32_t>, std::string> indexNames;   // (id, indid)
    std::map<std::pair<std::int32_t, std::int32_t>, std::string> columnNames;  // (id, colid)

    // Makes the server answer from this catalog (read at each question, so it may still change).
    void Serve(FakeServer& server) {
        // Answer reads the vectors at each question, so changes made after Serve are seen here.
        server.answerOf = [this](const std::string& sql) { return Answer(sql); };
        // The tables rowset is a snapshot taken now, with REMARKS null; tables added later are
        // missing from it unless Serve is called again.
        FakeAnswer rowset{{"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE", "REMARKS"},
                          {}};
        for (const CatalogTable& t : tables) {
            rowset.rows.push_back({t.catalog, t.schema, t.name, t.type, FieldValue()});
        }
        server.tables = rowset;
    }

    std::optional<FakeAnswer> Answer(const std::string& sql) const;

private:
    // The relations of a table with their names, those it holds first.
    FakeAnswer RelationsWithNames(std::int32_t tableId) const;
};

namespace detail {

// The text of the quoted literal, N'...' or '...', that follows `marker` ("TABLE_NAME="),
// quotes undoubled.
inline std::optional<std::string> Literal(const std::string& sql, const std::string& marker) {
    // The N'...' form is tried first. `open` is the distance from the marker's start to the
    // opening quote: for "TABLE_NAME=" (11 characters) it is 12 with N and 11 without, and the
    // text starts one past that.
    std::size_t at = sql.find(marker + "N'");
    std::size_t open = marker.size() + 1;
    if (at == std::string::npos) {
        at = sql.find(marker + "'");
        open = marker.size();
    }
    // The marker must appear exactly, with no spaces, as in TABLE_NAME=N'x'; "TABLE_NAME = 'x'"
    // gives nullopt.
    if (at == std::string::npos) {
        return std::nullopt;
    }
    std::string text;
    // Doubled quotes collapse, so TABLE_NAME=N'O''Brien' gives O'Brien; a literal with no closing
    // quote gives nullopt.
    for (std::size_t i = at + open + 1; i < sql.size(); ++i) {
        if (sql[i] == '\'') {
            if (i + 1 < sql.size() && sql[i + 1] == '\'') {
                text += '\'';
                ++i;
                continue;
            }
            return text;
        }
        text += sql[i];
    }
    return std::nullopt;
}

// The number that follows `marker` ("idx.id=").
inline std::int32_t Number(const std::string& sql, const std::string& marker) {
    const std::size_t at = sql.find(marker);
    // The first occurrence counts, and 0 comes back when the marker is missing. std::stoi skips
    // leading spaces and stops at the first non-digit, so "idx.id=42 AND" gives 42, and text that
    // is not a number makes it throw.
    return at == std::string::npos ? 0 : std::stoi(sql.substr(at + marker.size()));
}

// A schema condition that is there must match; a missing one matches every schema.
inline bool SchemaMatches(const std::optional<std::string>& asked, const std::string& schema) {
    return !asked || *asked == schema;
}

// A one-row, one-column answer whose column is named "result".
inline FakeAnswer One(FieldValue value) {
    return FakeAnswer{{"result"}, {{std::move(value)}}};
}

}  // namespace detail

inline std::optional<FakeAnswer> FakeCatalog::Answer(const std::string& sql) const {
    using detail::Literal;
    using detail::Number;
    using detail::SchemaMatches;
    // The fragments are checked in this order; a text that contains two of them gets the first
    // one's answer.
    if (sql.find("FROM sys.all_objects o") != std::string::npos) {
        // The object list at once: tables and views only, as the server's type filter leaves.
        FakeAnswer answer{{"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE", "TABLE_ID"},
                          {}};
        for (const CatalogTable& t : tables) {
            if (t.type == "TABLE" || t.type == "VIEW") {
                answer.rows.push_back({t.catalog, t.schema, t.name, t.type, std::int64_t{t.id}});
            }
        }
        return answer;
    }
    if (sql.find("FROM INFORMATION_SCHEMA.KEY_COLUMN_USAGE") != std::string::npos) {
        // The key columns of the table's key constraints.
        const auto table = Literal(sql, "TABLE_NAME=");
        const auto schema = Literal(sql, "TABLE_SCHEMA=");
        FakeAnswer answer{
            {"TABLE_SCHEMA", "TABLE_NAME", "COLUMN_NAME", "CONSTRAINT_SCHEMA", "CONSTRAINT_NAME"},
            {}};
        for (const CatalogConstraint& c : constraints) {
            // Comparing with a nullopt table never matches, so a question without TABLE_NAME gets
            // no rows. CHECK constraints are left out because they have no key columns.
            if (c.table == table && SchemaMatches(schema, c.schema) && c.type != "CHECK") {
                for (const std::string& column : c.columns) {
                    answer.rows.push_back({c.schema, c.table, column, c.schema, c.name});
                }
            }
        }
        return answer;
    }
    if (sql.find("sysindexkeys k, syscolumns cols") != std::string::npos) {
        // The keys of the table's listed indexes, with their directions.
        const auto table = Literal(sql, "obj.name=");
        const auto schema = Literal(sql, "SCHEMA_NAME(obj.uid)=");
        FakeAnswer answer{{"ID", "INDID", "NAME", "KEYNO", "DESCENDING"}, {}};
        for (const CatalogIndex& i : indexes) {
            if (i.table == table && SchemaMatches(schema, i.schema)) {
                // Key numbers count from 1 within each index.
                std::int64_t keyno = 0;
                for (const CatalogIndexKey& key : i.keys) {
                    answer.rows.push_back({std::int64_t{i.tableId}, std::int64_t{i.indid},
                                           key.column, ++keyno,
                                           std::int64_t{key.descending ? 1 : 0}});
                }
            }
        }
        return answer;
    }
    if (sql.find("FROM sysreferences r WHERE r.fkeyid=") != std::string::npos) {
        // The id after r.fkeyid= selects the table whose relations, both sides, are listed.
        return RelationsWithNames(Number(sql, "r.fkeyid="));
    }
    if (sql.starts_with("select object_id(")) {
        for (const CatalogTable& t : tables) {
            // The bracketed three-part name must appear exactly, as in [db].[dbo].[Orders]; if
            // none matches, the answer is a single null.
            if (sql.find("[" + t.catalog + "].[" + t.schema + "].[" + t.name + "]") !=
                std::string::npos) {
                return detail::One(std::int64_t{t.id});
            }
        }
        return detail::One(FieldValue());
    }
    if (sql.find("INFORMATION_SCHEMA.ROUTINES") != std::string::npos) {
        FakeAnswer answer{{"PROCEDURE_NAME", "PROCEDURE_DEF", "PROCEDURE_SCHEMA"}, {}};
        // Every procedure is listed; the question's conditions are not read.
        for (const CatalogProcedure& p : procedures) {
            answer.rows.push_back({p.name, p.definition, p.schema});
        }
        return answer;
    }
    if (sql.find("FROM INFORMATION_SCHEMA.COLUMNS") != std::string::npos) {
        const auto table = Literal(sql, "TABLE_NAME=");
        const auto schema = Literal(sql, "TABLE_SCHEMA=");
        FakeAnswer answer{{"TABLE_SCHEMA", "TABLE_NAME", "COLUMN_NAME", "ORDINAL_POSITION",
                           "DATA_TYPE", "CHARACTER_MAXIMUM_LENGTH"},
                          {}};
        // Positions run 1, 2, ... over the matching columns in vector order, so the order of
        // `columns` sets ORDINAL_POSITION.
        std::int64_t position = 0;
        for (const CatalogColumn& c : columns) {
            if (c.table == table && SchemaMatches(schema, c.schema)) {
                answer.rows.push_back(
                    {c.schema, c.table, c.name, ++position, c.type, std::int64_t{c.length}});
            }
        }
        return answer;
    }
    if (sql.find("FROM INFORMATION_SCHEMA.TABLE_CONSTRAINTS") != std::string::npos) {
        const auto table = Literal(sql, "TABLE_NAME=");
        const auto schema = Literal(sql, "TABLE_SCHEMA=");
        FakeAnswer answer{{"CONSTRAINT_SCHEMA", "CONSTRAINT_NAME", "TABLE_SCHEMA", "TABLE_NAME",
                           "CONSTRAINT_TYPE"},
                          {}};
        for (const CatalogConstraint& c : constraints) {
            if (c.table == table && SchemaMatches(schema, c.schema)) {
                answer.rows.push_back({c.schema, c.name, c.schema, c.table, c.type});
            }
        }
        return answer;
    }
    if (sql.find("FROM INFORMATION_SCHEMA.CONSTRAINT_COLUMN_USAGE") != std::string::npos) {
        const auto name = Literal(sql, "CONSTRAINT_NAME=");
        const auto schema = Literal(sql, "CONSTRAINT_SCHEMA=");
        FakeAnswer answer{{"COLUMN_NAME", "CONSTRAINT_NAME"}, {}};
        for (const CatalogConstraint& c : constraints) {
            // Matches by constraint name rather than by table, and CHECK constraints are included.
            if (c.name == name && SchemaMatches(schema, c.schema)) {
                for (const std::string& column : c.columns) {
                    answer.rows.push_back({column, c.name});
                }
            }
        }
        return answer;
    }
    if (sql.find("FROM sysindexes idx, sysobjects obj") != std::string::npos) {
        const auto table = Literal(sql, "obj.name=");
        const auto schema = Literal(sql, "SCHEMA_NAME(obj.uid)=");
        FakeAnswer answer{{"name", "id", "indid"}, {}};
        for (const CatalogIndex& i : indexes) {
            if (i.table == table && SchemaMatches(schema, i.schema)) {
                answer.rows.push_back({i.name, std::int64_t{i.tableId}, std::int64_t{i.indid}});
            }
        }
        return answer;
    }
    // The first index with that table id and indid, or null if there is none.
    const auto indexOf = [this](std::int32_t id, std::int32_t indid) -> const CatalogIndex* {
        for (const CatalogIndex& i : indexes) {
            if (i.tableId == id && i.indid == indid) {
                return &i;
            }
        }
        return nullptr;
    };
    if (sql.find("from syscolumns cols, sysindexkeys idx") != std::string::npos) {
        FakeAnswer answer{{"name", "keyno"}, {}};
        // An unknown (id, indid) pair gives an empty answer with the column names still set.
        if (const CatalogIndex* i = indexOf(Number(sql, "idx.id="), Number(sql, "idx.indid="))) {
            std::int64_t keyno = 0;
            for (const CatalogIndexKey& key : i->keys) {
                answer.rows.push_back({key.column, ++keyno});
            }
        }
        return answer;
    }
    if (sql.starts_with("SELECT INDEXKEY_PROPERTY(")) {
        // INDEXKEY_PROPERTY(id,indid,keyno,'IsDescending')
        const std::string arguments = sql.substr(sql.find('(') + 1);
        const std::size_t first = arguments.find(',');
        const std::size_t second = arguments.find(',', first + 1);
        const CatalogIndex* i =
            indexOf(std::stoi(arguments), std::stoi(arguments.substr(first + 1)));
        const std::size_t keyno = std::stoul(arguments.substr(second + 1));
        // keyno is 1-based; 0, a number past the last key, or an unknown index all give null.
        if (i == nullptr || keyno < 1 || keyno > i->keys.size()) {
            return detail::One(FieldValue());
        }
        return detail::One(std::int64_t{i->keys[keyno - 1].descending ? 1 : 0});
    }
    if (sql.starts_with("select * from sysreferences where ")) {
        // Rows are picked by the referencing table when fkeyid= appears, else by the referenced
        // table through rkeyid=.
        const bool byForeignKey = sql.find("fkeyid=") != std::string::npos;
        const std::int32_t id = Number(sql, byForeignKey ? "fkeyid=" : "rkeyid=");
        // 5 leading columns, then fkey1..fkey16 and rkey1..rkey16: 37 in all.
        std::vector<std::string> names = {"constid", "fkeyid", "rkeyid", "rkeyindid", "keycnt"};
        for (const char* side : {"fkey", "rkey"}) {
            for (int slot = 1; slot <= 16; ++slot) {
                names.push_back(side + std::to_string(slot));
            }
        }
        FakeAnswer answer{names, {}};
        for (const CatalogReference& r : references) {
            if ((byForeignKey ? r.fkeyid : r.rkeyid) != id) {
                continue;
            }
            std::vector<FieldValue> row = {std::int64_t{r.constid}, std::int64_t{r.fkeyid},
                                           std::int64_t{r.rkeyid}, std::int64_t{r.rkeyindid},
                                           std::int64_t(r.fkeys.size())};
            for (const auto* keys : {&r.fkeys, &r.rkeys}) {
                for (std::size_t slot = 0; slot < 16; ++slot) {
                    // Slots past the end of the key list are 0.
                    row.emplace_back(std::int64_t{slot < keys->size() ? (*keys)[slot] : 0});
                }
            }
            answer.rows.push_back(std::move(row));
        }
        return answer;
    }
    // The answer is null when the map has no entry for the key.
    const auto named = [](const auto& names, const auto& key) {
        const auto found = names.find(key);
        return detail::One(found == names.end() ? FieldValue() : FieldValue(found->second));
    };
    if (sql.starts_with("select object_name(")) {
        return named(objectNames, Number(sql, "object_name("));
    }
    if (sql.starts_with("select name from sysindexes where ")) {
        // Number takes the first "id=" in the text, so id= must come before indid= for the table
        // id to be read.
        return named(indexNames, std::pair{Number(sql, "id="), Number(sql, "indid=")});
    }
    if (sql.starts_with("select name from syscolumns where ")) {
        return named(columnNames, std::pair{Number(sql, "id="), Number(sql, "colid=")});
    }
    // With nullopt, FakeConnection falls back to its exact-text answers.
    return std::nullopt;
}

inline FakeAnswer FakeCatalog::RelationsWithNames(std::int32_t tableId) const {
    // 10 leading columns, then FNAME1..FNAME16 and RNAME1..RNAME16: 42 in all.
    std::vector<std::string> names = {"RELATTYPE",  "constid", "fkeyid",   "rkeyid",
                                      "rkeyindid",  "keycnt",  "FKEYNAME", "FTABLENAME",
                                      "RTABLENAME", "RKEYNAME"};
    for (const char* side : {"FNAME", "RNAME"}) {
        for (int slot = 1; slot <= 16; ++slot) {
            names.push_back(side + std::to_string(slot));
        }
    }
    const auto name = [](const auto& names, const auto& key) {
        const auto found = names.find(key);
        return found == names.end() ? FieldValue() : FieldValue(found->second);
    };
    FakeAnswer answer{names, {}};
    // Relations where the table is the referencing side come first (type 2), then those where it
    // is the referenced side (type 1); a reference from a table to itself appears once in each
    // group.
    for (const std::int64_t relationType : {2, 1}) {
        for (const CatalogReference& r : references) {
            if ((relationType == 2 ? r.fkeyid : r.rkeyid) != tableId) {
                continue;
            }
            std::vector<FieldValue> row = {relationType,
                                           std::int64_t{r.constid},
                                           std::int64_t{r.fkeyid},
                                           std::int64_t{r.rkeyid},
                                           std::int64_t{r.rkeyindid},
                                           std::int64_t(r.fkeys.size()),
                                           name(objectNames, r.constid),
                                           name(objectNames, r.fkeyid),
                                           name(objectNames, r.rkeyid),
                                           name(indexNames, std::pair{r.rkeyid, r.rkeyindid})};
            // Each side's column ids are named through columnNames under that side's own table id;
            // slots past the end are null.
            for (const auto& [id, keys] : {std::pair{r.fkeyid, &r.fkeys}, {r.rkeyid, &r.rkeys}}) {
                for (std::size_t slot = 0; slot < 16; ++slot) {
                    row.push_back(slot < keys->size()
                                      ? name(columnNames, std::pair{id, (*keys)[slot]})
                                      : FieldValue());
                }
            }
            answer.rows.push_back(std::move(row));
        }
    }
    return answer;
}

}  // namespace quillon::testing

#pragma once

// The join a relation of the relations tree types into the user's editor:
// "Customers AS c ON c.CustomerID = o.CustomerID".

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "browser/object_list.h"
#include "browser/sql_names.h"
#include "browser/table_details.h"
#include "db/records.h"
#include "platform/core/queue.h"

namespace quillon::browser {

// The relation that a row of the relations tree belongs to: the table row, its key row and its
// column pairs all stand for the relation of the table row at or above them. `relations` holds
// the relations in the tree's order, one table row each. Null for a position that is not there.
const db::RelationRow* RelationOfRow(const Queue<RelationDetailRow>& tree,
                                     std::span<const db::RelationRow> relations, int position);

// The aliases of a relation's two tables (blank: none), the alias keyword ("AS"; blank puts
// the alias right after the name) and the schema the other table is qualified with (blank in the
// login's default schema: SchemaToShow of sql_names.h).
struct JoinAliases {
    std::string_view current;  // of the table whose relations are shown
    std::string_view other;
    std::string_view asClause;
    std::string_view otherSchema = {};
};

// The join of a relation, seen from the table whose relations are shown (the side RELATTYPE
// names): the other table as the object list types it (qualified outside the default schema),
// with its alias, then " ON " and the column pairs in key order, joined by " AND ", each
// "<other>.<column> = <current>.<column>", where each side is named by its alias or else by its
// table's own name (the name a FROM clause exposes); every part written by the rules of
// sql_names.h; "," after it on Ctrl.
// When the other side would be named like the current side (a table that refers to itself, or
// two tables with the same alias) it gets that name with "2" appended as its alias, so that
// Employees AS e gives "Employees AS e2 ON e2.EmployeeID = e.ManagerID" and Employees without
// an alias "Employees AS Employees2 ON Employees2.EmployeeID = Employees.ManagerID".
// Empty when the relation has no other table's name or no column pair to join on.
std::string RelationJoin(const db::RelationRow& relation, const JoinAliases& aliases,
                         bool withComma);

// The same with the aliases and schemas the object list gives the two tables, found by their
// object ids (a table that is not listed has no alias and is typed bare).
std::string RelationJoin(const db::RelationRow& relation, const Queue<ObjectRow>& objects,
                         std::string_view asClause, bool withComma);

}  // namespace quillon::browser

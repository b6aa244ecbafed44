#include "browser/relation_join.h"

#include <cstdlib>

#include "browser/text_insertion.h"
#include "platform/core/text.h"
#include "platform/core/unicode_rules.h"

namespace quillon::browser {

namespace {

// Whether SQL Server could take the two names for one; letter case does not tell them apart
// under the usual collations.
bool SameName(std::string_view a, std::string_view b) {
    return EqualsFoldingCase(a, b);
}

const ObjectRow* Listed(const Queue<ObjectRow>& objects, std::int32_t objectId) {
    return objects.At(objects.Find(&ObjectRow::OBJECT_ID, objectId));
}

std::string_view ListedAlias(const ObjectRow* row) {
    return row != nullptr ? std::string_view(row->OBJ_ALIAS) : std::string_view();
}

}  // namespace

const db::RelationRow* RelationOfRow(const Queue<RelationDetailRow>& tree,
                                     std::span<const db::RelationRow> relations, int position) {
    if (tree.At(position) == nullptr) {
        return nullptr;
    }
    std::size_t tableRows = 0;
    for (int row = 1; row <= position; ++row) {
        if (std::abs(tree.At(row)->LEVEL) == 1) {
            ++tableRows;
        }
    }
    return tableRows >= 1 && tableRows <= relations.size() ? &relations[tableRows - 1] : nullptr;
}

std::string RelationJoin(const db::RelationRow& relation, const JoinAliases& aliases,
                         bool withComma) {
    const bool holdsKey = relation.RELATTYPE == db::RelationRow::kHoldsForeignKey;
    const std::string_view currentTable =
        TrimTrailingBlanks(holdsKey ? relation.FTABLENAME : relation.RTABLENAME);
    const std::string_view otherTable =
        TrimTrailingBlanks(holdsKey ? relation.RTABLENAME : relation.FTABLENAME);
    // Aliases are typed by the user: blanks around them are not part of the name SQL Server sees.
    const std::string_view currentAlias = TrimBlanks(aliases.current);
    const std::string_view currentSide = currentAlias.empty() ? currentTable : currentAlias;
    if (otherTable.empty() || currentSide.empty()) {
        return {};
    }
    std::string otherAlias(TrimBlanks(aliases.other));
    // Two sides of one name would be the same table to the server (and an error).
    if (SameName(otherAlias.empty() ? otherTable : otherAlias, currentSide)) {
        otherAlias = std::string(currentSide) + "2";
    }
    const std::string otherQualifier =
        otherAlias.empty() ? NamePart(otherTable) : AliasPart(otherAlias);
    const std::string currentQualifier =
        currentAlias.empty() ? NamePart(currentTable) : AliasPart(currentAlias);

    std::string conditions;
    for (std::size_t i = 0; i < db::RelationRow::kSlots; ++i) {
        const std::string_view foreign = TrimTrailingBlanks(relation.FNAME[i]);
        const std::string_view referenced = TrimTrailingBlanks(relation.RNAME[i]);
        if (foreign.empty() && referenced.empty()) {
            continue;  // the slots beyond the key
        }
        if (foreign.empty() || referenced.empty()) {
            return {};  // a column that could not be named: half a join would mislead
        }
        if (!conditions.empty()) {
            conditions += " AND ";
        }
        conditions += TypedFieldName(otherQualifier, holdsKey ? referenced : foreign) + " = " +
                      TypedFieldName(currentQualifier, holdsKey ? foreign : referenced);
    }
    if (conditions.empty()) {
        return {};
    }
    return ObjectText(
        TypedObjectText(aliases.otherSchema, otherTable, otherAlias, aliases.asClause) + " ON " +
            conditions,
        withComma);
}

std::string RelationJoin(const db::RelationRow& relation, const Queue<ObjectRow>& objects,
                         std::string_view asClause, bool withComma) {
    const bool holdsKey = relation.RELATTYPE == db::RelationRow::kHoldsForeignKey;
    const ObjectRow* other = Listed(objects, holdsKey ? relation.RKEYID : relation.FKEYID);
    return RelationJoin(
        relation,
        {ListedAlias(Listed(objects, holdsKey ? relation.FKEYID : relation.RKEYID)),
         ListedAlias(other), asClause,
         other != nullptr ? std::string_view(other->SHOWN_SCHEMA) : std::string_view()},
        withComma);
}

}  // namespace quillon::browser

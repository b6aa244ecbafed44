/*
 * GoogleTest finds these PrintTo overloads by argument-dependent lookup in the records' own
 * namespace. A failed expectation on an ObjectRow, ColumnDetailRow or IndexDetailRow therefore
 * prints its named fields.
 */
#pragma once

// Readable test failures: the fields of a record, not its bytes.

#include <ostream>

#include "browser/object_list.h"
#include "browser/table_details.h"

namespace quillon::browser {

// The int cast keeps ICON printed as a number, even if its type is a character-sized integer.
inline void PrintTo(const ObjectRow& row, std::ostream* out) {
    *out << "{" << row.DESCRIPTION << ", icon " << int(row.ICON) << ", id " << row.OBJECT_ID << ", "
         << row.OBJECT_CATALOG << "." << row.OBJECT_SCHEMA << "." << row.OBJECT_NAME << ", "
         << row.OBJECT_TYPE << ", alias " << row.OBJ_ALIAS << ", " << row.PROC_DEF << "}";
}

inline void PrintTo(const ColumnDetailRow& row, std::ostream* out) {
    *out << "{" << row.NAME << " " << row.TYPE << " #" << row.ORDINAL_POSITION << " of "
         << row.OWNER << "." << row.TABLE << "}";
}

inline void PrintTo(const IndexDetailRow& row, std::ostream* out) {
    *out << "{" << row.DESCRIPTION << ", icon " << int(row.ICON) << ", level " << row.LEVEL
         << ", index " << row.TABLE_ID << "/" << row.INDEX_ID << ", key " << row.KEYNO << "}";
}

}  // namespace quillon::browser

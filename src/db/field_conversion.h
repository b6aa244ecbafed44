#pragma once

#include <cstddef>

#include "db/records.h"
#include "platform/core/database_client.h"

namespace quillon::db {

// Puts a value into a field of a result record, converted to the field's type: a text field takes
// the value as text cut to `length` characters; a number field takes it as a number. A null, and a
// value that does not convert (text that is no number, a number out of the field's range), give
// blank or 0.
void AssignValue(FieldTarget target, std::size_t length, const FieldValue& value);

}  // namespace quillon::db

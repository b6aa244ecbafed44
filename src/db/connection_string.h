#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/connection_string_syntax.h"

namespace quillon::db {

// The connection string of the connect window:
//   Provider=sqloledb.1;Server=<server>;Database=<database>;
// followed by Trusted_connection=YES; or by UID=<user name>;Pwd=<password>;
// Each value without its trailing blanks. A value that contains ";" or starts with "{" is put in
// braces with each "}" doubled, so that any password survives; nothing is cut.
std::string BuildConnectionString(std::string_view server, std::string_view database,
                                  std::string_view userName, std::string_view password,
                                  bool trustedConnection);

}  // namespace quillon::db

/*
 * Builds an OLE DB connection string from the connect window's entries: provider, server and
 * database, then either a trusted-connection flag or a user name and password, each value passed
 * through ConnectionStringValue.
 */
#include "db/connection_string.h"

#include "platform/core/connection_string_syntax.h"

namespace quillon::db {

std::string BuildConnectionString(std::string_view server, std::string_view database,
                                  std::string_view userName, std::string_view password,
                                  bool trustedConnection) {
    std::string text = "Provider=sqloledb.1;";
    text += "Server=" + ConnectionStringValue(server) + ";";
    text += "Database=" + ConnectionStringValue(database) + ";";
    // With trusted connection on, the user name and password are left out of the string entirely.
    if (trustedConnection) {
        text += "Trusted_connection=YES;";
    } else {
        text += "UID=" + ConnectionStringValue(userName) + ";";
        text += "Pwd=" + ConnectionStringValue(password) + ";";
    }
    return text;
}

}  // namespace quillon::db

/*
 * Opens, tests and closes a database connection held in a ConnectionContext. TestConnection proves
 * a string by opening and closing a connection it then drops. OpenDatabase replaces the caller's
 * context, opens the connection into it and asks the default schema. CloseDatabase closes and
 * discards the context.
 */
#include "db/database_connection.h"

#include "db/catalog_queries.h"
#include "platform/core/text.h"

namespace quillon::db {

std::string ConnectFailedText(std::string_view reason) {
    std::string text(kConnectFailedText);
    // An empty reason adds no line, so the message is then just the constant text.
    if (!reason.empty()) {
        text += "\n";
        text += reason;
    }
    return text;
}

bool TestConnection(DatabaseClient& client, std::string_view connectionString,
                    std::string* reason) {
    if (!client.Initialised()) {
        return false;
    }
    auto connection = client.NewConnection();
    if (!connection || !connection->Open(TrimTrailingBlanks(connectionString))) {
        // The reason is read only from a connection that exists; a null connection leaves *reason
        // untouched.
        if (reason != nullptr && connection) {
            *reason = connection->FailureReason();
        }
        return false;
    }
    connection->Close();
    return true;
}

bool OpenDatabase(std::unique_ptr<ConnectionContext>& context, DatabaseClient& client,
                  std::string_view connectionString, MessageBox& messages, EngineYield& yield) {
    CloseDatabase(context);
    // The context is created before the initialised check, so an uninitialised client still leaves
    // a context, without a connection.
    context = std::make_unique<ConnectionContext>();
    context->yield = &yield;
    if (!client.Initialised()) {
        return false;
    }
    auto connection = client.NewConnection();
    if (!connection || !connection->Open(TrimTrailingBlanks(connectionString))) {
        messages.Show(kConnectCaption,
                      ConnectFailedText(connection ? connection->FailureReason() : ""));
        context.reset();
        return false;
    }
    context->CONN = std::move(connection);
    context->defaultSchema = QueryDefaultSchema(context.get());
    return true;
}

void CloseDatabase(std::unique_ptr<ConnectionContext>& context) {
    if (!context) {
        return;
    }
    if (context->CONN) {
        context->CONN->Close();
    }
    context.reset();
}

}  // namespace quillon::db

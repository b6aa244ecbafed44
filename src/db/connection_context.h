#pragma once

#include <memory>
#include <string>

#include "db/engine_yield.h"
#include "platform/core/database_client.h"

namespace quillon::db {

// One database connection. The main window holds the one live context (null while it has no
// connection); every catalog query takes it as its first argument.
struct ConnectionContext {
    std::unique_ptr<DatabaseConnection> CONN;  // the open connection; null when none is open
    EngineYield* yield = nullptr;              // lets timers run inside per-record loops
    // The login's default schema, asked once the connection is open; empty when the server did
    // not say. Names typed for the user are bare in it and qualified elsewhere.
    std::string defaultSchema;

    bool Connected() const { return CONN != nullptr; }
    void Yield() const {
        if (yield != nullptr) {
            yield->Yield();
        }
    }
};

}  // namespace quillon::db

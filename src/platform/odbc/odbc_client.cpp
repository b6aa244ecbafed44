#include "platform/odbc/odbc_client.h"

#ifdef _WIN32
#include <windows.h>  // the Windows ODBC headers need its types first
#endif
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/odbc/freetds_config.h"
#include "platform/odbc/odbc_handle.h"
#include "platform/odbc/server_probe.h"

namespace quillon::platform::odbc {

namespace {

constexpr SQLULEN kLoginTimeoutSeconds = 15;
constexpr SQLULEN kQueryTimeoutSeconds = 30;
// SQL Server's errors for a refused login and a database the login cannot open.
constexpr SQLINTEGER kLoginFailed = 18456;
constexpr SQLINTEGER kCannotOpenDatabase = 4060;
// FreeTDS: "Unable to connect: Adaptive Server is unavailable or does not exist".
constexpr SQLINTEGER kFreeTdsUnreachable = 20009;

}  // namespace

// The environment handle; connections keep it alive until they are gone.
class OdbcEnvironment {
public:
    OdbcEnvironment()
        : env_(SQL_HANDLE_ENV, SQL_NULL_HANDLE),
          ready_(env_ && Succeeded(SQLSetEnvAttr(env_.get(), SQL_ATTR_ODBC_VERSION,
                                                 reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {}

    bool ready() const { return ready_; }
    SQLHENV get() const { return env_.get(); }

private:
    Handle env_;
    bool ready_ = false;
};

namespace {

// The connection handle and its environment; results keep it alive, so a result released after
// its connection never frees a statement of a vanished connection.
class ConnectionHandles {
public:
    explicit ConnectionHandles(std::shared_ptr<OdbcEnvironment> environment)
        : environment_(std::move(environment)), dbc_(SQL_HANDLE_DBC, environment_->get()) {}
    ConnectionHandles(const ConnectionHandles&) = delete;
    ConnectionHandles& operator=(const ConnectionHandles&) = delete;
    ~ConnectionHandles() {
        if (connected_) {
            SQLDisconnect(dbc_.get());
        }
    }

    bool Connect(const std::string& odbcConnectionString) {
        if (!dbc_ || connected_) {
            return false;
        }
        // A server that does not answer gives up after the usual 15 seconds, not the driver's
        // own (much longer) default.
        SQLSetConnectAttr(dbc_.get(), SQL_ATTR_LOGIN_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(kLoginTimeoutSeconds), 0);
        auto text = Wide(odbcConnectionString);
        connected_ = Succeeded(SQLDriverConnectW(dbc_.get(), nullptr, text.data(),
                                                 static_cast<SQLSMALLINT>(text.size()), nullptr, 0,
                                                 nullptr, SQL_DRIVER_NOPROMPT));
        return connected_;
    }

    SQLHDBC get() const { return dbc_.get(); }

    // The statements alive on this connection, so that another thread can cancel what runs.
    void Started(SQLHSTMT statement) {
        std::lock_guard lock(statementsMutex_);
        statements_[statement] = {};
    }
    void Ended(SQLHSTMT statement) {
        std::lock_guard lock(statementsMutex_);
        statements_.erase(statement);
    }
    // Around each call that may wait for the server; false, and no call, once cancelled.
    bool Enter(SQLHSTMT statement) {
        std::lock_guard lock(statementsMutex_);
        Live& live = statements_[statement];
        live.inCall = !live.cancelled;
        return live.inCall;
    }
    void Leave(SQLHSTMT statement) {
        std::lock_guard lock(statementsMutex_);
        statements_[statement].inCall = false;
    }
    // ODBC allows SQLCancel from another thread on a statement inside a call, which then ends
    // without waiting for the server. A statement between calls is only marked: its next call
    // fails at once (a cancel there would wait for the server's answer on this thread).
    void CancelAll() {
        std::lock_guard lock(statementsMutex_);
        for (auto& [statement, live] : statements_) {
            live.cancelled = true;
            if (live.inCall) {
                SQLCancel(statement);
            }
        }
    }

    // Whether the failure says all there is to know: the server itself refused the login (wrong
    // password, unknown database), or FreeTDS could not reach it at all. Asking the server again
    // would then learn nothing, or wait for nothing.
    bool FailureExplained() const {
        for (SQLSMALLINT record = 1;; ++record) {
            std::array<SQLWCHAR, 6> state{};
            SQLINTEGER native = 0;
            SQLSMALLINT length = 0;
            const SQLRETURN code = SQLGetDiagRecW(SQL_HANDLE_DBC, dbc_.get(), record, state.data(),
                                                  &native, nullptr, 0, &length);
            if (!Succeeded(code)) {
                return false;
            }
            if (native == kLoginFailed || native == kCannotOpenDatabase ||
                native == kFreeTdsUnreachable) {
                return true;
            }
        }
    }

private:
    std::shared_ptr<OdbcEnvironment> environment_;
    Handle dbc_;
    bool connected_ = false;
    struct Live {
        bool inCall = false;
        bool cancelled = false;
    };
    std::mutex statementsMutex_;
    std::map<SQLHSTMT, Live> statements_;
};

// A statement handle known to its connection from its start until it is freed.
class Statement {
public:
    explicit Statement(std::shared_ptr<ConnectionHandles> connection)
        : connection_(std::move(connection)), handle_(SQL_HANDLE_STMT, connection_->get()) {
        if (handle_) {
            connection_->Started(handle_.get());
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() {
        if (handle_) {
            connection_->Ended(handle_.get());
        }
    }

    SQLHSTMT get() const { return handle_.get(); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

    // A call that may wait for the server, open to a cancel from another thread.
    template <class F>
    SQLRETURN Call(F call) {
        if (!connection_->Enter(handle_.get())) {
            return SQL_ERROR;
        }
        const SQLRETURN code = call(handle_.get());
        connection_->Leave(handle_.get());
        return code;
    }

private:
    std::shared_ptr<ConnectionHandles> connection_;
    Handle handle_;  // freed before the connection lets go of it
};

// A forward-only result. Each fetched row is read whole, so its values can be asked for in any
// order and more than once.
class OdbcResult final : public DatabaseResult {
public:
    OdbcResult(std::shared_ptr<ConnectionHandles> connection, std::unique_ptr<Statement> statement,
               std::vector<std::string> fixedNames)
        : connection_(std::move(connection)), statement_(std::move(statement)) {
        Describe(std::move(fixedNames));
    }

    bool MoveFirst() override { return Fetch() == SQL_SUCCESS && !end_; }

    bool MoveNext() override {
        const SQLRETURN code = Fetch();
        return code == SQL_SUCCESS || code == SQL_NO_DATA;
    }

    std::optional<bool> EndOfData() override { return end_; }

    int FieldCount() override { return static_cast<int>(columns_.size()); }

    std::string FieldName(int index) override {
        return Valid(index) ? columns_[index].name : std::string();
    }

    FieldValue Value(int index) override {
        return Valid(index) && !end_ ? values_[index] : FieldValue();
    }

private:
    enum class Kind { Text, Whole, Real };
    struct Column {
        std::string name;
        Kind kind = Kind::Text;
    };

    bool Valid(int index) const {
        return index >= 0 && static_cast<std::size_t>(index) < columns_.size();
    }

    void Describe(std::vector<std::string> fixedNames) {
        SQLHSTMT stmt = statement_->get();
        SQLSMALLINT count = 0;
        // A text may start with statements that return no rows; its first row set counts.
        while (Succeeded(SQLNumResultCols(stmt, &count)) && count == 0) {
            if (!Succeeded(statement_->Call([](SQLHSTMT h) { return SQLMoreResults(h); }))) {
                return;
            }
        }
        for (SQLSMALLINT i = 1; i <= count; ++i) {
            std::array<SQLWCHAR, 256> name{};
            SQLSMALLINT nameLength = 0;
            SQLSMALLINT type = 0;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            if (!Succeeded(SQLDescribeColW(stmt, i, name.data(), name.size(), &nameLength, &type,
                                           &size, &digits, &nullable))) {
                columns_.clear();
                return;
            }
            Column column;
            const auto index = static_cast<std::size_t>(i - 1);
            column.name =
                index < fixedNames.size()
                    ? fixedNames[index]
                    : Narrow(name.data(), std::min<std::size_t>(nameLength, name.size() - 1));
            column.kind = KindOf(type);
            columns_.push_back(std::move(column));
        }
    }

    static Kind KindOf(SQLSMALLINT type) {
        switch (type) {
            case SQL_INTEGER:
            case SQL_SMALLINT:
            case SQL_TINYINT:
            case SQL_BIGINT:
            case SQL_BIT:
                return Kind::Whole;
            case SQL_REAL:
            case SQL_FLOAT:
            case SQL_DOUBLE:
            case SQL_DECIMAL:
            case SQL_NUMERIC:
                return Kind::Real;
            default:
                return Kind::Text;
        }
    }

    SQLRETURN Fetch() {
        if (columns_.empty() || end_) {
            end_ = true;
            return SQL_NO_DATA;
        }
        const SQLRETURN code = statement_->Call([](SQLHSTMT h) { return SQLFetch(h); });
        if (code == SQL_NO_DATA) {
            end_ = true;
            return SQL_NO_DATA;
        }
        if (!Succeeded(code)) {
            return SQL_ERROR;
        }
        values_.clear();
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            values_.push_back(Read(static_cast<SQLUSMALLINT>(i + 1), columns_[i].kind));
        }
        return SQL_SUCCESS;
    }

    FieldValue Read(SQLUSMALLINT column, Kind kind) {
        SQLHSTMT stmt = statement_->get();
        SQLLEN indicator = 0;
        if (kind == Kind::Whole) {
            SQLBIGINT number = 0;
            if (!Succeeded(SQLGetData(stmt, column, SQL_C_SBIGINT, &number, 0, &indicator)) ||
                indicator == SQL_NULL_DATA) {
                return {};
            }
            return static_cast<std::int64_t>(number);
        }
        if (kind == Kind::Real) {
            double number = 0;
            if (!Succeeded(SQLGetData(stmt, column, SQL_C_DOUBLE, &number, 0, &indicator)) ||
                indicator == SQL_NULL_DATA) {
                return {};
            }
            return number;
        }
        // Text comes in pieces as wide characters, whatever the driver's own character set.
        std::basic_string<SQLWCHAR> text;
        std::array<SQLWCHAR, 2048> buffer;  // filled by the driver; no need to clear it per field
        constexpr std::size_t kPiece = buffer.size() - 1;  // one place for the terminator
        for (;;) {
            const SQLRETURN code =
                SQLGetData(stmt, column, SQL_C_WCHAR, buffer.data(), sizeof buffer, &indicator);
            if (code == SQL_NO_DATA) {
                break;
            }
            if (!Succeeded(code)) {
                return {};
            }
            if (indicator == SQL_NULL_DATA) {
                return {};
            }
            const bool more = code == SQL_SUCCESS_WITH_INFO &&
                              (indicator == SQL_NO_TOTAL ||
                               static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR) > kPiece);
            const std::size_t units =
                more ? kPiece : static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR);
            text.append(buffer.data(), buffer.data() + units);
            if (!more) {
                break;
            }
        }
        return Narrow(text.data(), text.size());
    }

    std::shared_ptr<ConnectionHandles> connection_;  // outlives the statement
    std::unique_ptr<Statement> statement_;
    std::vector<Column> columns_;
    std::vector<FieldValue> values_;
    bool end_ = false;
};

class OdbcConnection final : public DatabaseConnection {
public:
    OdbcConnection(std::shared_ptr<OdbcEnvironment> environment, const OdbcDriver& driver,
                   ConnectionSecurity security)
        : environment_(std::move(environment)), driver_(driver), security_(security) {}

    bool Open(std::string_view connectionString) override {
        failure_.clear();
        if (handles_) {
            return false;
        }
        auto translated = TranslateConnectionString(connectionString, driver_, security_);
        if (auto* refusal = std::get_if<std::string>(&translated)) {
            failure_ = std::move(*refusal);  // nothing was sent
            return false;
        }
        const DriverConnection& connection = std::get<DriverConnection>(translated);
        std::optional<FreeTdsConfigFile> config;
        if (!connection.freeTdsConfig.empty()) {
            config.emplace(connection.freeTdsConfig);
            if (!config->Active()) {
                failure_ = "The driver's settings for checking the certificate cannot be written.";
                return false;
            }
        }
        auto handles = std::make_shared<ConnectionHandles>(environment_);
        if (!handles->Connect(connection.connectionString)) {
            failure_ = ExplainFailedOpen(connection.address, security_.verifyCertificate,
                                         handles->FailureExplained());
            return false;
        }
        std::lock_guard lock(handlesMutex_);
        handles_ = std::move(handles);
        return true;
    }

    std::string FailureReason() const override { return failure_; }

    void Close() override {
        std::lock_guard lock(handlesMutex_);
        handles_.reset();
    }

    // Under the lock, so that the handles are never last released on the cancelling thread.
    void Cancel() override {
        std::lock_guard lock(handlesMutex_);
        if (handles_) {
            handles_->CancelAll();
        }
    }

    std::unique_ptr<DatabaseResult> TablesRowset() override {
        auto statement = NewStatement();
        if (!statement || !Succeeded(statement->Call([](SQLHSTMT h) {
                return SQLTablesW(h, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
            }))) {
            return nullptr;
        }
        // ODBC names the first columns TABLE_CAT and TABLE_SCHEM (ODBC 2: TABLE_QUALIFIER,
        // TABLE_OWNER); the program knows them by the names of the tables schema rowset.
        return std::make_unique<OdbcResult>(
            handles_, std::move(statement),
            std::vector<std::string>{"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"});
    }

    std::unique_ptr<DatabaseResult> Execute(std::string_view sql) override {
        auto statement = NewStatement();
        if (!statement) {
            return nullptr;
        }
        auto text = Wide(sql);
        const SQLRETURN code = statement->Call([&text](SQLHSTMT h) {
            return SQLExecDirectW(h, text.data(), static_cast<SQLINTEGER>(text.size()));
        });
        if (!Succeeded(code) && code != SQL_NO_DATA) {
            return nullptr;
        }
        return std::make_unique<OdbcResult>(handles_, std::move(statement),
                                            std::vector<std::string>{});
    }

private:
    std::unique_ptr<Statement> NewStatement() {
        if (!handles_) {
            return nullptr;
        }
        auto statement = std::make_unique<Statement>(handles_);
        if (!*statement) {
            return nullptr;
        }
        // A query the server never finishes fails after 30 seconds instead of blocking for good.
        SQLSetStmtAttr(statement->get(), SQL_ATTR_QUERY_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(kQueryTimeoutSeconds), 0);
        return statement;
    }

    std::shared_ptr<OdbcEnvironment> environment_;
    OdbcDriver driver_;
    ConnectionSecurity security_;
    std::mutex handlesMutex_;                     // Cancel comes from another thread
    std::shared_ptr<ConnectionHandles> handles_;  // set while open
    std::string failure_;
};

}  // namespace

OdbcClient::OdbcClient(OdbcDriver driver, ConnectionSecurity security)
    : driver_(std::move(driver)),
      security_(security),
      environment_(std::make_shared<OdbcEnvironment>()) {}

OdbcClient::~OdbcClient() = default;

bool OdbcClient::Initialised() const {
    return environment_->ready();
}

std::unique_ptr<DatabaseConnection> OdbcClient::NewConnection() {
    if (!Initialised()) {
        return nullptr;
    }
    return std::make_unique<OdbcConnection>(environment_, driver_, security_);
}

}  // namespace quillon::platform::odbc

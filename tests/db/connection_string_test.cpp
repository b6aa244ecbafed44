// Building the connection string, its translation for ODBC drivers, and the connect steps.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "db/connection_string.h"
#include "db/database_connection.h"
#include "platform/odbc/odbc_connection_string.h"
#include "platform/odbc/server_name.h"
#include "support/fake_database.h"
#include "support/recording_message_box.h"

namespace quillon::db {
namespace {

using testing::FakeClient;
using testing::FakeServer;

// One row of the Build table: the inputs to BuildConnectionString, the exact string expected, and
// a label printed on failure.
struct BuildCase {
    const char* what;
    const char* server;
    const char* database;
    const char* user;
    const char* password;
    bool trusted;
    const char* expected;
};

// The cases show the quoting rules. Values are trimmed at the end. A value is braced when it holds
// ; or starts with {. A } inside braces is doubled. A trusted connection drops UID and Pwd.
TEST(ConnectionString, Build) {
    const BuildCase cases[] = {
        {"SQL login", "SRV1", "Sales", "sa", "secret", false,
         "Provider=sqloledb.1;Server=SRV1;Database=Sales;UID=sa;Pwd=secret;"},
        {"trusted connection leaves out user and password", "SRV1", "Sales", "sa", "secret", true,
         "Provider=sqloledb.1;Server=SRV1;Database=Sales;Trusted_connection=YES;"},
        {"blank entries give empty values", "SRV1  ", "Sales ", "", "", false,
         "Provider=sqloledb.1;Server=SRV1;Database=Sales;UID=;Pwd=;"},
        {"a value with ; is braced", "h", "d", "u", "a;b", false,
         "Provider=sqloledb.1;Server=h;Database=d;UID=u;Pwd={a;b};"},
        {"a } inside braces is doubled", "h", "d", "u", "x}y;", false,
         "Provider=sqloledb.1;Server=h;Database=d;UID=u;Pwd={x}}y;};"},
        {"a value starting with { is braced", "h", "d", "u", "{pw", false,
         "Provider=sqloledb.1;Server=h;Database=d;UID=u;Pwd={{pw};"},
        {"a lone } needs no braces", "h", "d", "u", "p}w", false,
         "Provider=sqloledb.1;Server=h;Database=d;UID=u;Pwd=p}w;"},
    };
    // The label is streamed after the comparison so a failure names the case.
    for (const auto& c : cases) {
        EXPECT_EQ(BuildConnectionString(c.server, c.database, c.user, c.password, c.trusted),
                  c.expected)
            << c.what;
    }
}

// Four 255-character entries make a string over 1000 characters. The trailing ; forces the
// password into braces, and parsing must still give the five keys.
TEST(ConnectionString, LongEntriesAreNotCut) {
    const std::string entry(255, 'a');
    const std::string text = BuildConnectionString(entry, entry, entry, entry + ";", false);
    EXPECT_GT(text.size(), 1000u);
    const auto keys = ParseConnectionString(text);
    // The five keys are Provider, Server, Database, UID and Pwd, so index 4 is the password.
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys[4].value, entry + ";") << "the password arrives whole";
}

// Each password is built and then parsed back, and must come out unchanged. This includes the
// empty one and those made only of braces, semicolons or an equals sign.
TEST(ConnectionString, EveryPasswordSurvivesTheRoundTrip) {
    for (const std::string password : {"plain", "a;b", "}", "{", "{}", "x}};y", ";;", "p=w", ""}) {
        const auto keys =
            ParseConnectionString(BuildConnectionString("h", "d", "u", password, false));
        // A value whose braces were quoted wrongly would split into extra keys, so the count is
        // checked first.
        ASSERT_EQ(keys.size(), 5u) << password;
        EXPECT_EQ(keys[3].name, "UID");
        EXPECT_EQ(keys[4].name, "Pwd");
        EXPECT_EQ(keys[4].value, password);
    }
}

// One translation case. A refused case expects the string alternative holding the refusal's text.
// security defaults to no certificate check.
struct TranslateCase {
    const char* what;
    const char* driver;
    const char* input;
    std::string expected;  // the driver's connection string, or the refusal's line
    bool refused = false;
    platform::odbc::ConnectionSecurity security = {};
};

TEST(ConnectionString, TranslationForOdbcDrivers) {
    // The FreeTDS cases are selected by its driver path; the Microsoft driver by its registered
    // name.
    const std::string tds = std::string(platform::odbc::kFreeTdsDriverPath);
    const std::string ms = "ODBC Driver 18 for SQL Server";
    // FreeTDS gets required encryption, TDS 7.4 and UTF-8 as a tail after the login keys. Without
    // a check, the other driver gets Encrypt=yes with the server certificate trusted.
    const std::string tail = "Encryption=require;TDS_Version=7.4;ClientCharset=UTF-8;";
    const std::string msTail = "Encrypt=yes;TrustServerCertificate=yes;";
    // A plain host gets FreeTDS' separate Port=1433. A host\instance gets no port, so the driver
    // can look the instance up. Provider is dropped in every case.
    const TranslateCase cases[] = {
        {"host, provider dropped", tds.c_str(),
         "Provider=sqloledb.1;Server=db1;Database=Orders;UID=demo;Pwd=demo;",
         "DRIVER={" + tds + "};Server=db1;Port=1433;Database=Orders;UID=demo;PWD=demo;" + tail},
        {"host,port splits for FreeTDS", tds.c_str(),
         "Provider=sqloledb.1;Server=127.0.0.1,14330;Database=Orders;UID=a;Pwd=b;",
         "DRIVER={" + tds + "};Server=127.0.0.1;Port=14330;Database=Orders;UID=a;PWD=b;" + tail},
        {"host\\instance stays for the driver to resolve", tds.c_str(),
         "Provider=sqloledb.1;Server=db1\\SQLEXPRESS;Database=Orders;UID=a;Pwd=b;",
         "DRIVER={" + tds + "};Server=db1\\SQLEXPRESS;Database=Orders;UID=a;PWD=b;" + tail},
        {"tcp: and . are read before the driver sees them", tds.c_str(),
         "Provider=sqloledb.1;Server=tcp:.,1500;Database=d;UID=a;Pwd=b;",
         "DRIVER={" + tds + "};Server=localhost;Port=1500;Database=d;UID=a;PWD=b;" + tail},
        {"trusted connection becomes the driver's integrated login", tds.c_str(),
         "Provider=sqloledb.1;Server=db1;Database=Orders;Trusted_connection=YES;",
         "DRIVER={" + tds + "};Server=db1;Port=1433;Database=Orders;Trusted_Connection=Yes;" +
             tail},
        {"FreeTDS reads braces up to the first }; and keeps } single", tds.c_str(),
         "Provider=sqloledb.1;Server=h;Database=d;UID={u;1};Pwd={a;b}}c}}};",
         "DRIVER={" + tds + "};Server=h;Port=1433;Database=d;UID={u;1};PWD={a;b}c}};" + tail},
        {"a value holding }; cannot be given to FreeTDS", tds.c_str(),
         "Provider=sqloledb.1;Server=h;Database=d;UID=u;Pwd={x}};Server=elsewhere};",
         "The user name or password holds \"};\", which the driver cannot read.", true},
        {"other drivers double } inside braces", ms.c_str(),
         "Provider=sqloledb.1;Server=h;Database=d;UID=u;Pwd={x}};y};",
         "DRIVER={" + ms + "};Server=h;Database=d;UID=u;PWD={x}};y};" + msTail},
        {"a port that is no number cannot connect", tds.c_str(),
         "Provider=sqloledb.1;Server=h,x1;Database=d;UID=u;Pwd=p;",
         "The port after the comma must be a number from 1 to 65535.", true},
        {"another driver keeps host,port and gets its own encryption keys", ms.c_str(),
         "Provider=sqloledb.1;Server=db1,1433;Database=Orders;UID=a;Pwd=b;",
         "DRIVER={" + ms + "};Server=db1,1433;Database=Orders;UID=a;PWD=b;" + msTail},
        {"another driver checks the certificate when asked",
         ms.c_str(),
         "Provider=sqloledb.1;Server=db1\\SQLEXPRESS;Database=Orders;UID=a;Pwd=b;",
         "DRIVER={" + ms +
             "};Server=db1\\SQLEXPRESS;Database=Orders;UID=a;PWD=b;Encrypt=yes;"
             "TrustServerCertificate=no;",
         false,
         {true}},
        {"FreeTDS checks the certificate through its own section",
         tds.c_str(),
         "Provider=sqloledb.1;Server=db1,1500;Database=Orders;UID=a;Pwd=b;",
         "DRIVER={" + tds + "};Servername=quillon;Database=Orders;UID=a;PWD=b;ClientCharset=UTF-8;",
         false,
         {true}},
        {"a named pipe is refused before anything is sent", tds.c_str(),
         "Provider=sqloledb.1;Server=np:\\\\db1\\pipe\\sql\\query;Database=d;UID=u;Pwd=p;",
         "Named pipes (np:) are a Windows transport that this system cannot use. Write the server "
         "as host, host,port or host\\instance.",
         true},
    };
    // A refused translation must be the string alternative. A successful one prints any refusal on
    // failure before the connection string is compared.
    for (const auto& c : cases) {
        const auto translated = platform::odbc::TranslateConnectionString(
            c.input, platform::odbc::DriverNamed(c.driver), c.security);
        // In the brace case the input password {a;b}}c}}} stands for a;b}c}. FreeTDS ends a braced
        // value at the first };, so it is written back as {a;b}c}} without doubling. A value
        // holding }; has no form FreeTDS can read, so it is refused.
        if (c.refused) {
            ASSERT_TRUE(std::holds_alternative<std::string>(translated)) << c.what;
            EXPECT_EQ(std::get<std::string>(translated), c.expected) << c.what;
        } else {
            // With the check on, FreeTDS gets Servername=quillon in place of the address and
            // encryption keys. Those move to the config section tested next.
            ASSERT_TRUE(std::holds_alternative<platform::odbc::DriverConnection>(translated))
                << c.what << ": " << std::get<std::string>(translated);
            EXPECT_EQ(std::get<platform::odbc::DriverConnection>(translated).connectionString,
                      c.expected)
                << c.what;
        }
    }
}

// The certificate checks FreeTDS takes only from a freetds.conf: the connection's own section.
TEST(ConnectionString, FreeTdsCertificateChecksGoToItsOwnSection) {
    // With the check on, every setting FreeTDS needs for the check goes into a [quillon] section:
    // the address, TDS version, required encryption, the system CA file and the host-name check.
    const auto driver = platform::odbc::DriverNamed(platform::odbc::kFreeTdsDriverPath);
    const struct {
        const char* server;
        const char* where;
    } cases[] = {
        {"db1,1500", "\thost = db1\n\tport = 1500\n"},
        {"db1\\SQLEXPRESS", "\thost = db1\n\tinstance = SQLEXPRESS\n"},
        {"(local)", "\thost = localhost\n\tport = 1433\n"},
    };
    for (const auto& c : cases) {
        const auto translated = platform::odbc::TranslateConnectionString(
            std::string("Server=") + c.server + ";Database=d;UID=u;Pwd=p;", driver, {true});
        ASSERT_TRUE(std::holds_alternative<platform::odbc::DriverConnection>(translated));
        // host,port becomes host and port lines, and host\instance becomes host and instance
        // lines. (local) becomes localhost with the default port 1433.
        EXPECT_EQ(std::get<platform::odbc::DriverConnection>(translated).freeTdsConfig,
                  std::string("[quillon]\n") + c.where +
                      "\ttds version = 7.4\n\tencryption = require\n\tca file = system\n"
                      "\tcheck certificate hostname = yes\n")
            << c.server;
    }
    // Without the checks the connection string says everything.
    const auto plain =
        platform::odbc::TranslateConnectionString("Server=db1;Database=d;", driver, {false});
    EXPECT_EQ(std::get<platform::odbc::DriverConnection>(plain).freeTdsConfig, "");
}

// Server names as users copy them from their other tools, and where each leads.
TEST(ServerNames, EveryFormAsWritten) {
    using platform::odbc::ServerAddress;
    // address holds the expected reading. For a refusal, only the start of the message is
    // compared.
    const struct {
        const char* written;
        std::optional<ServerAddress> address;  // nullopt: refused
        const char* refusalStart = "";
    } cases[] = {
        {"db1", ServerAddress{"db1", std::nullopt, ""}},
        {" db1 , 1500 ", ServerAddress{"db1", 1500, ""}},
        {"db1\\SQLEXPRESS", ServerAddress{"db1", std::nullopt, "SQLEXPRESS"}},
        {"db1\\SQLEXPRESS,1500", ServerAddress{"db1", 1500, "SQLEXPRESS"}},
        {"tcp:db1,1433", ServerAddress{"db1", 1433, ""}},
        {"TCP:db1", ServerAddress{"db1", std::nullopt, ""}},
        {"tcp:db1\\INST", ServerAddress{"db1", std::nullopt, "INST"}},
        {".", ServerAddress{"localhost", std::nullopt, ""}},
        {"(LOCAL)", ServerAddress{"localhost", std::nullopt, ""}},
        {"localhost,1500", ServerAddress{"localhost", 1500, ""}},
        {".\\SQLEXPRESS", ServerAddress{"localhost", std::nullopt, "SQLEXPRESS"}},
        {"(local)\\SQLEXPRESS", ServerAddress{"localhost", std::nullopt, "SQLEXPRESS"}},
        {"tcp:.,1500", ServerAddress{"localhost", 1500, ""}},
        {"::1", ServerAddress{"::1", std::nullopt, ""}},
        {"fe80::1%eth0,1500", ServerAddress{"fe80::1%eth0", 1500, ""}},
        {"[::1],1500", ServerAddress{"::1", 1500, ""}},
        {"db.example.com", ServerAddress{"db.example.com", std::nullopt, ""}},
        {"np:\\\\db1\\pipe\\sql\\query", std::nullopt, "Named pipes (np:)"},
        {"NP:db1", std::nullopt, "Named pipes (np:)"},
        {"lpc:.", std::nullopt, "Shared memory (lpc:)"},
        {"(localdb)\\MSSQLLocalDB", std::nullopt, "LocalDB runs only on Windows"},
        {"admin:db1", std::nullopt, "The dedicated administrator connection"},
        {"db1,0", std::nullopt, "The port after the comma"},
        {"db1,65536", std::nullopt, "The port after the comma"},
        {"db1,", std::nullopt, "The port after the comma"},
        {"db1\\", std::nullopt, "The instance name after"},
        {"", std::nullopt, "The server name is empty."},
        {"tcp:,1500", std::nullopt, "The server name is empty."},
    };
    // The rows show that spaces around host and port are trimmed and that tcp: is accepted in any
    // case and dropped. . and (local) read as localhost. Brackets are removed from an IPv6
    // address, but a zone index is kept. Ports outside 1 to 65535 or left empty are refused, and
    // Windows-only transports get their own refusal text.
    for (const auto& c : cases) {
        // ReadServerName returns either the parsed address or the refusal's text.
        const auto read = platform::odbc::ReadServerName(c.written);
        if (c.address) {
            ASSERT_TRUE(std::holds_alternative<ServerAddress>(read))
                << c.written << ": " << std::get<std::string>(read);
            // The whole address is compared, so host, port and instance must all match.
            EXPECT_EQ(std::get<ServerAddress>(read), *c.address) << c.written;
        } else {
            ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.written;
            // Comparing only the start lets the rest of each refusal's wording change.
            EXPECT_TRUE(std::get<std::string>(read).starts_with(c.refusalStart))
                << c.written << ": " << std::get<std::string>(read);
        }
    }
}

// ---- OpenDatabase and CloseDatabase ----

TEST(OpenDatabase, FailedOpenTellsTheUserAndLeavesNoContext) {
    // acceptOpen false makes the fake server refuse every open.
    FakeServer server;
    server.acceptOpen = false;
    FakeClient client(server);
    quillon::testing::RecordingMessageBox messages;
    NoYield yield;
    std::unique_ptr<ConnectionContext> context;
    // A failed open leaves the context null and shows one message captioned Connect.
    EXPECT_FALSE(OpenDatabase(context, client, "Provider=sqloledb.1;Server=x;  ", messages, yield));
    EXPECT_EQ(context, nullptr);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].caption, "Connect");
    EXPECT_EQ(messages.messages[0].text, "Can not connect to server !!!");
    // The trailing spaces were trimmed before the client opened the connection.
    EXPECT_EQ(server.opened, std::vector<std::string>{"Provider=sqloledb.1;Server=x;"});
}

// A client that was not initialised still yields a context. No open is attempted and no message is
// shown.
TEST(OpenDatabase, UninitialisedClientLeavesAContextWithoutConnectionSilently) {
    FakeServer server;
    FakeClient client(server, /*initialised=*/false);
    quillon::testing::RecordingMessageBox messages;
    NoYield yield;
    std::unique_ptr<ConnectionContext> context;
    EXPECT_FALSE(OpenDatabase(context, client, "x", messages, yield));
    ASSERT_NE(context, nullptr);
    // The context exists but reports no connection, so callers must check Connected and not rely
    // on the pointer alone.
    EXPECT_FALSE(context->Connected());
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(server.opened.empty());
}

// Opening again on a live context closes the old connection first.
TEST(OpenDatabase, ReconnectClosesTheOldConnectionAndCloseDatabaseDiscardsIt) {
    FakeServer server;
    FakeClient client(server);
    quillon::testing::RecordingMessageBox messages;
    NoYield yield;
    std::unique_ptr<ConnectionContext> context;
    ASSERT_TRUE(OpenDatabase(context, client, "first", messages, yield));
    ASSERT_TRUE(context->Connected());
    ASSERT_TRUE(OpenDatabase(context, client, "second", messages, yield));
    // The first connection was closed when the second was opened.
    EXPECT_EQ(server.closes, 1);
    // CloseDatabase closes the second connection and nulls the context. A further call on the null
    // context does nothing.
    CloseDatabase(context);
    EXPECT_EQ(context, nullptr);
    EXPECT_EQ(server.closes, 2);
    CloseDatabase(context);  // nothing to do
    EXPECT_EQ(server.closes, 2);
}

// answers maps a query's exact text to its columns and rows. After a successful open, the only
// query sent is the default-schema question.
TEST(OpenDatabase, AsksTheLoginsDefaultSchemaOnceTheConnectionIsOpen) {
    FakeServer server;
    server.answers["SELECT SCHEMA_NAME() AS result"] = {{"result"}, {{std::string("sales")}}};
    FakeClient client(server);
    quillon::testing::RecordingMessageBox messages;
    NoYield yield;
    std::unique_ptr<ConnectionContext> context;
    ASSERT_TRUE(OpenDatabase(context, client, "first", messages, yield));
    // The default schema is stored in the context.
    EXPECT_EQ(context->defaultSchema, "sales");
    EXPECT_EQ(server.sent, std::vector<std::string>{"SELECT SCHEMA_NAME() AS result"});

    // A server that refuses the question leaves it unknown: every typed name is then qualified.
    server.answers.clear();
    // The reopened context must have an empty schema, not the earlier "sales".
    ASSERT_TRUE(OpenDatabase(context, client, "second", messages, yield));
    EXPECT_EQ(context->defaultSchema, "");
}

}  // namespace
}  // namespace quillon::db

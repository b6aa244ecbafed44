/*
 * Drives the connect window without its controls. Open loads the last logon from the settings and
 * opens the saved connections file. Ok writes the settings, builds and tests the connection string
 * into the shared connectionString, and on success may store the entries as a saved connection.
 * Pick copies a saved connection back into the entries. The destructor closes the file only when
 * Open opened it.
 */
#include "db/logon_window.h"

#include "db/connection_string.h"
#include "db/database_connection.h"
#include "platform/core/text.h"

namespace quillon::db {

LogonWindowLogic::LogonWindowLogic(settings::RegistrySettings& settings, std::string_view keyPath,
                                   std::string& connectionString,
                                   settings::DBConnectionsFile& connections, MessageBox& messages,
                                   DatabaseClient& client)
    : settings_(settings),
      keyPath_(keyPath),
      connectionString_(connectionString),
      connections_(connections),
      messages_(messages),
      client_(client) {}

LogonWindowLogic::~LogonWindowLogic() {
    // connectionsOpened_ holds what Open returned, so a file that did not open is not closed here.
    if (connectionsOpened_) {
        connections_.Close();
    }
}

void LogonWindowLogic::Open() {
    settings_.ReadGroup(logon, keyPath_);
    password.clear();
    statusInfo.clear();
    // Reopening the window reads the settings again but opens the file only once.
    if (!connectionsOpened_) {
        connectionsOpened_ = connections_.Open();
    }
}

std::string_view LogonWindowLogic::InitialFocus() const {
    const auto filled = [](const std::string& entry) { return !TrimTrailingBlanks(entry).empty(); };
    // Trusted connection on (any nonzero value) sends focus to the server entry; otherwise the
    // first blank entry gets it, e.g. server and database filled and user name blank gives
    // ?LOGON:USERNAME.
    if (logon.USETRUSTEDCONNECTION != 0 || !filled(logon.SERVER)) {
        return "?LOGON:SERVER";
    }
    if (!filled(logon.DATABASE)) {
        return "?LOGON:DATABASE";
    }
    if (!filled(logon.USERNAME)) {
        return "?LOGON:USERNAME";
    }
    return "?LOGON:PASSWORD";
}

bool LogonWindowLogic::Ok(LogonView& view) {
    settings_.WriteGroup(logon, keyPath_);  // before anything is tried; failures are ignored

    view.SetWaitCursor(true);
    statusInfo = kConnectingStatus;
    view.ShowStatus(statusInfo);

    // connectionString_ is overwritten before the test, so the caller's string holds the new text
    // even when the test fails.
    connectionString_ = BuildConnectionString(logon.SERVER, logon.DATABASE, logon.USERNAME,
                                              password, logon.USETRUSTEDCONNECTION == 1);
    bool proved = false;
    // With an uninitialised client nothing is tested and no message is shown; proved stays false
    // and OK returns false.
    if (client_.Initialised()) {
        std::string reason;
        proved = TestConnection(client_, connectionString_, &reason);
        if (!proved) {
            messages_.Show(kConnectCaption, ConnectFailedText(reason));
        }
    }

    statusInfo.clear();
    view.ShowStatus(statusInfo);
    view.SetWaitCursor(false);

    if (!proved) {
        return false;
    }
    if (logon.SAVECONNECTION == 1) {
        StoreSavedConnection();
    }
    return true;
}

void LogonWindowLogic::StoreSavedConnection() {
    // Letter case does not matter in the key: the names keep the case of their first save.
    auto& record = connections_.buffer;
    // The key is cleared and refilled with the trimmed server, database and user name before the
    // fetch; a hit only updates the password and trusted flag of the existing record.
    connections_.ClearKey(settings::ConnectionKey::KeyUnique);
    record.SERVER = TrimTrailingBlanks(logon.SERVER);
    record.DATABASE = TrimTrailingBlanks(logon.DATABASE);
    record.USERNAME = TrimTrailingBlanks(logon.USERNAME);
    if (connections_.Fetch(settings::ConnectionKey::KeyUnique)) {
        record.PWD = TrimTrailingBlanks(password);
        record.FLAGTRUSTEDCONN = logon.USETRUSTEDCONNECTION;
        connections_.Update(platform::store::Report::No);  // a failure is not reported
        return;
    }
    connections_.ClearRecord();
    record.SERVER = TrimTrailingBlanks(logon.SERVER);
    record.DATABASE = TrimTrailingBlanks(logon.DATABASE);
    record.USERNAME = TrimTrailingBlanks(logon.USERNAME);
    record.PWD = TrimTrailingBlanks(password);
    record.FLAGTRUSTEDCONN = logon.USETRUSTEDCONNECTION;
    connections_.Insert(platform::store::Report::No);
}

void LogonWindowLogic::Pick(const settings::ConnectionRecord& picked) {
    logon.SERVER = picked.SERVER;
    logon.DATABASE = picked.DATABASE;
    logon.USERNAME = picked.USERNAME;
    logon.USETRUSTEDCONNECTION = picked.FLAGTRUSTEDCONN;
    password = picked.PWD;
}

}  // namespace quillon::db

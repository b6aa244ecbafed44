/*
 * Declares the settings catalog-server starts with, the usage text that describes them, and
 * ParseOptions, which turns the arguments after the program name into either a filled
 * ServerOptions or a one-line error. ServerOptions starts from the defaults that kUsage quotes in
 * parentheses.
 */
#pragma once

// The command line of catalog-server.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "../engine/engine.h"
#include "conversation.h"

namespace catalog_server {

// The defaults match kUsage: port 1433, 100 connections, a 30000 ms login wait and a 60000 ms
// statement limit. A latencyMs of 0 adds no delay before answers.
struct ServerOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = 1433;
    std::vector<ScriptSource> databases;
    std::vector<tds::LoginCredentials> logins;  // demo:demo when none is given
    int latencyMs = 0;
    int maxConnections = 100;
    int loginTimeoutMs = 30'000;
    // 0 means a statement has no time limit, as kUsage states for --request-time-limit-ms.
    int requestTimeLimitMs = 60'000;
    std::string logFile;
    // On encrypts at least the login packet and whatever else the client asks for; Required
    // refuses clients that cannot encrypt.
    tds::EncryptionMode encryption = tds::EncryptionMode::On;
    std::string certificateFile;  // with keyFile; a self-signed certificate is made without them
    std::string keyFile;
    std::string instance;  // answered for by the SQL Server Browser on UDP browserPort
    std::uint16_t browserPort = 1434;
    bool help = false;
};

// A single literal with its lines joined by \n, so it prints in one piece. The figures in
// parentheses repeat ServerOptions' defaults, so changing a default means changing the text too.
inline constexpr const char* kUsage =
    "usage: catalog-server [--host 127.0.0.1] [--port N] --database NAME [--script FILE.sql ...]\n"
    "                      [--database NAME --script FILE.sql ...] [--login USER:PASSWORD ...]\n"
    "                      [--generate-tables N] [--latency-ms N] [--log FILE]\n"
    "                      [--max-connections N] [--login-timeout-ms N]\n"
    "                      [--request-time-limit-ms N] [--encryption off|on|required]\n"
    "                      [--certificate FILE.pem --key FILE.pem]\n"
    "                      [--instance NAME [--browser-port 1434]]\n"
    "\n"
    "Each connection is served by a thread of its own. At most --max-connections (100) are\n"
    "open at once; further ones are closed at once. A client that has not logged in within\n"
    "--login-timeout-ms (30000) is dropped. A statement still running after\n"
    "--request-time-limit-ms (60000; 0 for none) ends with an error, as it does when the\n"
    "client sends an attention, closes its socket, or the server is stopped.\n"
    "\n"
    "Encryption works as on SQL Server: 'on' (the default) encrypts what the client asks for, at\n"
    "least its login packet; 'required' encrypts every connection and refuses clients that\n"
    "cannot; 'off' answers that the server cannot encrypt. The certificate is self-signed, made\n"
    "at start for --host, unless --certificate and --key name PEM files.\n"
    "\n"
    "With --instance NAME the server is a named instance: it answers the SQL Server Browser's\n"
    "question for NAME on UDP --browser-port (1434) of --host with its TCP port, so that\n"
    "clients given HOST\\NAME find it.\n"
    "\n"
    "A --script DIR is a database project: its .sql files, in any order, each read after\n"
    "the files that create what it needs.\n";

// Parses the arguments after the program name; on error, a one-line message naming the problem.
std::variant<ServerOptions, std::string> ParseOptions(const std::vector<std::string_view>& args);

}  // namespace catalog_server

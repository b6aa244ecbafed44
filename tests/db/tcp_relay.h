#pragma once

// A TCP relay of the tests' own between a client and a server on loopback: it forwards every
// connection to the target and records every byte of both directions, so that a test can say
// what crossed the network.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillon::testing {

class TcpRelay {
public:
    // Listens on 127.0.0.1 (a free port) and forwards to targetHost:targetPort. Null, with
    // `error` set, when it cannot.
    static std::unique_ptr<TcpRelay> Start(const std::string& targetHost, int targetPort,
                                           std::string& error);
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    int port() const { return port_; }
    // "127.0.0.1,PORT", as a connection string's Server value.
    std::string ServerValue() const;

    // Waits (up to ten seconds) until every connection accepted so far has been closed by both
    // sides, so that nothing is still on its way; false when that did not happen.
    bool WaitUntilIdle();
    std::vector<std::uint8_t> FromClients() const;
    std::vector<std::uint8_t> FromServers() const;
    int Connections() const;

private:
    TcpRelay() = default;
    void Run();

    std::string targetHost_;
    int targetPort_ = 0;
    int listener_ = -1;
    int stopRead_ = -1;
    int stopWrite_ = -1;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::uint8_t> fromClients_;
    std::vector<std::uint8_t> fromServers_;
    int connections_ = 0;
    int open_ = 0;
};

}  // namespace quillon::testing

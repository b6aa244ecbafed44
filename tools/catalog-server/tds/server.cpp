/*
 * Serves TDS clients over TCP. Listen binds the socket, and for a named instance also the UDP
 * browser socket. Run polls those sockets and a stop descriptor, starts one thread per accepted
 * client to run Serve, and joins ended threads through ReapFinished and CloseAll. Serve reads
 * whole messages through a Channel into a MessageAssembler and hands each one to a Conversation.
 * It then applies latency and cancellation, sends the reply, and starts or stops TLS as the reply
 * asks. mutex_ guards the connection list and each connection's socket; stopping_ and each
 * finished flag are atomics read across threads.
 */
#include "server.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <vector>

#include "browser_socket.h"
#include "channel.h"
#include "packet.h"

namespace catalog_server {
namespace {

using Clock = std::chrono::steady_clock;

// Largest request accepted: a LOGIN7 is capped at 128 KiB by the protocol; batches and calls
// may be long, but not unbounded.
constexpr std::size_t kMaxLoginMessage = 128 * 1024;
// Applies only after login. Serve switches the assembler between this cap and kMaxLoginMessage
// after each reply.
constexpr std::size_t kMaxRequestMessage = 64 * 1024 * 1024;
// Keeps each log entry on one line with its tab-separated fields intact. A tab inside a statement
// becomes the two characters \t, and backslashes are doubled so an escaped tab cannot be confused
// with a literal backslash followed by t. All other characters pass through unchanged.
std::string EscapeForLog(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

// Closes any descriptor already held before taking over the other's. Self-assignment is skipped,
// because it would close the very descriptor being kept.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = other.Release();
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// Hands back the descriptor without closing it and leaves this object holding -1, so the
// destructor will not close it.
int UniqueFd::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

RequestLog::~RequestLog() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

// Opens in append mode, so a restart adds to an existing log. On failure, Record and Note go on
// without a file and Record still counts.
bool RequestLog::Open(const std::string& path, std::string* error) {
    file_ = std::fopen(path.c_str(), "a");
    if (file_ == nullptr) {
        *error = "cannot open log file " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void RequestLog::Record(tds::RequestKind kind, const std::string& what, std::int64_t rows,
                        double ms) {
    // The count is bumped before the file check, so Summary reports requests even when no log file
    // was opened.
    counts_[static_cast<std::size_t>(kind)].fetch_add(1, std::memory_order_relaxed);
    if (file_ == nullptr) {
        return;
    }
    // The line is built outside the lock, and only the write and flush are serialised. Lines from
    // different connection threads therefore never interleave.
    const std::string line = std::string(tds::RequestKindName(kind)) + "\t" + EscapeForLog(what) +
                             "\t" + std::to_string(rows) + "\t";
    std::lock_guard lock(mutex_);
    // The duration is printed with three decimals, so 2.5 ms becomes 2.500. The flush makes each
    // line visible at once.
    std::fprintf(file_, "%s%.3f\n", line.c_str(), ms);
    std::fflush(file_);
}

void RequestLog::Note(const std::string& line) {
    if (file_ == nullptr) {
        return;
    }
    std::lock_guard lock(mutex_);
    std::fprintf(file_, "%s\n", EscapeForLog(line).c_str());
    std::fflush(file_);
}

std::string RequestLog::Summary() const {
    std::string text = "requests:";
    // Walks every RequestKind index in order, putting a space before the first kind and ", "
    // before each one after it.
    for (int i = 0; i < tds::kRequestKindCount; ++i) {
        text += std::string(i == 0 ? " " : ", ") +
                tds::RequestKindName(static_cast<tds::RequestKind>(i)) + " " +
                std::to_string(counts_[static_cast<std::size_t>(i)].load());
    }
    return text;
}

Server::Server(const Catalog& catalog, tds::ConversationConfig config, ListenSettings settings,
               RequestLog& log)
    : catalog_(catalog), config_(std::move(config)), settings_(std::move(settings)), log_(log) {}

Server::~Server() {
    CloseAll();
}

// Resolves host and port passively and tries IPv4 addresses before IPv6 ones, keeping the first
// that binds and listens. If none works, the error carries the last failure's reason. With port 0
// the kernel picks a port, and port_ reads it back.
bool Server::Listen(std::string* error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(settings_.port);
    if (const int rc = ::getaddrinfo(settings_.host.c_str(), service.c_str(), &hints, &found);
        rc != 0) {
        *error = "cannot resolve " + settings_.host + ": " + ::gai_strerror(rc);
        return false;
    }
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
    std::string reason = "no address";
    // IPv4 first: "localhost" should take 127.0.0.1, where clients look first.
    std::vector<const addrinfo*> candidates;
    for (const int family : {AF_INET, AF_INET6}) {
        for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
            if (a->ai_family == family) {
                candidates.push_back(a);
            }
        }
    }
    for (const addrinfo* a : candidates) {
        UniqueFd fd(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
        if (!fd) {
            reason = std::strerror(errno);
            continue;
        }
        const int on = 1;
        ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fd.Get(), a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd.Get(), 128) != 0) {
            reason = std::strerror(errno);
            continue;
        }
        sockaddr_storage bound{};
        socklen_t length = sizeof bound;
        ::getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&bound), &length);
        port_ = ntohs(bound.ss_family == AF_INET6
                          ? reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port
                          : reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
        listener_ = std::move(fd);
        // Once TCP is listening, a named instance also needs its browser socket. If that fails,
        // Listen fails too, though listener_ has already been kept.
        return settings_.instance.empty() || ListenAsBrowser(error);
    }
    *error = "cannot listen on " + settings_.host + ":" + service + ": " + reason;
    return false;
}

// The advertised entry carries the upper-cased host name, the instance name and port_. It must
// therefore run after Listen has read port_ back.
bool Server::ListenAsBrowser(std::string* error) {
    auto browser = std::make_unique<BrowserSocket>();
    if (!browser->Open(settings_.host, settings_.browserPort, error)) {
        return false;
    }
    browser_ = std::move(browser);
    // The buffer is zeroed and gethostname gets one byte less than its size, so the name stays
    // terminated even when truncated.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    browserInstance_ = {host, settings_.instance, "15.0.4322.0", port_};
    for (char& c : browserInstance_.serverName) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return true;
}

// fds always has three entries, but poll is given 2 without a browser socket, so the unused -1
// slot is not watched.
void Server::Run(int stopFd) {
    for (;;) {
        pollfd fds[3] = {{listener_.Get(), POLLIN, 0},
                         {stopFd, POLLIN, 0},
                         {browser_ ? browser_->Fd() : -1, POLLIN, 0}};
        // Wakes now and then to join the threads of connections that ended.
        const int ready = ::poll(fds, browser_ ? 3 : 2, 1000);
        if (ready == 0) {
            ReapFinished();
            continue;
        }
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        // Any event on the stop descriptor, even a hang-up, ends the loop before a waiting client
        // is accepted.
        if (fds[1].revents != 0) {
            break;
        }
        if (browser_ && (fds[2].revents & POLLIN) != 0) {
            browser_->AnswerOne(browserInstance_);
        }
        if ((fds[0].revents & POLLIN) == 0) {
            continue;
        }
        UniqueFd client(::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!client) {
            continue;  // the client left before being accepted, or out of descriptors
        }
        const int on = 1;
        ::setsockopt(client.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // Joining ended threads before the count below keeps closed connections from counting
        // against maxConnections.
        ReapFinished();
        std::lock_guard lock(mutex_);
        // With maxConnections 100 and 100 connections still running, the 101st client is noted in
        // the log and closed when client leaves scope.
        if (connections_.size() >= static_cast<std::size_t>(settings_.maxConnections)) {
            log_.Note("refused a connection: " + std::to_string(settings_.maxConnections) +
                      " are open (--max-connections)");
            continue;  // `client` closes
        }
        auto connection = std::make_unique<Connection>();
        connection->socket = std::move(client);
        Connection& ref = *connection;
        const std::uint16_t spid = nextSpid_;
        // SPIDs run from 51 to 32000, then wrap: after 32000 the next one is 51.
        nextSpid_ = nextSpid_ >= 32000 ? 51 : static_cast<std::uint16_t>(nextSpid_ + 1);
        // The Connection lives on the heap, in a list, before its thread starts. The reference the
        // thread captures therefore stays valid until ReapFinished or CloseAll joins it.
        connections_.push_back(std::move(connection));
        ref.thread = std::thread([this, &ref, spid] {
            // Whatever goes wrong in one connection (an engine fault, memory) ends only it.
            try {
                Serve(ref, spid);
            } catch (const std::exception& e) {
                log_.Note("dropped connection " + std::to_string(spid) + ": " + e.what());
                ::shutdown(ref.socket.Get(), SHUT_RDWR);
            }
            {
                // Closed now, not when the thread is joined: the client must see the close.
                std::lock_guard lock(mutex_);
                ref.socket = UniqueFd();
            }
            // Set last, after the socket is closed, so ReapFinished only picks threads that are
            // done with the connection.
            ref.finished = true;
        });
    }
    // Closing the listener first stops new clients. stopping_ is set before CloseAll, so running
    // statements see it in their stop check and end with an error.
    listener_ = UniqueFd();
    stopping_ = true;
    CloseAll();
}

// Moves finished connections out under the lock, then joins them after releasing it. Threads still
// closing their sockets under mutex_ are not held up by the joins.
void Server::ReapFinished() {
    std::list<std::unique_ptr<Connection>> done;
    {
        std::lock_guard lock(mutex_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            if ((*it)->finished) {
                done.splice(done.end(), connections_, it++);
            } else {
                ++it;
            }
        }
    }
    for (auto& connection : done) {
        connection->thread.join();
    }
}

// Runs both at the end of Run and from the destructor; the second call finds an empty list.
// Shutdown happens under mutex_, so it never overlaps a thread resetting its socket. A socket
// already reset holds -1, and shutdown simply fails on it.
void Server::CloseAll() {
    std::list<std::unique_ptr<Connection>> all;
    {
        std::lock_guard lock(mutex_);
        for (auto& connection : connections_) {
            // Wakes the thread from recv/poll; the descriptor is closed after the join.
            ::shutdown(connection->socket.Get(), SHUT_RDWR);
        }
        all.splice(all.end(), connections_);
    }
    for (auto& connection : all) {
        connection->thread.join();
    }
}

// Runs on the connection's own thread until the client leaves, a protocol, TLS or login-time error
// occurs, the server stops, or a reply asks to close. Every exit returns here, and the thread
// closes the socket afterwards.
void Server::Serve(Connection& connection, std::uint16_t spid) {
    const int fd = connection.socket.Get();
    Channel channel(fd);
    tds::Conversation conversation(catalog_, config_, spid);
    // Starts with the conversation's initial packet size and the login cap; both are updated after
    // every reply.
    tds::MessageAssembler assembler(conversation.PacketSize(), kMaxLoginMessage);
    tds::TlsScope tlsScope = tds::TlsScope::None;
    const auto drop = [&](const std::string& reason) {
        log_.Note("dropped connection " + std::to_string(spid) + ": " + reason);
        ::shutdown(fd, SHUT_RDWR);
    };
    // An attention counts only once logged in. Before login, an attention packet is left to go to
    // the conversation like any other message.
    const auto attentionWaiting = [&] {
        const tds::Message* next = assembler.Peek();
        return next != nullptr && next->type == tds::PacketType::Attention &&
               conversation.LoggedIn();
    };

    // A running statement looks, every few milliseconds, for an attention or the client's
    // close on the socket, and at the server's stop and the request's time limit.
    Clock::time_point deadline = Clock::time_point::max();
    Clock::time_point lastLook = Clock::now();
    bool clientGone = false;
    // The check given to the conversation while a statement runs. The stop flag and the deadline
    // are tested on every call. The socket is polled at most once per 5 ms, so calls 1 ms apart
    // poll about every fifth time.
    conversation.SetStopCheck([&]() -> std::optional<SqlError> {
        const auto stop = [](std::string message) {
            return SqlError{50000, 1, 16, 1, std::move(message)};
        };
        if (stopping_) {
            return stop("catalog-server is stopping.");
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            return stop("catalog-server stopped the statement at its time limit of " +
                        std::to_string(settings_.requestTimeLimitMs) +
                        " ms (--request-time-limit-ms).");
        }
        if (now - lastLook < std::chrono::milliseconds(5)) {
            return std::nullopt;
        }
        lastLook = now;
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 0) > 0) {
            // A failed Receive here means the client closed or broke the stream. clientGone makes
            // the main loop drop the connection once Handle returns.
            if (!channel.Receive(assembler)) {
                clientGone = true;
                return stop("the client left.");
            }
            if (attentionWaiting()) {
                return stop("cancelled by the client.");
            }
        }
        return std::nullopt;
    });

    // Fixed once per connection: PRELOGIN, the TLS handshake and LOGIN7 must all finish within
    // loginTimeoutMs of the start of Serve.
    const Clock::time_point loginDue =
        Clock::now() + std::chrono::milliseconds(settings_.loginTimeoutMs);
    for (;;) {
        while (!assembler.HasMessage()) {
            if (!conversation.LoggedIn()) {
                // Rounded up, so 0.2 ms left still waits 1 ms instead of timing out early. With
                // nothing left, ready is 0 and the client is dropped.
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(loginDue - Clock::now());
                pollfd pfd{fd, POLLIN, 0};
                const int ready =
                    left.count() <= 0 ? 0 : ::poll(&pfd, 1, static_cast<int>(left.count()));
                if (ready < 0 && errno == EINTR) {
                    continue;
                }
                if (ready == 0) {
                    drop("no login within " + std::to_string(settings_.loginTimeoutMs) +
                         " ms (--login-timeout-ms)");
                    return;
                }
            }
            // A clean close between messages, with nothing partial, returns without a log note.
            if (!channel.Receive(assembler)) {
                if (!assembler.Error().empty()) {
                    drop(assembler.Error());
                } else if (!channel.TlsError().empty()) {
                    drop(channel.TlsError());
                } else if (assembler.Partial()) {
                    drop("client left in the middle of a request");
                }
                return;
            }
        }
        const tds::Message message = *assembler.Next();
        const Clock::time_point start = Clock::now();
        // With a limit of 60000, a message handled from time t ends in error if it is still
        // running at t + 60 s. The deadline goes back to max afterwards, so the check cannot fire
        // between requests.
        deadline = settings_.requestTimeLimitMs > 0
                       ? start + std::chrono::milliseconds(settings_.requestTimeLimitMs)
                       : Clock::time_point::max();
        tds::Reply reply = conversation.Handle(message);
        deadline = Clock::time_point::max();
        // The request is logged with 0 rows, and no reply is sent to a client that left or a
        // server that stops.
        if (clientGone || stopping_) {
            log_.Record(reply.kind, reply.what, 0,
                        std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            drop(clientGone ? "client left during a request" : "server stopping");
            return;
        }
        if (!reply.dropReason.empty()) {
            drop(reply.dropReason);
            return;
        }
        // An attention already pulled in by the stop check cancels the answer even when no latency
        // is set.
        bool cancelled = attentionWaiting();
        if (settings_.latencyMs > 0) {
            // The slow network: the answer waits; an attention in the meantime cancels it.
            const Clock::time_point due = start + std::chrono::milliseconds(settings_.latencyMs);
            while (!cancelled) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now());
                if (left.count() <= 0) {
                    break;
                }
                pollfd pfd{fd, POLLIN, 0};
                if (::poll(&pfd, 1, static_cast<int>(left.count())) > 0) {
                    if (!channel.Receive(assembler)) {
                        if (!assembler.Error().empty()) {
                            drop(assembler.Error());
                        }
                        return;
                    }
                    cancelled = attentionWaiting();
                }
            }
        }
        if (cancelled) {
            // An attention came while the answer was pending (or stopped the statement).
            assembler.Next();
            // The cancelled request is logged here with 0 rows. The cancellation is logged as an
            // Attention after the send.
            log_.Record(reply.kind, reply.what, 0,
                        std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            reply.kind = tds::RequestKind::Attention;
            reply.what = "(cancelled the request above)";
            reply.rows = 0;
            reply.packets = conversation.CancelledReply();
        }
        if (tlsScope == tds::TlsScope::LoginOnly && message.type == tds::PacketType::Login7) {
            channel.StopTls();  // the login went encrypted; its answer and the rest do not
        }
        // Each request is logged even when the send fails; a failed send then ends the connection
        // without a note.
        const bool sent = channel.Send(reply.packets);
        log_.Record(reply.kind, reply.what, reply.rows,
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!sent) {
            return;
        }
        if (reply.close) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
        // TLS starts only after the plain reply that asked for it has gone out. The handshake
        // keeps to the same login deadline.
        if (reply.startTls != tds::TlsScope::None) {
            std::string error;
            if (!settings_.identity) {
                drop("no certificate for TLS");
                return;
            }
            if (!channel.StartTls(*settings_.identity, assembler, spid, loginDue, &error)) {
                drop(error);
                return;
            }
            tlsScope = reply.startTls;
        }
        // Follows the conversation: the negotiated packet size, and the larger message cap once
        // logged in.
        assembler.SetMaxPacketSize(conversation.PacketSize());
        assembler.SetMaxMessageSize(conversation.LoggedIn() ? kMaxRequestMessage
                                                            : kMaxLoginMessage);
    }
}

}  // namespace catalog_server

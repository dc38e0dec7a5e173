#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/base/FileDescriptor.h"

struct ssl_ctx_st;

namespace qm::testing {

// An HTTP(S) server on 127.0.0.1 (a port of the system's choice) for tests of a client: each
// connection is served by the next scripted exchange, one connection at a time, and the server
// records every request head and whether and when the client closed its side. Never listens on
// another address, so nothing reaches it from outside the machine.
class LoopbackHttpServer {
public:
    // A certificate chain and its key (PEM files) make the server speak TLS.
    struct Tls {
        std::string certificateFile;
        std::string keyFile;
    };

    // What one connection gets once its request head has arrived.
    struct Exchange {
        std::string response;               // the bytes sent back
        std::chrono::milliseconds pace{0};  // above zero: one byte at a time, this far apart
        bool holdOpen = false;              // then keep the connection until the client closes it
    };

    struct Connection {
        std::string request;  // the request head, up to and including its blank line
        std::optional<std::chrono::steady_clock::time_point> peerClosedAt;
        std::chrono::steady_clock::time_point acceptedAt;
    };

    explicit LoopbackHttpServer(std::optional<Tls> tls = std::nullopt);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // Queues the exchange of the next connection; a connection without one is closed unanswered.
    void script(Exchange exchange);
    // "http://127.0.0.1:<port>" or "https://...", followed by `path`.
    std::string url(std::string_view path) const;
    std::vector<Connection> connections() const;
    // Waits at most `limit` for the request head of connection `index`; whether it came.
    bool waitForRequest(std::size_t index, std::chrono::milliseconds limit) const;
    // Waits at most `limit` for the client to close connection `index`; whether it did.
    bool waitForPeerClose(std::size_t index, std::chrono::milliseconds limit) const;

    // A complete response with the status line, the headers given (each ending in CRLF), a
    // Content-Length when `withLength`, and the body.
    static std::string response(int status, std::string_view body, std::string_view headers = {},
                                bool withLength = true);

private:
    class Channel;
    void serve();
    void serveConnection(FileDescriptor socket);
    bool waitReadable(int fd) const;
    bool pause(std::chrono::milliseconds length) const;

    std::shared_ptr<ssl_ctx_st> tlsContext_;
    int port_ = 0;  // set while the listener is made, so declared before it
    FileDescriptor listener_;
    FileDescriptor stop_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::deque<Exchange> scripts_;
    std::vector<Connection> connections_;
    std::thread thread_;
};

}  // namespace qm::testing

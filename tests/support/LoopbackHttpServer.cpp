/*
 * Runs a scripted HTTP server on a thread of its own. serve() accepts one connection after another
 * and gives each to serveConnection, which reads the request head, takes the next exchange and
 * sends its response. The test's thread queues exchanges and reads or awaits the records; mutex_
 * guards both lists, and changed_ announces new requests and closes. Waits for input and pauses
 * also watch stop_, through which the destructor ends the thread. An exchange has to be queued
 * before the request head is complete, or the connection closes unanswered.
 */
#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <stdexcept>

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace qm::testing {

namespace {

FileDescriptor loopbackListener(int& port) {
    FileDescriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.isOpen()) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname reads back below. As the socket
    // already listens on return, a client can connect before the server thread first accepts.
    address.sin_port = 0;
    if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket.get(), 8) != 0) {
        throw std::runtime_error("bind or listen on 127.0.0.1 failed");
    }
    socklen_t length = sizeof address;
    ::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return socket;
}

const char* statusReason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 304:
            return "Not Modified";
        case 401:
            return "Unauthorized";
        default:
            return "Status";
    }
}

}  // namespace

// One accepted connection, plain or TLS.
class LoopbackHttpServer::Channel {
public:
    // A null context means a plain connection. Otherwise the TLS handshake runs right here, and
    // the caller has to check failed() before reading or writing.
    Channel(FileDescriptor socket, ssl_ctx_st* context) : socket_(std::move(socket)) {
        if (context == nullptr) return;
        ssl_ = SSL_new(context);
        SSL_set_fd(ssl_, socket_.get());
        if (SSL_accept(ssl_) != 1) {
            // OpenSSL keeps errors in a per-thread queue; emptying it keeps this failure from
            // being taken for one of a later connection.
            ERR_clear_error();
            failed_ = true;
        }
    }
    // Runs before socket_ is destroyed, so the TLS state goes first and the descriptor is closed
    // once, by its owner.
    ~Channel() {
        if (ssl_ != nullptr) SSL_free(ssl_);
    }
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    int fd() const { return socket_.get(); }
    bool failed() const { return failed_; }
    // Bytes that OpenSSL has already decrypted are invisible to poll, so waiting on the socket
    // alone could block while data is at hand.
    bool hasBuffered() const { return ssl_ != nullptr && SSL_pending(ssl_) > 0; }
    // Bytes read; 0 when the peer closed or the connection broke.
    long read(char* buffer, std::size_t size) {
        if (ssl_ != nullptr) return std::max(SSL_read(ssl_, buffer, static_cast<int>(size)), 0);
        return std::max<long>(::recv(socket_.get(), buffer, size, 0), 0);
    }
    bool write(std::string_view bytes) {
        if (ssl_ != nullptr) return SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size())) > 0;
        // MSG_NOSIGNAL makes a closed peer show up as a failed send instead of SIGPIPE. SSL_write
        // has no such flag, hence the ignored signal in the server's constructor.
        return ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<long>(bytes.size());
    }

private:
    FileDescriptor socket_;
    SSL* ssl_ = nullptr;
    bool failed_ = false;
};

LoopbackHttpServer::LoopbackHttpServer(std::optional<Tls> tls)
    : listener_(loopbackListener(port_)), stop_(::eventfd(0, EFD_CLOEXEC)) {
    if (tls) {
        // A client that gives up mid-write must not end the test process through SIGPIPE.
        ::signal(SIGPIPE, SIG_IGN);
        tlsContext_.reset(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
        if (SSL_CTX_use_certificate_chain_file(tlsContext_.get(), tls->certificateFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(tlsContext_.get(), tls->keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
            throw std::runtime_error("the test server's certificate or key does not load");
        }
    }
    // Started last, because the thread uses the other members at once, and because a throw above
    // must not leave a running thread behind.
    thread_ = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // Nothing reads the eventfd, so it stays readable after this one write and every later wait
    // sees the stop as well. The join keeps the members alive until the thread is done with them.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(stop_.get(), &one, sizeof one);
    thread_.join();
}

void LoopbackHttpServer::script(Exchange exchange) {
    const std::lock_guard lock(mutex_);
    scripts_.push_back(std::move(exchange));
}

std::string LoopbackHttpServer::url(std::string_view path) const {
    return std::string(tlsContext_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<LoopbackHttpServer::Connection> LoopbackHttpServer::connections() const {
    const std::lock_guard lock(mutex_);
    return connections_;
}

bool LoopbackHttpServer::waitForRequest(std::size_t index, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    // The head is stored in one step, so a non-empty request is a complete one. An index that has
    // not been accepted yet is simply waited for.
    return changed_.wait_for(lock, limit,
                             [&] { return index < connections_.size() && !connections_[index].request.empty(); });
}

bool LoopbackHttpServer::waitForPeerClose(std::size_t index, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(
        lock, limit, [&] { return index < connections_.size() && connections_[index].peerClosedAt.has_value(); });
}

// For 200 and "hi" this gives the status line "HTTP/1.1 200 OK", "Content-Length: 2", "Connection:
// close", a blank line and "hi". The connection header matches the server's one exchange per
// connection.
std::string LoopbackHttpServer::response(int status, std::string_view body, std::string_view headers, bool withLength) {
    std::string text = "HTTP/1.1 " + std::to_string(status) + " " + statusReason(status) + "\r\n";
    text += headers;
    if (withLength) text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    text += "Connection: close\r\n\r\n";
    text += body;
    return text;
}

// False means stop, even if `fd` is readable too. A hangup on `fd` returns true, so that the
// following read can detect the close.
bool LoopbackHttpServer::waitReadable(int fd) const {
    pollfd watched[2] = {{fd, POLLIN, 0}, {stop_.get(), POLLIN, 0}};
    while (::poll(watched, 2, -1) < 0) {
    }
    return (watched[1].revents & POLLIN) == 0;
}

// True only if the whole length passed without a stop.
bool LoopbackHttpServer::pause(std::chrono::milliseconds length) const {
    pollfd watched{stop_.get(), POLLIN, 0};
    return ::poll(&watched, 1, static_cast<int>(length.count())) == 0;
}

void LoopbackHttpServer::serve() {
    while (waitReadable(listener_.get())) {
        FileDescriptor accepted(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (accepted.isOpen()) serveConnection(std::move(accepted));
    }
}

void LoopbackHttpServer::serveConnection(FileDescriptor socket) {
    std::size_t index = 0;
    {
        // Recorded before the handshake, so a connection whose handshake fails has an index too.
        const std::lock_guard lock(mutex_);
        index = connections_.size();
        connections_.push_back({.request = {}, .peerClosedAt = {}, .acceptedAt = std::chrono::steady_clock::now()});
    }
    // Takes mutex_ itself, so it must not be called while the lock is held.
    const auto peerClosed = [&] {
        const std::lock_guard lock(mutex_);
        connections_[index].peerClosedAt = std::chrono::steady_clock::now();
        changed_.notify_all();
    };
    Channel channel(std::move(socket), tlsContext_.get());
    if (channel.failed()) return peerClosed();

    std::string head;
    char buffer[4096];
    // Searches everything received so far, so a blank line split between two reads is still found.
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (!channel.hasBuffered() && !waitReadable(channel.fd())) return;
        const long count = channel.read(buffer, sizeof buffer);
        if (count == 0) return peerClosed();
        head.append(buffer, static_cast<std::size_t>(count));
    }
    // The exchange is moved out under the lock and sent after it is released, so a slow response
    // does not block the test's calls.
    std::optional<Exchange> exchange;
    {
        const std::lock_guard lock(mutex_);
        connections_[index].request = head;
        if (!scripts_.empty()) {
            exchange = std::move(scripts_.front());
            scripts_.pop_front();
        }
        changed_.notify_all();
    }
    if (!exchange) return;
    if (exchange->pace.count() > 0) {
        // At a pace of 20 ms, a response of 100 bytes takes about 2 seconds.
        for (const char byte : exchange->response) {
            if (!channel.write(std::string_view(&byte, 1))) return peerClosed();
            if (!pause(exchange->pace)) return;
        }
    } else if (!channel.write(exchange->response)) {
        return peerClosed();
    }
    if (!exchange->holdOpen) return;
    // Discards whatever else the client sends and waits for its close. Once a response has gone
    // out in full, only this loop records peerClosedAt, so waitForPeerClose then depends on
    // holdOpen.
    while (channel.hasBuffered() || waitReadable(channel.fd())) {
        if (channel.read(buffer, sizeof buffer) == 0) return peerClosed();
    }
}

}  // namespace qm::testing

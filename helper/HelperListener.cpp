#include "helper/HelperListener.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <system_error>
#include <thread>
#include <utility>

#include "core/system/UserEnvironment.h"
#include "helper/ConnectionPool.h"
#include "helper/HelperConnection.h"

namespace qm {

namespace {

int milliseconds(double seconds) { return static_cast<int>(std::lround(seconds * 1000)); }

// Errors that a wait may mend: the process or the system is out of descriptors or memory.
bool isShortage(int error) { return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM; }

// The uid of the connection's peer when it is a regular user's; none otherwise.
std::optional<uid_t> regularPeer(int connection) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return std::nullopt;
    if (!UserEnvironment::isRegularUser(credentials.uid)) return std::nullopt;
    return credentials.uid;
}

}  // namespace

HelperListener::HelperListener(FileDescriptor listening, ClientCheck check,
                               std::shared_ptr<const HelperService::Context> context, std::shared_ptr<IdleMonitor> idle,
                               HelperLimits limits, Pause pause)
    : listening_(std::move(listening)),
      check_(std::make_shared<const ClientCheck>(std::move(check))),
      context_(std::move(context)),
      idle_(std::move(idle)),
      limits_(limits),
      pause_(std::move(pause)) {}

void HelperListener::sleeping(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

void HelperListener::run() {
    ConnectionPool pool(limits_, [check = check_, context = context_, idle = idle_, limits = limits_](
                                     FileDescriptor connection, const ConnectionPool::FreePlace& freePlace) {
        HelperConnection::serve(std::move(connection), freePlace, *check, context, *idle, limits);
    });
    // When the first connection in the pool's line may be overdue, none while none waits: the pool
    // is asked only then, so that accepting does not take the lock its threads are about to need.
    std::optional<ConnectionPool::Clock::time_point> overdueAt;
    for (;;) {
        int timeout = milliseconds(limits_.idlePoll);
        if (overdueAt) {
            const auto now = ConnectionPool::Clock::now();
            if (*overdueAt <= now) {
                const auto next = pool.closeOverdue();
                overdueAt = next ? std::optional(now + *next) : std::nullopt;
            }
            if (overdueAt) {
                const auto next = std::chrono::ceil<std::chrono::milliseconds>(*overdueAt - now).count();
                timeout = std::min(timeout, static_cast<int>(next));
            }
        }
        pollfd entry{listening_.get(), POLLIN, 0};
        const int ready = ::poll(&entry, 1, timeout);
        if (ready < 0 && errno != EINTR) {
            if (!isShortage(errno)) throw std::system_error(errno, std::generic_category(), "waiting for clients");
            pause_(limits_.acceptPauseSeconds);
        }
        bool offered = false;
        if (ready > 0) {
            FileDescriptor connection(::accept4(listening_.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (connection.isOpen()) {
                idle_->touch();
                if (const auto uid = regularPeer(connection.get())) {
                    const auto until = pool.offer(std::move(connection), *uid);
                    // The line is in the order of the deadlines: an earlier one stays first.
                    if (until && !overdueAt) overdueAt = until;
                    offered = true;
                }
            } else if (isShortage(errno)) {
                // The connection stays in the socket's queue until a descriptor is free again.
                pause_(limits_.acceptPauseSeconds);
            } else if (errno != EINTR && errno != ECONNABORTED && errno != EAGAIN && errno != EPROTO) {
                throw std::system_error(errno, std::generic_category(), "accepting a client");
            }
        }
        // A connection just handed on is work in hand: asking would only take the locks again.
        if (!offered && pool.isIdle() && idle_->mayExit()) return;
    }
}

}  // namespace qm

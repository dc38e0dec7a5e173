#include "helper/HelperListener.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <system_error>
#include <thread>
#include <utility>

#include "core/system/UserEnvironment.h"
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

// Sets the listening socket not to block, so that of the threads woken for one connection only
// one takes it and the others go back to waiting.
bool nonBlocking(int listening) {
    const int flags = ::fcntl(listening, F_GETFL);
    return flags >= 0 && ::fcntl(listening, F_SETFL, flags | O_NONBLOCK) == 0;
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
      pause_(std::move(pause)),
      wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      takenByThreads_(wake_.isOpen() && nonBlocking(listening_.get())) {}

void HelperListener::sleeping(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

std::optional<ConnectionPool::Accepted> HelperListener::acceptOne(int listening, IdleMonitor& idle, const Pause& pause,
                                                                  double pauseSeconds) {
    FileDescriptor connection(::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection.isOpen()) {
        const int error = errno;
        if (isShortage(error)) {
            // The connection stays in the socket's queue until a descriptor is free again.
            pause(pauseSeconds);
        } else if (error != EINTR && error != ECONNABORTED && error != EAGAIN && error != EPROTO) {
            throw std::system_error(error, std::generic_category(), "accepting a client");
        }
        return std::nullopt;
    }
    idle.touch();
    const auto uid = regularPeer(connection.get());
    if (!uid) return std::nullopt;
    return ConnectionPool::Accepted{std::move(connection), *uid};
}

ConnectionPool::Intake HelperListener::intake() const {
    if (!takenByThreads_) return {};
    return {listening_.get(),
            [idle = idle_, pause = pause_, seconds = limits_.acceptPauseSeconds](int listening) {
                return acceptOne(listening, *idle, pause, seconds);
            },
            [wake = wake_.get()] {
                const std::uint64_t one = 1;
                [[maybe_unused]] const auto written = ::write(wake, &one, sizeof one);
            }};
}

void HelperListener::run() {
    ConnectionPool pool(
        limits_,
        [check = check_, context = context_, idle = idle_, limits = limits_](
            FileDescriptor connection, const ConnectionPool::FreePlace& freePlace) {
            HelperConnection::serve(std::move(connection), freePlace, *check, context, *idle, limits);
        },
        intake());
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
        // While the pool's threads take the connections themselves, the listener only waits to
        // be told to look again.
        const bool acceptsHere = pool.listenerAccepts();
        std::array<pollfd, 2> entries{{{wake_.get(), POLLIN, 0}, {listening_.get(), POLLIN, 0}}};
        const int ready = ::poll(entries.data(), acceptsHere ? 2 : 1, timeout);
        if (ready < 0 && errno != EINTR) {
            if (!isShortage(errno)) throw std::system_error(errno, std::generic_category(), "waiting for clients");
            pause_(limits_.acceptPauseSeconds);
        }
        if (ready > 0 && (entries[0].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto read = ::read(wake_.get(), &count, sizeof count);
        }
        bool offered = false;
        if (ready > 0 && acceptsHere && entries[1].revents != 0) {
            if (auto accepted = acceptOne(listening_.get(), *idle_, pause_, limits_.acceptPauseSeconds)) {
                const auto until = pool.offer(std::move(accepted->connection), accepted->uid);
                // The line is in the order of the deadlines: an earlier one stays first.
                if (until && !overdueAt) overdueAt = until;
                offered = true;
            }
        }
        // A connection just handed on is work in hand: asking would only take the locks again.
        if (!offered && pool.isIdle() && idle_->mayExit()) return;
    }
}

}  // namespace qm

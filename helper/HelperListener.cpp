#include "helper/HelperListener.h"

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <system_error>
#include <thread>
#include <utility>

#include "helper/HelperConnection.h"

namespace qm {

namespace {

int milliseconds(double seconds) { return static_cast<int>(std::lround(seconds * 1000)); }

}  // namespace

HelperListener::HelperListener(FileDescriptor listening, ClientCheck check,
                               std::shared_ptr<const HelperService::Context> context,
                               std::shared_ptr<IdleMonitor> idle, HelperLimits limits)
    : listening_(std::move(listening)),
      check_(std::make_shared<const ClientCheck>(std::move(check))),
      context_(std::move(context)),
      idle_(std::move(idle)),
      limits_(limits) {}

void HelperListener::run() {
    // Shared with the connection threads, which may outlive a return from here only by moments.
    const auto open = std::make_shared<std::atomic<std::size_t>>(0);
    for (;;) {
        pollfd entry{listening_.get(), POLLIN, 0};
        const int ready = ::poll(&entry, 1, milliseconds(limits_.idlePoll));
        if (ready < 0 && errno != EINTR) throw std::system_error(errno, std::generic_category(), "waiting for clients");
        if (ready > 0) {
            FileDescriptor connection(::accept4(listening_.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!connection.isOpen()) {
                if (errno != EINTR && errno != ECONNABORTED && errno != EAGAIN) {
                    throw std::system_error(errno, std::generic_category(), "accepting a client");
                }
                continue;
            }
            idle_->touch();
            if (open->load() >= limits_.maxConnections) continue;  // closed unanswered
            open->fetch_add(1);
            std::thread([connection = std::move(connection), check = check_, context = context_, idle = idle_,
                         limits = limits_, open]() mutable {
                HelperConnection::serve(std::move(connection), *check, std::move(context), *idle, limits);
                open->fetch_sub(1);
            }).detach();
        }
        if (open->load() == 0 && idle_->mayExit()) return;
    }
}

}  // namespace qm

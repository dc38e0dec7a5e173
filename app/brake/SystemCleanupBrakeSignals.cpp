/*
 * Turns two system events into handler calls from one thread, which sleeps in poll on a stop
 * eventfd, a netlink socket and the system bus. Each source is optional: without the bus or the
 * socket, the other still reports. Netlink messages serve only as a hint to read the routing table
 * again, and the remembered network state decides whether that is a return.
 */
#include "app/brake/SystemCleanupBrakeSignals.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include "app/brake/RouteTable.h"

namespace qm {

namespace {

// Gives back a closed descriptor when the socket cannot be made or bound.
FileDescriptor routeNotifications() {
    FileDescriptor socket(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE));
    if (!socket.isOpen()) return socket;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) socket.reset();
    return socket;
}

}  // namespace

SystemCleanupBrakeSignals::SystemCleanupBrakeSignals(Handler handler)
    : handler_(std::move(handler)), routes_(routeNotifications()), stop_(::eventfd(0, EFD_CLOEXEC)) {
    int status = 0;
    bus_ = SdBus::systemBus(status);
    if (bus_) {
        sd_bus_slot* slot = nullptr;
        // Asynchronous, so that a slow bus never holds up the app's launch.
        if (sd_bus_match_signal_async(bus_.get(), &slot, "org.freedesktop.login1", "/org/freedesktop/login1",
                                      "org.freedesktop.login1.Manager", "PrepareForSleep", preparingForSleep, nullptr,
                                      this) >= 0) {
            sleepSlot_.reset(slot);
        } else {
            bus_.reset();
        }
    }
    // The first report only records the state, so a network that is up at start triggers nothing.
    if (routes_.isOpen()) network_.update(RouteTable::read().hasUsableDefaultRoute());
    // Started last: from here on the bus connection is used by this thread alone. The route socket
    // was subscribed before the first table read, so a change in between is waiting in it.
    thread_ = std::jthread([this] { run(); });
}

SystemCleanupBrakeSignals::~SystemCleanupBrakeSignals() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(stop_.get(), &one, sizeof one);
}

// Called from sd_bus_process on the signal thread. logind sends true before sleep and false after
// it, so only false is a wake.
int SystemCleanupBrakeSignals::preparingForSleep(sd_bus_message* message, void* context, sd_bus_error*) {
    int sleeping = 0;
    if (sd_bus_message_read(message, "b", &sleeping) >= 0 && sleeping == 0) {
        static_cast<SystemCleanupBrakeSignals*>(context)->handler_(CleanupBrakeTrigger::wake);
    }
    return 0;
}

// Empties the socket first, so a burst of ten notifications costs one table read and at most one
// handler call.
void SystemCleanupBrakeSignals::reportNetwork() {
    alignas(nlmsghdr) char buffer[8192];
    bool changed = false;
    while (::recv(routes_.get(), buffer, sizeof buffer, MSG_DONTWAIT) > 0) changed = true;
    if (changed && network_.update(RouteTable::read().hasUsableDefaultRoute())) {
        handler_(CleanupBrakeTrigger::networkReturn);
    }
}

void SystemCleanupBrakeSignals::run() {
    for (;;) {
        if (bus_) {
            // sd-bus may hold messages it has already read from its socket, which poll would not
            // see, so they are all handled before sleeping.
            while (sd_bus_process(bus_.get(), nullptr) > 0) {
            }
        }
        pollfd watched[3] = {{stop_.get(), POLLIN, 0}, {routes_.get(), POLLIN, 0}, {-1, 0, 0}};
        // Asked anew each round, since the events sd-bus waits for change with its state. Without
        // a bus the entry keeps descriptor -1, which poll skips.
        if (bus_) watched[2] = {sd_bus_get_fd(bus_.get()), static_cast<short>(sd_bus_get_events(bus_.get())), 0};
        if (::poll(watched, 3, -1) < 0) continue;
        if ((watched[0].revents & POLLIN) != 0) return;
        if ((watched[1].revents & POLLIN) != 0) reportNetwork();
    }
}

}  // namespace qm

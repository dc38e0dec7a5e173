/*
 * Asks the kernel over one rtnetlink socket for its links and then its routes, and judges from the
 * two whether a default route leads out through a working link. read runs both dumps and fills the
 * link map and the list of outgoing interface indexes; hasUsableDefaultRoute joins them by index
 * afterwards. A table is a snapshot, so a later change shows only in a new read.
 */
#include "app/brake/RouteTable.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>

#include <functional>

#include "core/base/FileDescriptor.h"

namespace qm {

namespace {

// Sends one dump request and hands every answering message to `each` until the dump is done.
bool dumpRoutingMessages(int socket, std::uint16_t type, const std::function<void(const nlmsghdr&)>& each) {
    struct {
        nlmsghdr header;
        rtgenmsg body;
    } request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = type;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = type;
    // With the dump flag, an unspecified family asks for IPv4 and IPv6 routes together.
    request.body.rtgen_family = AF_UNSPEC;
    if (::send(socket, &request, sizeof request, 0) < 0) return false;
    alignas(nlmsghdr) char buffer[32768];
    // A dump may span several datagrams, each holding several messages. Reaching the end of one
    // buffer is therefore not the end of the dump; only NLMSG_DONE is.
    for (;;) {
        const auto received = ::recv(socket, buffer, sizeof buffer, 0);
        if (received <= 0) return false;
        auto length = static_cast<unsigned int>(received);
        for (auto* message = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(message, length);
             message = NLMSG_NEXT(message, length)) {
            if (message->nlmsg_type == NLMSG_DONE) return true;
            // Messages before the error have already been handed on, so the caller must discard
            // what it gathered when this returns false.
            if (message->nlmsg_type == NLMSG_ERROR) return false;
            each(*message);
        }
    }
}

void readRouteLinks(const nlmsghdr& message, std::vector<int>& defaultRouteLinks) {
    if (message.nlmsg_type != RTM_NEWROUTE) return;
    const auto* route = static_cast<const rtmsg*>(NLMSG_DATA(&message));
    // A destination length of 0 matches every address, which makes the route a default route. The
    // other two tests leave out defaults that reject or drop traffic and those outside the main
    // table.
    if (route->rtm_dst_len != 0 || route->rtm_type != RTN_UNICAST || route->rtm_table != RT_TABLE_MAIN) return;
    auto length = RTM_PAYLOAD(&message);
    for (auto* attribute = RTM_RTA(route); RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
        if (attribute->rta_type == RTA_OIF) {
            defaultRouteLinks.push_back(*static_cast<const int*>(RTA_DATA(attribute)));
        } else if (attribute->rta_type == RTA_MULTIPATH) {
            // A multipath route lists its links as next hops inside this one attribute, so a
            // default route over interfaces 2 and 3 adds both.
            auto remaining = static_cast<int>(RTA_PAYLOAD(attribute));
            // The remaining length is reduced before the hop advances, because the size to
            // subtract is that of the hop just handled.
            for (auto* hop = static_cast<const rtnexthop*>(RTA_DATA(attribute)); RTNH_OK(hop, remaining);
                 remaining -= NLMSG_ALIGN(hop->rtnh_len), hop = RTNH_NEXT(hop)) {
                defaultRouteLinks.push_back(hop->rtnh_ifindex);
            }
        }
    }
}

}  // namespace

bool RouteTable::hasUsableDefaultRoute() const {
    for (const int index : defaultRouteLinks) {
        // A route whose link is not in the map does not count, and repeated indexes do no harm
        // because one good link settles the answer.
        const auto link = links.find(index);
        if (link != links.end() && link->second.up && !link->second.loopback) return true;
    }
    return false;
}

RouteTable RouteTable::read() {
    RouteTable table;
    const FileDescriptor socket(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (!socket.isOpen()) return table;
    const bool read =
        dumpRoutingMessages(socket.get(), RTM_GETLINK,
                            [&](const nlmsghdr& message) {
                                if (message.nlmsg_type != RTM_NEWLINK) return;
                                const auto* link = static_cast<const ifinfomsg*>(NLMSG_DATA(&message));
                                table.links[link->ifi_index] = {
                                    .up = (link->ifi_flags & IFF_UP) != 0 && (link->ifi_flags & IFF_RUNNING) != 0,
                                    .loopback = (link->ifi_flags & IFF_LOOPBACK) != 0};
                            }) &&
        dumpRoutingMessages(socket.get(), RTM_GETROUTE,
                            [&](const nlmsghdr& message) { readRouteLinks(message, table.defaultRouteLinks); });
    // A half-read table is dropped, so a failed read looks like having no usable network.
    return read ? table : RouteTable{};
}

}  // namespace qm

#pragma once

#include <map>
#include <vector>

namespace qm {

// What the kernel's routing tables say about a usable network: a default route whose outgoing
// link is up and not the loopback link.
struct RouteTable {
    struct Link {
        bool up = false;  // administratively up with a carrier
        bool loopback = false;
    };
    std::map<int, Link> links;           // by interface index
    std::vector<int> defaultRouteLinks;  // the outgoing link of each default route

    bool hasUsableDefaultRoute() const;

    // The table read now over rtnetlink; empty when it cannot be read.
    static RouteTable read();
};

}  // namespace qm

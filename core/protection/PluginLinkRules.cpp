/*
 * Finds, from what a walk recorded, the links that keep a plug-in bundle. linkBlockers sorts the
 * links and gives each one's target and parent folder to a LinkResolver, which follows the target
 * piece by piece and calls itself whenever a step lands on another recorded link. The pieces are
 * views into the strings of the link map and the entry list, so both must outlive the resolver and
 * its results.
 */
#include "core/protection/PluginLinkRules.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "core/base/CanonicalOrder.h"
#include "core/catalog/L.h"

namespace qm::PluginRules {
namespace {

constexpr int maxLinkHops = 32;
constexpr std::string_view linkRuleID = "PC-link";

using Components = std::vector<std::string_view>;

// Empty pieces are dropped, so "a//b/" gives "a" and "b". The views point into the caller's text.
Components componentsOf(std::string_view path) {
    Components components;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start) components.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

std::string joined(const Components& components) {
    std::string path;
    for (const std::string_view component : components) {
        if (!path.empty()) path += '/';
        path += component;
    }
    return path;
}

// Follows links through the bundle's own recorded entries; nothing on disk is looked at.
class LinkResolver {
public:
    LinkResolver(const LinkTargets& links, const std::vector<std::string>& entries)
        : links_(links), entries_(entries.begin(), entries.end()) {}

    // Where `target` leads from the folder `base`, or none when it does not lead exactly to an
    // entry of the bundle (the empty result is the bundle folder itself).
    std::optional<Components> resolve(const std::optional<std::string>& target, Components current, int& hops) const {
        if (!target || target->empty() || target->front() == '/') return std::nullopt;
        for (const std::string_view piece : componentsOf(*target)) {
            if (piece == ".") continue;
            if (piece == "..") {
                if (current.empty()) return std::nullopt;  // climbs out of the bundle
                current.pop_back();
                continue;
            }
            // Each step is looked up as it is taken: for a link in folder "a" with the target
            // "../b/f", ".." leaves the empty path, then "b" and "b/f" must both be known.
            current.push_back(piece);
            const std::string path = joined(current);
            if (const auto link = links_.find(path); link != links_.end()) {
                // The count is shared by the nested calls, so links that lead round in a circle
                // end here too. The link that linkBlockers starts from is not counted.
                if (++hops > maxLinkHops) return std::nullopt;
                // A link's target is relative to the folder that holds the link, so the link's own
                // name comes off first.
                current.pop_back();
                auto resolved = resolve(link->second, std::move(current), hops);
                if (!resolved) return std::nullopt;
                current = std::move(*resolved);
            } else if (!entries_.contains(path)) {
                return std::nullopt;
            }
        }
        return current;
    }

private:
    const LinkTargets& links_;
    std::unordered_set<std::string_view> entries_;
};

}  // namespace

std::vector<ProtectedMatch> linkBlockers(const LinkTargets& links, const std::vector<std::string>& entries,
                                         const std::string& bundlePath) {
    std::vector<const LinkTargets::value_type*> ordered;
    ordered.reserve(links.size());
    for (const auto& link : links) ordered.push_back(&link);
    std::sort(ordered.begin(), ordered.end(),
              [](const auto* first, const auto* second) { return canonicallyPrecedes(first->first, second->first); });

    const LinkResolver resolver(links, entries);
    std::vector<ProtectedMatch> matches;
    for (const auto* link : ordered) {
        Components base = componentsOf(link->first);
        if (!base.empty()) base.pop_back();
        // Each link starts with its own count, so a long chain behind one does not use up the hops
        // of the next.
        int hops = 0;
        // A link to the bundle folder itself gives an empty list, which is still a result and so
        // blocks nothing.
        if (resolver.resolve(link->second, std::move(base), hops)) continue;
        matches.push_back(
            ProtectedMatch{bundlePath + "/" + link->first, std::string(linkRuleID),
                           link->second ? L::plugins::rulesLinkExternal() : L::plugins::rulesLinkUnreadable()});
    }
    return matches;
}

}  // namespace qm::PluginRules

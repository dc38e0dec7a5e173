#include "core/protection/InsideRules.h"

#include <algorithm>
#include <utility>

namespace qm {

void InsideRules::add(Rule rule) {
    const std::size_t length = rule.target.size();
    if (byLength_.size() <= length) byLength_.resize(length + 1);
    shortest_ = std::min(shortest_, length);
    byLength_[length].push_back(static_cast<std::uint32_t>(rules_.size()));
    rules_.push_back(std::move(rule));
}

const ProtectionRule* InsideRules::firstMatch(std::string_view path) const {
    std::size_t first = rules_.size();
    // The earliest rule of one length whose target begins the path; `whole` when the target
    // would be the whole path, which an exact rule needs.
    const auto tryLength = [&](std::size_t length, bool whole) {
        if (length >= byLength_.size()) return;
        for (const std::uint32_t index : byLength_[length]) {
            if (index >= first) return;
            const Rule& candidate = rules_[index];
            if ((whole || !candidate.exact) && path.starts_with(candidate.target)) {
                first = index;
                return;
            }
        }
    };
    // "/" holds every path, as liesInside has it, and is the whole of "/" only.
    if (byLength_.size() > 1) {
        for (const std::uint32_t index : byLength_[1]) {
            if (rules_[index].target == "/" && (!rules_[index].exact || path == "/")) {
                first = index;
                break;
            }
        }
    }
    const std::size_t longest = std::min(path.size(), byLength_.size());
    for (std::size_t at = path.find('/', shortest_); at < longest; at = path.find('/', at + 1)) tryLength(at, false);
    tryLength(path.size(), true);
    return first < rules_.size() ? rules_[first].rule.get() : nullptr;
}

}  // namespace qm

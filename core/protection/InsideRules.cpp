/*
 * Keeps rules_ and targets_ in step, so the index a target search returns picks the rule, and
 * renews the serial as the contents change.
 */
#include "core/protection/InsideRules.h"

#include <atomic>
#include <utility>

namespace qm {

std::uint64_t InsideRules::nextSerial() {
    // Counting starts at 2, so a list given a rule never shares the empty lists' serial.
    static std::atomic<std::uint64_t> next{emptySerial + 1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

InsideRules::InsideRules(InsideRules&& other) noexcept
    : rules_(std::move(other.rules_)),
      serial_(std::exchange(other.serial_, nextSerial())),
      targets_(std::move(other.targets_)) {}

InsideRules& InsideRules::operator=(InsideRules&& other) noexcept {
    rules_ = std::move(other.rules_);
    // The serial travels with the rules it describes.
    serial_ = std::exchange(other.serial_, nextSerial());
    targets_ = std::move(other.targets_);
    return *this;
}

void InsideRules::add(Rule rule) {
    // Must come first: the next line moves the target out of `rule`.
    targets_.add(rule.target, rule.exact);
    rules_.push_back(std::move(rule));
    serial_ = nextSerial();
}

const ProtectionRule* InsideRules::firstMatch(std::string_view path) const {
    const auto first = targets_.firstMatch(path);
    return first ? rules_[*first].rule.get() : nullptr;
}

// `matches` must come from this list at its present serial, for the path's own folder.
const ProtectionRule* InsideRules::firstMatch(const FolderMatches& matches, std::string_view path) const {
    const auto first = targets_.firstMatch(matches, path);
    return first ? rules_[*first].rule.get() : nullptr;
}

}  // namespace qm

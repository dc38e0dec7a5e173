#include "core/protection/InsideRules.h"

#include <utility>

namespace qm {

void InsideRules::add(Rule rule) {
    targets_.add(rule.target, rule.exact);
    rules_.push_back(std::move(rule));
}

const ProtectionRule* InsideRules::firstMatch(std::string_view path) const {
    const auto first = targets_.firstMatch(path);
    return first ? rules_[*first].rule.get() : nullptr;
}

}  // namespace qm

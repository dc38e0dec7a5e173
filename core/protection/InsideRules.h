#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/ProtectionRule.h"
#include "core/protection/PathTargets.h"

namespace qm {

// The Always keep and profile path rules whose targets lie strictly inside a policy's root, in
// their order, with each target's length: a target holds a path only where the path ends or has a
// "/" at the target's length, so a verdict tries the few targets of those lengths instead of all.
class InsideRules {
public:
    struct Rule {
        std::string target;  // normalised, data volume folded
        bool exact = false;  // an exact-path rule: the target itself only, nothing below it
        std::shared_ptr<const ProtectionRule> rule;
    };

    // Appends the rule after those added before.
    void add(Rule rule);

    bool empty() const { return rules_.empty(); }
    std::size_t size() const { return rules_.size(); }
    const Rule& operator[](std::size_t index) const { return rules_[index]; }

    // The first rule in order whose target is the path or, unless it is exact, holds it (see
    // liesInside); null when none does. The path is compared as given.
    const ProtectionRule* firstMatch(std::string_view path) const;

private:
    std::vector<Rule> rules_;
    PathTargets targets_;  // the rules' targets, in the same order
};

}  // namespace qm

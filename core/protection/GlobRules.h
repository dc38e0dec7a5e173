#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/model/ProtectionRule.h"

namespace qm {

// The glob rules of a profile, tried in order against the paths of a walk. One pass over a path
// finds which of the patterns' literal parts it holds (ignoring ASCII case), and fnmatch runs
// only for the patterns whose literal part is there, so most paths are passed over cheaply.
// Copies share the compiled rules.
class GlobRules {
public:
    GlobRules();
    // Rules whose matcher is not a glob are left out.
    explicit GlobRules(std::vector<ProtectionRule> rules);

    const std::vector<ProtectionRule>& rules() const;

    // The first rule whose pattern matches the text, or none.
    const ProtectionRule* firstMatch(const std::string& text) const;

private:
    struct Compiled;
    std::shared_ptr<const Compiled> compiled_;
};

}  // namespace qm

#pragma once

#include <cstddef>
#include <cstdint>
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

    InsideRules() = default;
    InsideRules(const InsideRules&) = default;
    InsideRules& operator=(const InsideRules&) = default;
    // What is left of a list moved away is told apart from it.
    InsideRules(InsideRules&& other) noexcept;
    InsideRules& operator=(InsideRules&& other) noexcept;

    // Appends the rule after those added before.
    void add(Rule rule);

    bool empty() const { return rules_.empty(); }
    std::size_t size() const { return rules_.size(); }
    const Rule& operator[](std::size_t index) const { return rules_[index]; }

    // The first rule in order whose target is the path or, unless it is exact, holds it (see
    // liesInside); null when none does. The path is compared as given.
    const ProtectionRule* firstMatch(std::string_view path) const;

    // The same found in two steps for the paths of one folder (see PathTargets::matchFolder).
    using FolderMatches = PathTargets::FolderMatches;
    void matchFolder(std::string_view folder, FolderMatches& matches) const { targets_.matchFolder(folder, matches); }
    void matchSubfolder(std::string_view folder, std::size_t parentLength, const FolderMatches& parent,
                        FolderMatches& matches) const {
        targets_.matchSubfolder(folder, parentLength, parent, matches);
    }
    const ProtectionRule* firstMatch(const FolderMatches& matches, std::string_view path) const;

    // Tells rule lists apart, so what was found for a folder under one is not taken for another's:
    // each list gets a new one when a rule is added, and a copy keeps it with the rules. Every
    // list made without rules shares one, as all find the same (nothing) for every folder: a walk
    // after another, under a policy of its own, keeps what was found for the folders above it.
    std::uint64_t serial() const { return serial_; }

private:
    static constexpr std::uint64_t emptySerial = 1;
    static std::uint64_t nextSerial();

    std::vector<Rule> rules_;
    std::uint64_t serial_ = emptySerial;
    PathTargets targets_;  // the rules' targets, in the same order
};

}  // namespace qm

#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/ContentRole.h"
#include "core/model/Exclusion.h"
#include "core/model/ProtectionCategory.h"
#include "core/model/ProtectionDecision.h"
#include "core/model/ProtectionProfile.h"
#include "core/model/ProtectionRule.h"
#include "core/protection/DescendantPolicy.h"
#include "core/protection/ProtectionAllowance.h"

namespace qm {

// The compiled, immutable form of a protection profile and the user's Always keep list. Every
// part that must know whether a path may be offered or removed asks it. It never touches the
// file system: every answer is computed from path strings alone. Copies share the compiled
// rules; all operations are pure and may be called from any thread.
//
// Paths are compared normalised (as given when normalisation refuses them) with the data volume
// folded away (see comparablePath). Always keep rules come first wherever rules of several lists
// are combined, then path rules, extension rules and name rules, each in profile order.
class ProtectionEngine {
public:
    // Compiles the enabled rules of the profile by matcher and turns each Always keep entry into
    // a rule "user:" + its UUID that protects its path and everything inside it. Cannot fail.
    ProtectionEngine(ProtectionProfile profile, std::vector<Exclusion> exclusions, std::string home);

    // The same engine with another Always keep list in place of this one's: only the list is
    // compiled, the profile's rules are shared. Cannot fail.
    ProtectionEngine withExclusions(std::vector<Exclusion> exclusions) const;

    // The profile exactly as given, disabled rules included.
    const ProtectionProfile& profile() const;
    // The Always keep list exactly as given.
    const std::vector<Exclusion>& exclusions() const;
    // The home folder the engine was built for; not used by matching.
    const std::string& home() const;

    // Enabled profile rules by matcher, in profile order: path prefix, exact path and glob;
    // file extension; name contains; Docker resource.
    const std::vector<ProtectionRule>& pathRules() const;
    const std::vector<ProtectionRule>& extensionRules() const;
    const std::vector<ProtectionRule>& nameRules() const;
    const std::vector<ProtectionRule>& dockerRules() const;
    // One rule per Always keep entry, in list order.
    const std::vector<ProtectionRule>& exclusionRules() const;

    // The decision for one path from the Always keep rules, the path rules, the extension rules
    // (the last component's lower-cased extension) and the name rules (each lower-cased path
    // component holding a needle), each matched rule listed once at its first match.
    ProtectionDecision evaluate(std::string_view path) const;

    // As evaluate, except that the allowance lifts a plug-in bundle's own folder, extension and
    // vendor-folder rules. Always keep rules, exact-path and glob rules are never lifted.
    ProtectionDecision decisionWithAllowance(std::string_view path, const ProtectionAllowance& allowance) const;

    // The Always keep and profile path-prefix and exact-path rules whose target lies strictly
    // inside the folder, in that order; empty for a folder that normalisation refuses.
    std::vector<ProtectionRule> protectedPathsInside(std::string_view directory) const;
    // Whether protectedPathsInside would find any rule, told by one search of the sorted targets.
    bool protectsInside(std::string_view directory) const;

    // The decision for a Docker object: the enabled Docker rules whose pattern matches, ignoring
    // case, one of its names or one of its label values.
    ProtectionDecision evaluateDockerResource(const std::vector<std::string>& names,
                                              const std::map<std::string, std::string>& labels) const;

    // The rules prepared once for a walk of one subtree: those that protect something strictly
    // inside the root, the globs, and the extension and name rules of categories not exempted.
    // Whether the root itself is protected is a question for evaluate.
    DescendantPolicy descendantPolicy(std::string_view root, ContentRole role,
                                      const std::set<ProtectionCategory>& exempted) const;

    // The decision made of matched rules, in match order: each rule id kept at its first
    // position, with its reason; the distinct categories sorted by raw name. No rules, no
    // protection.
    static ProtectionDecision summarize(const std::vector<const ProtectionRule*>& matched);

    // Whether the word occurs in the text with neither a letter nor a number right before or
    // right after it: "drum kit" is in "my drum kit (2020)" but not in "drum kits". False when
    // either is empty. Case-sensitive.
    static bool containsWord(std::string_view text, std::string_view word);

private:
    struct Compiled;
    struct AlwaysKeep;
    ProtectionDecision decide(std::string_view path, const ProtectionAllowance* allowance) const;
    // Each extension to the first extension rule of a category not exempted that lists it.
    DescendantPolicy::ExtensionIndex extensionIndex(const std::set<ProtectionCategory>& exempted) const;
    // The name rules of the categories not exempted, in the profile's order.
    DescendantPolicy::NameRules nameRules(const std::set<ProtectionCategory>& exempted) const;

    std::shared_ptr<const Compiled> compiled_;
    std::shared_ptr<const AlwaysKeep> alwaysKeep_;
    // The index with nothing exempted, built once and shared by the policies that exempt nothing.
    std::shared_ptr<const DescendantPolicy::ExtensionIndex> unexemptedExtensions_;
    // The name rules with nothing exempted, likewise.
    std::shared_ptr<const DescendantPolicy::NameRules> unexemptedNames_;
};

}  // namespace qm

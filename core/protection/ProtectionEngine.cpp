/*
 * Decides whether paths and Docker resources are protected by a profile's enabled rules or, for
 * paths, by the user's Always keep list. The constructor compiles both into shared, constant data:
 * rule lists split by kind of matcher, with lookup tables beside them that refer to the rules by
 * position. decide gathers pointers to the matching rules list by list, and summarize turns them
 * into one decision. protectedPathsInside and protectsInside look the other way, for targets below
 * a folder, and descendantPolicy hands the compiled rules to a walk. Lists and tables must be
 * built together, as a shifted position would name another rule.
 */
#include "core/protection/ProtectionEngine.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/base/NameText.h"
#include "core/base/NeedleSet.h"
#include "core/base/UnicodeText.h"
#include "core/catalog/L.h"
#include "core/fs/FoldedPath.h"
#include "core/fs/PathPolicy.h"
#include "core/fs/ProtectionPaths.h"
#include "core/protection/GlobPattern.h"
#include "core/protection/GlobRules.h"
#include "core/protection/PathTargets.h"

namespace qm {
namespace {

// Joins several lambdas into one visitor for std::visit. A lambda for a named type is preferred to
// one that takes `const auto&`, so the latter gets the alternatives left over.
template <class... Cases>
struct Overloaded : Cases... {
    using Cases::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang before 17).
template <class... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

}  // namespace

// A path rule ready for matching: the comparable target of a path-prefix or exact-path rule, or
// the compiled pattern of a glob. Named rather than file-local, as ProtectionEngine::Compiled
// holds it: a unity build includes this file, where a member of a file-local type is refused.
namespace protectionEngine {

struct PathMatcher {
    enum class Kind { prefix, exact, glob };
    Kind kind = Kind::prefix;
    std::string target;
    // Set for a glob only; matches() reads it without a check in that case.
    std::optional<GlobPattern> pattern;

    // Targets are stored in the form comparablePath gives, the same that decide brings a path into
    // before comparing. An alternative not named here gives a prefix matcher with an empty target.
    static PathMatcher of(const ProtectionMatcher& matcher) {
        return std::visit(Overloaded{
                              [](const ProtectionMatcher::PathPrefix& prefix) {
                                  return PathMatcher{Kind::prefix, comparablePath(prefix.path), std::nullopt};
                              },
                              [](const ProtectionMatcher::ExactPath& exact) {
                                  return PathMatcher{Kind::exact, comparablePath(exact.path), std::nullopt};
                              },
                              [](const ProtectionMatcher::Glob& glob) {
                                  return PathMatcher{Kind::glob, {}, GlobPattern(glob.pattern)};
                              },
                              [](const auto&) { return PathMatcher{}; },
                          },
                          matcher.value);
    }

    // `path` must already be in comparable form; nothing is converted here.
    bool matches(const std::string& path) const {
        switch (kind) {
            case Kind::prefix:
                return liesInside(path, target);
            case Kind::exact:
                return path == target;
            case Kind::glob:
                return pattern->matches(path);
        }
        return false;
    }

    bool isPathTarget() const { return kind != Kind::glob; }
};

}  // namespace protectionEngine

using protectionEngine::PathMatcher;

namespace {

template <class Case>
bool holds(const ProtectionRule& rule) {
    return std::holds_alternative<Case>(rule.matcher.value);
}

// Turns an exclusion into a prefix rule, so it covers the chosen path and what lies below it. A
// path that cannot be normalised is used as it was given instead of being dropped. The id prefix
// "user:" goes before the exclusion's own id.
ProtectionRule alwaysKeepRule(const Exclusion& exclusion) {
    return ProtectionRule{
        .id = "user:" + exclusion.id.text(),
        .category = ProtectionCategory::userExclusion,
        .matcher = {ProtectionMatcher::PathPrefix{PathPolicy::normalized(exclusion.path).value_or(exclusion.path)}},
        .reason = exclusion.note ? L::core::protection::alwaysKeepWithNoteReason(*exclusion.note)
                                 : L::core::protection::alwaysKeepChosenReason(),
        .isUserDefined = true,
        .isEnabled = true,
        .context = RuleContext::everywhere,
    };
}

// Calls `visit(position, component)` for each non-empty component of the path in order, lower-cased
// into one reused text.
template <class Visit>
void visitLoweredComponents(std::string_view path, Visit visit) {
    std::string lowered;
    std::size_t position = 0;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto slash = std::min(path.find('/', start), path.size());
        if (slash > start) {
            lowercase(path.substr(start, slash - start), lowered);
            // The position counts non-empty components only, as
            // ProtectionAllowance::nameRulesFromComponent does: "/a//B" visits 0 with "a" and 1
            // with "b". The text is overwritten by the next component, so a visitor must not keep
            // a reference to it.
            visit(position++, std::as_const(lowered));
        }
        start = slash + 1;
    }
}

bool isListed(const std::set<std::string>& ids, const std::string& id) { return ids.contains(id); }

}  // namespace

// The Always keep list, compiled apart from the profile so that one compiled profile serves
// many lists.
struct ProtectionEngine::AlwaysKeep {
    std::vector<Exclusion> exclusions;
    // The rules, the matchers and the positions in exclusionTargets run parallel to the
    // exclusions: the same index means the same exclusion in all of them.
    std::vector<ProtectionRule> exclusionRules;
    std::vector<PathMatcher> exclusionMatchers;
    PathTargets exclusionTargets;
    // The targets, sorted by their bytes.
    std::vector<std::string> sortedTargets;

    explicit AlwaysKeep(std::vector<Exclusion> exclusionsGiven) : exclusions(std::move(exclusionsGiven)) {
        for (const Exclusion& exclusion : exclusions) {
            exclusionRules.push_back(alwaysKeepRule(exclusion));
            exclusionMatchers.push_back(PathMatcher::of(exclusionRules.back().matcher));
            const PathMatcher& matcher = exclusionMatchers.back();
            exclusionTargets.add(matcher.target, matcher.kind == PathMatcher::Kind::exact);
            sortedTargets.push_back(matcher.target);
        }
        // protectsInside searches this list by halves, which needs the byte order. The parallel
        // lists above keep the order given.
        std::sort(sortedTargets.begin(), sortedTargets.end());
    }
};

// The enabled rules of a profile, copied into one list per kind of matcher, each in profile order;
// that order carries through to the ids and reasons of a decision. Policies made for walks hold
// pointers into these lists, so the lists must not change once the constructor is done.
struct ProtectionEngine::Compiled {
    ProtectionProfile profile;
    std::string home;
    std::vector<ProtectionRule> pathRules;
    std::vector<ProtectionRule> extensionRules;
    std::vector<ProtectionRule> nameRules;
    std::vector<ProtectionRule> dockerRules;

    // Parallel to the lists above.
    std::vector<PathMatcher> pathMatchers;
    // Kept for each rule besides the joint nameIndex, because nameRules() leaves out whole rules
    // by category and needs each remaining rule's own needles.
    std::vector<NeedleSet> nameNeedles;
    std::vector<GlobPattern> dockerPatterns;
    // The glob rules among the path rules, for walks.
    GlobRules globRules;
    // The targets of the path-prefix and exact-path rules, sorted by their bytes.
    std::vector<std::string> sortedTargets;
    // The same targets looked up by length, with the position in pathRules of each path target
    // and of each glob (its position among globRules), ascending.
    PathTargets pathTargets;
    // With a prefix rule at 0, a glob at 1 and an exact path at 2, pathTargetRules is {0, 2} and
    // globPathRules is {1}.
    std::vector<std::uint32_t> pathTargetRules;
    std::vector<std::uint32_t> globPathRules;
    // Every name rule's needles in one set, with the positions in nameRules of the rules that list
    // each needle, ascending: one search of a component serves every name rule.
    NeedleSet nameIndex;
    // Parallel to nameIndex.needles().
    std::vector<std::vector<std::uint32_t>> needleRules;

    Compiled(ProtectionProfile profileGiven, std::string homeGiven)
        : profile(std::move(profileGiven)), home(std::move(homeGiven)) {
        for (const ProtectionRule& rule : profile.rules) {
            // A disabled rule stays visible in `profile` but enters none of the lists, so it
            // protects nothing.
            if (!rule.isEnabled) continue;
            std::visit(Overloaded{
                           [&](const ProtectionMatcher::FileExtension&) { extensionRules.push_back(rule); },
                           [&](const ProtectionMatcher::NameContains& names) {
                               nameRules.push_back(rule);
                               nameNeedles.emplace_back(
                                   std::vector<std::string>(names.fragments.begin(), names.fragments.end()));
                           },
                           [&](const ProtectionMatcher::DockerResource& docker) {
                               dockerRules.push_back(rule);
                               dockerPatterns.emplace_back(docker.pattern);
                           },
                           [&](const auto&) {
                               pathRules.push_back(rule);
                               pathMatchers.push_back(PathMatcher::of(rule.matcher));
                           },
                       },
                       rule.matcher.value);
        }
        // Built once pathRules is complete. decide asks its screen by the glob's place among the
        // globs alone, which is the index into globPathRules.
        globRules = GlobRules(pathRules);
        for (const PathMatcher& matcher : pathMatchers) {
            if (matcher.isPathTarget()) sortedTargets.push_back(matcher.target);
        }
        std::sort(sortedTargets.begin(), sortedTargets.end());
        std::vector<std::string> allNeedles;
        for (const NeedleSet& needles : nameNeedles) {
            allNeedles.insert(allNeedles.end(), needles.needles().begin(), needles.needles().end());
        }
        nameIndex = NeedleSet(std::move(allNeedles));
        // If rule 0 lists "ab" and rule 1 lists "ab" and "cd", the entry of "ab" is {0, 1} and
        // that of "cd" is {1}. Going through the rules by index keeps each entry ascending.
        for (const std::string& needle : nameIndex.needles()) {
            auto& listing = needleRules.emplace_back();
            for (std::size_t index = 0; index < nameNeedles.size(); ++index) {
                const auto& needles = nameNeedles[index].needles();
                // The search relies on needles() being sorted.
                if (std::binary_search(needles.begin(), needles.end(), needle)) {
                    listing.push_back(static_cast<std::uint32_t>(index));
                }
            }
        }
        // Targets are added in rule order, so the position PathTargets reports is the index into
        // pathTargetRules, and ascending positions stay ascending as rule positions.
        for (std::size_t index = 0; index < pathMatchers.size(); ++index) {
            const PathMatcher& matcher = pathMatchers[index];
            if (matcher.isPathTarget()) {
                pathTargets.add(matcher.target, matcher.kind == PathMatcher::Kind::exact);
                pathTargetRules.push_back(static_cast<std::uint32_t>(index));
            } else {
                globPathRules.push_back(static_cast<std::uint32_t>(index));
            }
        }
    }
};

// extensionIndex and nameRules read compiled_, so that member has to be initialised before the two
// unexempted tables, which depends on the order of declaration in the class. The tables are made
// once here because they serve every policy without exempted categories.
ProtectionEngine::ProtectionEngine(ProtectionProfile profile, std::vector<Exclusion> exclusions, std::string home)
    : compiled_(std::make_shared<const Compiled>(std::move(profile), std::move(home))),
      alwaysKeep_(std::make_shared<const AlwaysKeep>(std::move(exclusions))),
      unexemptedExtensions_(std::make_shared<const DescendantPolicy::ExtensionIndex>(extensionIndex({}))),
      unexemptedNames_(std::make_shared<const DescendantPolicy::NameRules>(nameRules({}))) {}

// The copy shares the compiled profile and the unexempted tables, which do not depend on the
// Always keep list; only that list is compiled anew. This engine stays as it was.
ProtectionEngine ProtectionEngine::withExclusions(std::vector<Exclusion> exclusions) const {
    ProtectionEngine engine = *this;
    engine.alwaysKeep_ = std::make_shared<const AlwaysKeep>(std::move(exclusions));
    return engine;
}

// The references from these accessors point into compiled data that copies of the engine share, so
// they last as long as one of the engines holding that data.
const ProtectionProfile& ProtectionEngine::profile() const { return compiled_->profile; }
const std::vector<Exclusion>& ProtectionEngine::exclusions() const { return alwaysKeep_->exclusions; }
const std::string& ProtectionEngine::home() const { return compiled_->home; }
const std::vector<ProtectionRule>& ProtectionEngine::pathRules() const { return compiled_->pathRules; }
const std::vector<ProtectionRule>& ProtectionEngine::extensionRules() const { return compiled_->extensionRules; }
const std::vector<ProtectionRule>& ProtectionEngine::nameRules() const { return compiled_->nameRules; }
const std::vector<ProtectionRule>& ProtectionEngine::dockerRules() const { return compiled_->dockerRules; }
const std::vector<ProtectionRule>& ProtectionEngine::exclusionRules() const { return alwaysKeep_->exclusionRules; }

ProtectionDecision ProtectionEngine::evaluate(std::string_view path) const { return decide(path, nullptr); }

ProtectionDecision ProtectionEngine::decisionWithAllowance(std::string_view path,
                                                           const ProtectionAllowance& allowance) const {
    return decide(path, &allowance);
}

// Collects matches in a fixed order: Always keep rules, path rules, extension rules, then name
// rules component by component. summarize keeps that order for ids and reasons. A null allowance
// lifts nothing, and Always keep rules are added without asking the allowance, so a user's choice
// holds for plug-in bundles too.
ProtectionDecision ProtectionEngine::decide(std::string_view path, const ProtectionAllowance* allowance) const {
    const Compiled& rules = *compiled_;
    const std::string comparable = comparablePath(path);
    std::vector<const ProtectionRule*> matched;

    // The positions of the rules of one list that match, ascending, so `matched` keeps list order.
    std::vector<std::uint32_t> hits;
    const AlwaysKeep& alwaysKeep = *alwaysKeep_;
    alwaysKeep.exclusionTargets.appendMatches(comparable, hits);
    for (const std::uint32_t index : hits) matched.push_back(&alwaysKeep.exclusionRules[index]);

    // A plug-in folder rule may not protect a bundle inside that folder; a rule for a folder
    // below it still does.
    const auto liftsFolderRule = [allowance](const ProtectionRule& rule, const PathMatcher& matcher) {
        // Only prefix rules can be lifted; an exact path or a glob protects even if its id is
        // listed.
        if (!allowance || matcher.kind != PathMatcher::Kind::prefix || !isListed(allowance->folderRuleIDs, rule.id)) {
            return false;
        }
        const auto target = PathPolicy::normalized(matcher.target);
        // The rule is lifted when its target is the plug-in folder or holds it. With the folder
        // "/a/b", the targets "/a" and "/a/b" are lifted while "/a/b/c" still protects.
        return target && liesInside(allowance->folder, *target);
    };
    // The globs' literal parts pass over most paths without fnmatch, as in a walk.
    const GlobRules::Screen globScreen = rules.globRules.screen(comparable);
    hits.clear();
    rules.pathTargets.appendMatches(comparable, hits);
    // Replaces each position among the targets by the rule's position in pathRules; the order
    // stays ascending.
    for (std::uint32_t& hit : hits) hit = rules.pathTargetRules[hit];
    // Remembered as a count, not an iterator, since the push_back calls below may move the buffer.
    const auto targetHits = static_cast<std::ptrdiff_t>(hits.size());
    for (std::size_t glob = 0; glob < rules.globPathRules.size(); ++glob) {
        const std::uint32_t index = rules.globPathRules[glob];
        // The screen can only rule a glob out; the full pattern has the last word.
        if (globScreen.mayMatch(glob) && rules.pathMatchers[index].matches(comparable)) hits.push_back(index);
    }
    // Both runs are ascending, so merging restores the profile's order: targets {0, 3} and globs
    // {1} become {0, 1, 3}.
    std::inplace_merge(hits.begin(), hits.begin() + targetHits, hits.end());
    for (const std::uint32_t index : hits) {
        const ProtectionRule& rule = rules.pathRules[index];
        if (!liftsFolderRule(rule, rules.pathMatchers[index])) matched.push_back(&rule);
    }

    // Only the last component counts here, so a file is not matched through the extension of a
    // folder above it. The lower-cased text is looked up as it is, so the rules must list their
    // extensions in lower case to match.
    const std::string extension = lowercased(nameExtension(lastPathComponent(comparable)));
    if (!extension.empty()) {
        // The allowance covers the bundle's own extension alone: a listed rule still protects a
        // path by any other extension it names.
        const bool bundleExtension = allowance && extension == allowance->bundleExtension;
        for (const ProtectionRule& rule : rules.extensionRules) {
            const auto& extensions = std::get<ProtectionMatcher::FileExtension>(rule.matcher.value).extensions;
            if (extensions.contains(extension) &&
                !(bundleExtension && isListed(allowance->extensionRuleIDs, rule.id))) {
                matched.push_back(&rule);
            }
        }
    }

    std::vector<std::uint32_t> needles;
    visitLoweredComponents(comparable, [&](std::size_t position, const std::string& component) {
        needles.clear();
        rules.nameIndex.appendOccurring(component, needles);
        if (needles.empty()) return;
        hits.clear();
        for (const std::uint32_t needle : needles) {
            hits.insert(hits.end(), rules.needleRules[needle].begin(), rules.needleRules[needle].end());
        }
        // A component may hold several needles of one rule. If two needles list {0, 1} and {0},
        // the joined {0, 1, 0} becomes {0, 1}, so a rule is added once per component and in list
        // order.
        std::sort(hits.begin(), hits.end());
        hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
        // With nameRulesFromComponent at 2, the listed rules still protect through components 0
        // and 1. std::cmp_greater_equal compares the unsigned position with the int by value,
        // without a conversion that would turn a negative number into a huge one.
        const bool vendorFoldersLifted =
            allowance && std::cmp_greater_equal(position, allowance->nameRulesFromComponent);
        for (const std::uint32_t index : hits) {
            const ProtectionRule& rule = rules.nameRules[index];
            // The same rule may be added again for a later component; summarize drops the repeats.
            if (!(vendorFoldersLifted && isListed(allowance->nameRuleIDs, rule.id))) matched.push_back(&rule);
        }
    });
    return summarize(matched);
}

// Returns copies of the rules whose target lies strictly below the directory, Always keep rules
// first. Globs are left out because they have no single target to place, and a rule for the
// directory itself does not count. A directory that cannot be normalised gives an empty list.
std::vector<ProtectionRule> ProtectionEngine::protectedPathsInside(std::string_view directory) const {
    const auto normalized = PathPolicy::normalized(directory);
    if (!normalized) return {};
    const std::string folder = foldingDataVolume(*normalized);
    const Compiled& rules = *compiled_;
    std::vector<ProtectionRule> inside;
    const auto collect = [&](const std::vector<ProtectionRule>& list, const std::vector<PathMatcher>& matchers) {
        for (std::size_t index = 0; index < list.size(); ++index) {
            if (matchers[index].isPathTarget() && liesStrictlyInside(matchers[index].target, folder)) {
                inside.push_back(list[index]);
            }
        }
    };
    collect(alwaysKeep_->exclusionRules, alwaysKeep_->exclusionMatchers);
    collect(rules.pathRules, rules.pathMatchers);
    return inside;
}

// The yes-or-no form of protectedPathsInside. It uses the sorted targets, so apart from "/" a
// folder costs one binary search per list instead of a pass over all rules.
bool ProtectionEngine::protectsInside(std::string_view directory) const {
    const auto normalized = FoldedPath::of(directory);
    if (!normalized) return false;
    const std::string_view folder = normalized->view();
    const std::string inside = std::string(folder) + "/";
    const auto holdsOneInside = [&](const std::vector<std::string>& targets) {
        if (folder == "/") {
            // For the root, `inside` would be "//", with which the search below could not find
            // "/a", so the root is handled apart: whatever is not "/" itself lies inside it.
            return std::any_of(targets.begin(), targets.end(), [](const std::string& target) { return target != "/"; });
        }
        // The targets strictly inside the folder are those that begin with it and "/", one run in
        // byte order starting where the folder and "/" would stand.
        const auto first = std::lower_bound(targets.begin(), targets.end(), inside);
        // For the folder "/a" and the targets "/a", "/a-b" and "/a/c", the search for "/a/" passes
        // the first two, as "-" sorts before "/", and stops at "/a/c". If the first candidate does
        // not begin with "/a/", no later one does.
        return first != targets.end() && first->starts_with(inside);
    };
    return holdsOneInside(alwaysKeep_->sortedTargets) || holdsOneInside(compiled_->sortedTargets);
}

// A rule matches when its pattern fits at least one of the names or label values; label keys are
// not looked at. Each rule is added at most once, however many texts fit, and the Always keep list
// plays no part.
ProtectionDecision ProtectionEngine::evaluateDockerResource(const std::vector<std::string>& names,
                                                            const std::map<std::string, std::string>& labels) const {
    std::vector<std::string> texts = names;
    for (const auto& [key, value] : labels) texts.push_back(value);
    const Compiled& rules = *compiled_;
    std::vector<const ProtectionRule*> matched;
    for (std::size_t index = 0; index < rules.dockerRules.size(); ++index) {
        const GlobPattern& pattern = rules.dockerPatterns[index];
        if (std::any_of(texts.begin(), texts.end(), [&](const std::string& text) { return pattern.matches(text); })) {
            matched.push_back(&rules.dockerRules[index]);
        }
    }
    return summarize(matched);
}

// Gathers what a walk below `root` needs to judge entries without asking the engine again.
// Extension and name rules of the exempted categories are left out here, while path targets and
// globs go in whatever their category, with `exempted` passed along in the policy.
DescendantPolicy ProtectionEngine::descendantPolicy(std::string_view root, ContentRole role,
                                                    const std::set<ProtectionCategory>& exempted) const {
    DescendantPolicy policy;
    policy.root = comparablePath(root);
    policy.role = role;
    policy.exempted = exempted;
    const Compiled& rules = *compiled_;
    // `owner` is the compiled data that holds `list`. The pointer made from it leads to one rule
    // but keeps all of that data alive, so a policy may outlive the engine.
    const auto collectInside = [&](const auto& owner, const std::vector<ProtectionRule>& list,
                                   const std::vector<PathMatcher>& matchers) {
        for (std::size_t index = 0; index < list.size(); ++index) {
            const PathMatcher& matcher = matchers[index];
            if (matcher.isPathTarget() && liesStrictlyInside(matcher.target, policy.root)) {
                policy.inside.add({matcher.target, matcher.kind == PathMatcher::Kind::exact,
                                   std::shared_ptr<const ProtectionRule>(owner, &list[index])});
            }
        }
    };
    collectInside(alwaysKeep_, alwaysKeep_->exclusionRules, alwaysKeep_->exclusionMatchers);
    collectInside(compiled_, rules.pathRules, rules.pathMatchers);

    policy.globs = rules.globRules;
    // Without exemptions the tables made by the constructor are shared; otherwise new ones are
    // built for this policy.
    policy.extensionIndex = exempted.empty()
                                ? unexemptedExtensions_
                                : std::make_shared<const DescendantPolicy::ExtensionIndex>(extensionIndex(exempted));
    policy.names =
        exempted.empty() ? unexemptedNames_ : std::make_shared<const DescendantPolicy::NameRules>(nameRules(exempted));
    return policy;
}

// Also runs from the constructor, with nothing exempted, and therefore may read no member but
// compiled_. The rule and its needles are taken by the same index from two parallel lists.
DescendantPolicy::NameRules ProtectionEngine::nameRules(const std::set<ProtectionCategory>& exempted) const {
    const Compiled& rules = *compiled_;
    std::vector<DescendantPolicy::NameRule> names;
    for (std::size_t index = 0; index < rules.nameRules.size(); ++index) {
        if (exempted.contains(rules.nameRules[index].category)) continue;
        // Each rule is shared with the engine's compiled lists, which the rules keep alive.
        names.push_back(
            {std::shared_ptr<const ProtectionRule>(compiled_, &rules.nameRules[index]), rules.nameNeedles[index]});
    }
    return DescendantPolicy::NameRules(std::move(names));
}

// Adds a rule once under each extension it lists, so a rule for two extensions has two entries.
// Like nameRules, it runs during construction and relies on compiled_ alone.
DescendantPolicy::ExtensionIndex ProtectionEngine::extensionIndex(const std::set<ProtectionCategory>& exempted) const {
    DescendantPolicy::ExtensionIndex index;
    for (const ProtectionRule& rule : compiled_->extensionRules) {
        if (exempted.contains(rule.category)) continue;
        for (const std::string& extension : std::get<ProtectionMatcher::FileExtension>(rule.matcher.value).extensions) {
            // Each rule is shared with the engine's compiled lists, which the index keeps alive.
            index.add(extension, std::shared_ptr<const ProtectionRule>(compiled_, &rule));
        }
    }
    return index;
}

// Expects the matches in order of precedence: the first rule with an id supplies the reason, so
// matchedRuleIDs and reasons stay parallel and without repeated ids.
ProtectionDecision ProtectionEngine::summarize(const std::vector<const ProtectionRule*>& matched) {
    if (matched.empty()) return ProtectionDecision::unprotected;
    ProtectionDecision decision;
    decision.isProtected = true;
    std::set<ProtectionCategory> categories;
    for (const ProtectionRule* rule : matched) {
        const auto& ids = decision.matchedRuleIDs;
        // Compared by id, not by pointer, so a rule matched through several components and two
        // rules sharing an id both count once.
        if (std::find(ids.begin(), ids.end(), rule->id) != ids.end()) continue;
        decision.matchedRuleIDs.push_back(rule->id);
        decision.reasons.push_back(rule->reason);
        categories.insert(rule->category);
    }
    decision.categories.assign(categories.begin(), categories.end());
    // The set has removed duplicates but is ordered by the enum's own values; this sorts by the
    // raw value used in JSON instead.
    std::sort(decision.categories.begin(), decision.categories.end(),
              [](ProtectionCategory a, ProtectionCategory b) { return json::rawValue(a) < json::rawValue(b); });
    return decision;
}

// An empty text or word is never found. An occurrence counts only if standsAsWord accepts its
// position and length.
bool ProtectionEngine::containsWord(std::string_view text, std::string_view word) {
    if (word.empty() || text.empty()) return false;
    // The search goes on one byte after the last hit, not after the whole word, so overlapping
    // occurrences are tried as well: "aa" in "aaa" is looked at from 0 and from 1.
    for (auto found = text.find(word); found != std::string_view::npos; found = text.find(word, found + 1)) {
        if (standsAsWord(text, found, word.size())) return true;
    }
    return false;
}

}  // namespace qm

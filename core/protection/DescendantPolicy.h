#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/NeedleSet.h"
#include "core/base/WordSet.h"
#include "core/fs/DirectoryContext.h"
#include "core/fs/EntryJudging.h"
#include "core/fs/EntryVerdict.h"
#include "core/model/ContentRole.h"
#include "core/model/ProtectionCategory.h"
#include "core/model/ProtectionRule.h"
#include "core/protection/GlobRules.h"
#include "core/protection/InsideRules.h"

namespace qm {

// The protection rules of one engine prepared once for one inspected subtree, by which a folder
// walk (or an archive listing) judges every entry below the root as protected, to review or
// ordinary without touching the disk again. Made by ProtectionEngine::descendantPolicy; an
// immutable value whose operations are pure and may run on walk threads without locks.
//
// Inside trees known to be generated or installed (dependency trees, build output, code bundles,
// Python environments) it keeps false alarms few, while still catching music content,
// credentials and licence material kept there, above all inside audio plug-in bundles.
struct DescendantPolicy final : EntryJudging {
    struct NameRule {
        std::shared_ptr<const ProtectionRule> rule;
        NeedleSet needles;  // the rule's needles, sorted ascending
    };
    // The name rules in their order, with one screen over every needle that they, and the verdicts
    // they give in some contexts, look for: most names hold none and are passed over in one look.
    class NameRules {
    public:
        NameRules() = default;
        explicit NameRules(std::vector<NameRule> rules);
        const std::vector<NameRule>& rules() const { return rules_; }
        // False only when no name rule can speak for the lower-cased name, in any context.
        bool mayMatch(std::string_view lowered) const { return screen_.anyMayOccurIn(lowered); }

    private:
        std::vector<NameRule> rules_;
        NeedleSet screen_;
    };
    // Each extension (lower case) to the first extension rule that lists it.
    class ExtensionIndex {
    public:
        // Keeps the rule for the extension unless an earlier one has it.
        void add(std::string_view extension, std::shared_ptr<const ProtectionRule> rule);
        // The rule of the extension, or null.
        const ProtectionRule* find(std::string_view extension) const;

    private:
        WordSet extensions_;
        std::vector<std::shared_ptr<const ProtectionRule>> rules_;  // by the place of the extension
    };

    // The inspected folder, normalised (as given when refused) with the data volume folded away.
    std::string root;
    // The role the caller gave for the root.
    ContentRole role = ContentRole::generic;
    // Categories whose extension and name rules do not apply in this subtree.
    std::set<ProtectionCategory> exempted;
    // The Always keep and profile path rules whose targets lie strictly inside the root.
    InsideRules inside;
    // Every glob rule of the profile; exempted categories do not filter them.
    GlobRules globs;
    // Each extension (lower case) to the first extension rule that lists it; shared between
    // policies that exempt the same categories, so building and dropping a policy stays cheap.
    std::shared_ptr<const ExtensionIndex> extensionIndex = noExtensions();
    // The name rules of the categories not exempted, shared the same way: their screen is the
    // costly part of a policy to build.
    std::shared_ptr<const NameRules> names = noNames();

    // One empty index and one empty set of name rules for every policy made before its rules are
    // given, so that making one builds no screen only to drop it.
    static std::shared_ptr<const ExtensionIndex> noExtensions();
    static std::shared_ptr<const NameRules> noNames();

    // The context of the walked root, from the root's name and role and the names of its entries
    // (the walk passes none). A plug-in bundle root is a package named after its bundle stem.
    DirectoryContext rootContext(const std::vector<std::string_view>& entryNames) const override;

    // The context of a subfolder (`forDirectory` is its path, not used), from its name, the
    // names of its own entries and the context of the folder that holds it.
    DirectoryContext context(std::string_view forDirectory, std::string_view name,
                             const std::vector<std::string_view>& entryNames,
                             const DirectoryContext& parent) const override;

    // The verdict for one entry: its full path as the walk built it (not normalised again), its
    // name, whether its own file type is a directory (a link is not), and the context of the
    // folder that holds it. The first of these that speaks decides: a system data store name,
    // a rule inside the root, a glob, the extension, the name rules; otherwise ordinary. The only
    // review verdict is "MP-ambiguous-ext".
    EntryVerdict classify(const std::string& path, std::string_view name, bool isDirectory,
                          const DirectoryContext& context) const override;

    ContentRole rootRole() const override { return role; }
    const std::set<ProtectionCategory>& exemptions() const override { return exempted; }
    // The plug-in link rule (PluginLinkRules.h).
    std::vector<ProtectedMatch> bundleLinkBlockers(const LinkTargets& links, const std::vector<std::string>& entries,
                                                   const std::string& bundlePath) const override;
};

}  // namespace qm

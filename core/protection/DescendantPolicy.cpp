/*
 * Judges each entry below an inspected folder as protected, to review or ordinary. rootContext
 * starts a walk and context derives a subfolder's facts from its parent's, so contexts must be
 * made from the top down; classify takes the context of the folder holding the entry. It asks the
 * path rules first, then verdictByName, which tries the extension rules, a screen over the needles
 * and the name rules in order. In the helpers an empty optional means that this test is silent and
 * the next is asked, not that the entry is ordinary.
 */
#include "core/protection/DescendantPolicy.h"

#include <algorithm>
#include <optional>

#include "core/base/NameText.h"
#include "core/base/UnicodeText.h"
#include "core/base/WordSet.h"
#include "core/catalog/L.h"
#include "core/fs/PathPolicy.h"
#include "core/fs/ProtectionPaths.h"
#include "core/protection/EntryNames.h"
#include "core/protection/FolderPathRules.h"
#include "core/protection/FolderRecognition.h"
#include "core/protection/MusicProductionProfile.h"
#include "core/protection/PluginLinkRules.h"

namespace qm {
namespace {

namespace reasons = L::core::protection;
using Profile = MusicProductionProfile;

constexpr std::string_view systemStoreRuleID = "SYS-store";
constexpr std::string_view ambiguousExtensionRuleID = "MP-ambiguous-ext";

bool holdsVirtualEnvironment(const std::vector<std::string_view>& entryNames) {
    return std::find(entryNames.begin(), entryNames.end(), "pyvenv.cfg") != entryNames.end();
}

bool isGenerated(ContentRole role) { return role == ContentRole::dependencyTree || role == ContentRole::buildOutput; }

std::optional<std::string> codeBundleNameOf(std::string_view name) {
    if (!isCodeBundleName(name)) return std::nullopt;
    return bundleStem(name);
}

EntryVerdict protectedBy(const ProtectionRule& rule) { return EntryVerdict::protected_(rule.id, rule.reason); }

// One entry's name in the forms the rules read, made once per verdict.
struct EntryName {
    std::string_view lowered;
    std::string_view extension;  // of the lower-cased name
    // For "synth.component.bak" this is "synth"; a name without a dot is its own stem, and one
    // that begins with a dot has an empty stem.
    std::string_view stem;       // the lower-cased name up to its first "."
    bool isDirectory;

    EntryName(std::string_view loweredName, bool directory)
        : lowered(loweredName),
          extension(nameExtension(loweredName)),
          stem(loweredName.substr(0, loweredName.find('.'))),
          isDirectory(directory) {}

    bool namesBundle(const DirectoryContext& context) const {
        return context.codeBundleName && *context.codeBundleName == stem;
    }
};

// An ambiguous extension has three outcomes: protected in a music context or a plug-in bundle,
// review in a generic folder, and silence in generated trees outside music, where the name rules
// still get their turn.
std::optional<EntryVerdict> extensionVerdict(const DescendantPolicy& policy, const EntryName& entry,
                                             const DirectoryContext& context) {
    if (entry.extension.empty()) return std::nullopt;
    // Entitlements signed into build products carry a certificate extension.
    if (context.role == ContentRole::buildOutput && entry.lowered.ends_with(".xcent.der")) return std::nullopt;
    // Comes before the index lookup, so in generated trees these extensions are passed over even
    // when a rule lists them or the folder is in a music context. The name rules still read the
    // entry.
    if (isGenerated(context.role) && fixedWordSet<Profile::codeOrVideoExtensions>().contains(entry.extension)) {
        return std::nullopt;
    }
    const ProtectionRule* found = policy.extensionIndex->find(entry.extension);
    if (found == nullptr) return std::nullopt;
    const ProtectionRule& rule = *found;
    if (!fixedWordSet<Profile::ambiguousExtensions>().contains(entry.extension) || context.inMusicContext ||
        context.role == ContentRole::pluginBundle) {
        return protectedBy(rule);
    }
    if (context.role == ContentRole::generic) {
        return EntryVerdict::review(std::string(ambiguousExtensionRuleID),
                                    reasons::reviewAmbiguousExtensionReason(entry.extension));
    }
    return std::nullopt;
}

// In generic folders the rule's own needles must occur as words; in generated trees the rule is
// silent. In a plug-in bundle its needles are not consulted: a fixed list of music content names
// decides, and the id reported is that of the first vendor rule in order.
std::optional<EntryVerdict> vendorNameVerdict(const DescendantPolicy::NameRule& nameRule, const EntryName& entry,
                                              const DirectoryContext& context) {
    switch (context.role) {
        case ContentRole::generic:
            if (nameRule.needles.anyOccursAsWordIn(entry.lowered)) return protectedBy(*nameRule.rule);
            return std::nullopt;
        case ContentRole::dependencyTree:
        case ContentRole::buildOutput:
            return std::nullopt;
        case ContentRole::pluginBundle:
            // Inside a plug-in bundle vendor words are everywhere; only the user's own music
            // content counts, never the bundle's interface resources or its own named parts.
            if (!entry.isDirectory && fixedWordSet<Profile::interfaceResourceExtensions>().contains(entry.extension)) {
                return std::nullopt;
            }
            // Tested before the music words, so a bundle whose own name holds one of them does not
            // get its main parts protected for that.
            if (entry.namesBundle(context)) return std::nullopt;
            if (fixedNeedleSet<Profile::musicContentNames>().anyOccursAsWordIn(entry.lowered)) {
                return EntryVerdict::protected_(nameRule.rule->id, reasons::pluginBundleMusicContentReason());
            }
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<EntryVerdict> needleTest(const DescendantPolicy::NameRule& nameRule, const EntryName& entry) {
    if (nameRule.needles.anyMatchesName(entry.lowered)) return protectedBy(*nameRule.rule);
    return std::nullopt;
}

// Activation words are tried first, so a name that also matches a needle is reported with the
// activation reason; the rule id is the same either way.
std::optional<EntryVerdict> activationTest(const DescendantPolicy::NameRule& nameRule, const EntryName& entry) {
    if (fixedNeedleSet<Profile::activationNames>().anyOccursAsWordIn(entry.lowered)) {
        return EntryVerdict::protected_(nameRule.rule->id, reasons::pluginBundleActivationMaterialReason());
    }
    return needleTest(nameRule, entry);
}

// Generated trees are full of names like "auth.js" or "token-1.0.0.tgz": only real key material
// counts there, never code, build artefacts, a bundle's own files or downloaded packages.
bool isGeneratedFile(const EntryName& entry, const DirectoryContext& context) {
    if (fixedWordSet<Profile::codeExtensions>().contains(entry.extension)) return true;
    if (isCodeArtifactName(entry.lowered)) return true;
    if (entry.extension.empty() && entry.namesBundle(context)) return true;
    return context.role == ContentRole::dependencyTree && endsWithAny(entry.lowered, Profile::packageArtifactSuffixes);
}

std::optional<EntryVerdict> credentialNameVerdict(const DescendantPolicy::NameRule& nameRule, const EntryName& entry,
                                                  const DirectoryContext& context) {
    // Precedes the switch because it holds for every role. Outside a package the same notice name
    // is still tested, and so is a folder that bears it.
    if (!entry.isDirectory && context.insidePackage && isLicenseNoticeName(entry.lowered)) return std::nullopt;
    switch (context.role) {
        case ContentRole::generic:
            return needleTest(nameRule, entry);
        case ContentRole::pluginBundle:
            if (entry.isDirectory) return activationTest(nameRule, entry);
            // Unlike in isGeneratedFile, a file named after the bundle is passed over whatever its
            // extension: "synth.dat" in the bundle "synth" reaches no needle here.
            if (fixedWordSet<Profile::codeExtensions>().contains(entry.extension) || entry.namesBundle(context)) {
                return std::nullopt;
            }
            if (fixedWordSet<Profile::interfaceResourceExtensions>().contains(entry.extension)) {
                return needleTest(nameRule, entry);
            }
            return activationTest(nameRule, entry);
        case ContentRole::dependencyTree:
        case ContentRole::buildOutput:
            if (entry.isDirectory) {
                // For a folder the whole name must equal a dotted needle; a needle inside a longer
                // package folder name is not enough.
                if (nameRule.needles.equalsDottedNeedle(entry.lowered)) return protectedBy(*nameRule.rule);
                return std::nullopt;
            }
            if (isGeneratedFile(entry, context)) return std::nullopt;
            return needleTest(nameRule, entry);
    }
    return std::nullopt;
}

// The rule's context picks the reading. Rules marked everywhere ignore the folder's role, music
// context and package facts, so they speak in generated trees too.
std::optional<EntryVerdict> nameVerdict(const DescendantPolicy::NameRule& nameRule, const EntryName& entry,
                                        const DirectoryContext& context) {
    switch (nameRule.rule->context) {
        case RuleContext::everywhere:
            if (nameRule.needles.anyOccursIn(entry.lowered)) return protectedBy(*nameRule.rule);
            return std::nullopt;
        case RuleContext::vendorNames:
            return vendorNameVerdict(nameRule, entry, context);
        case RuleContext::credentialNames:
            return credentialNameVerdict(nameRule, entry, context);
    }
    return std::nullopt;
}

}  // namespace

DirectoryContext DescendantPolicy::rootContext(const std::vector<std::string_view>& entryNames) const {
    const std::string_view name = lastPathComponent(root);
    if (role == ContentRole::pluginBundle) {
        return DirectoryContext{.role = ContentRole::pluginBundle,
                                .insidePackage = true,
                                .codeBundleName = bundleStem(name),
                                .childrenArePackages = false,
                                .inMusicContext = false};
    }
    // Only a generic root is turned into a dependency tree by a Python environment; a closer role
    // from the caller is kept. The facts below use rootRole so that they agree with this change.
    const ContentRole rootRole =
        role == ContentRole::generic && holdsVirtualEnvironment(entryNames) ? ContentRole::dependencyTree : role;
    return DirectoryContext{
        .role = rootRole,
        .insidePackage = looksLikePackage(name, entryNames, rootRole),
        .codeBundleName = rootRole == ContentRole::generic ? std::nullopt : codeBundleNameOf(name),
        .childrenArePackages = holdsPackageMetadata(name, entryNames),
        .inMusicContext = isMusicContextFolder(name, entryNames),
    };
}

// Role, bundle name, package and music facts pass down from the parent. childrenArePackages is
// read afresh from this folder and so reaches one level only, where it turns into insidePackage
// and is inherited from then on.
DirectoryContext DescendantPolicy::context(std::string_view /*forDirectory*/, std::string_view name,
                                           const std::vector<std::string_view>& entryNames,
                                           const DirectoryContext& parent) const {
    ContentRole childRole = parent.role;
    // A role other than generic is kept on the way down: a build folder inside a dependency tree
    // stays a dependency tree. The dependency test comes first, so a build-named folder holding
    // "pyvenv.cfg" becomes a dependency tree.
    if (childRole == ContentRole::generic) {
        if (fixedWordSet<Profile::dependencyFolderNames>().contains(name) || holdsVirtualEnvironment(entryNames)) {
            childRole = ContentRole::dependencyTree;
        } else if (fixedWordSet<Profile::buildFolderNames>().contains(name)) {
            childRole = ContentRole::buildOutput;
        }
    }
    const bool isGeneric = childRole == ContentRole::generic;
    std::optional<std::string> codeBundleName = parent.codeBundleName;
    // The nearest bundle wins: in a build tree, entries of "a.app/b.framework" are compared with
    // the name of "b.framework". In a generic folder a bundle name is not recorded.
    if (!isGeneric && isCodeBundleName(name)) codeBundleName = bundleStem(name);
    return DirectoryContext{
        .role = childRole,
        .insidePackage =
            parent.insidePackage || parent.childrenArePackages || looksLikePackage(name, entryNames, childRole),
        .codeBundleName = std::move(codeBundleName),
        .childrenArePackages = holdsPackageMetadata(name, entryNames),
        .inMusicContext = parent.inMusicContext || (isGeneric && isMusicContextFolder(name, entryNames)),
    };
}

namespace {

// The verdict of the rules that read the entry's name alone, the extension rules first.
EntryVerdict verdictByName(const DescendantPolicy& policy, std::string_view name, bool isDirectory,
                           const DirectoryContext& context) {
    // Walk threads judge entry after entry; each keeps one buffer for the lower-cased names.
    thread_local std::string lowered;
    // The next call on this thread overwrites the buffer, so the views held by the EntryName must
    // not be used after this function returns.
    lowercase(name, lowered);
    const EntryName entry(lowered, isDirectory);
    if (auto verdict = extensionVerdict(policy, entry, context)) return std::move(*verdict);
    if (!policy.names->mayMatch(entry.lowered)) return EntryVerdict::ordinary();
    for (const DescendantPolicy::NameRule& nameRule : policy.names->rules()) {
        if (auto verdict = nameVerdict(nameRule, entry, context)) return std::move(*verdict);
    }
    return EntryVerdict::ordinary();
}

}  // namespace

std::shared_ptr<const DescendantPolicy::ExtensionIndex> DescendantPolicy::noExtensions() {
    static const auto none = std::make_shared<const ExtensionIndex>();
    return none;
}

std::shared_ptr<const DescendantPolicy::NameRules> DescendantPolicy::noNames() {
    static const auto none = std::make_shared<const NameRules>();
    return none;
}

// A rule is stored only when its extension is new, which keeps rules_ in step with the places in
// extensions_. Adding x with R1, x with R2 and y with R3 leaves R1 and R3 at places 0 and 1;
// storing R2 too would make y find it.
void DescendantPolicy::ExtensionIndex::add(std::string_view extension, std::shared_ptr<const ProtectionRule> rule) {
    if (extensions_.add(extension)) rules_.push_back(std::move(rule));
}

const ProtectionRule* DescendantPolicy::ExtensionIndex::find(std::string_view extension) const {
    const auto place = extensions_.position(extension);
    return place ? rules_[*place].get() : nullptr;
}

// The screen also takes the two fixed word lists that vendorNameVerdict and activationTest look
// for in plug-in bundles. Without them such a name would fail mayMatch and be called ordinary
// before a rule is reached, so a further list used by a name verdict has to be added here too.
DescendantPolicy::NameRules::NameRules(std::vector<NameRule> rules) : rules_(std::move(rules)) {
    std::vector<std::string> needles(Profile::musicContentNames.begin(), Profile::musicContentNames.end());
    needles.insert(needles.end(), Profile::activationNames.begin(), Profile::activationNames.end());
    for (const NameRule& rule : rules_) {
        needles.insert(needles.end(), rule.needles.needles().begin(), rule.needles.needles().end());
    }
    screen_ = NeedleSet(std::move(needles));
}

EntryVerdict DescendantPolicy::classify(const std::string& path, std::string_view name, bool isDirectory,
                                        const DirectoryContext& context) const {
    if (PathPolicy::isProtectedName(name)) {
        return EntryVerdict::protected_(std::string(systemStoreRuleID), reasons::ruleSystemDataStoreReason(name));
    }
    // A walk's paths are comparable and off the data volume: the rules inside the root and the
    // globs are asked with what was found for the folder.
    if (const std::size_t slash = path.rfind('/'); slash != std::string::npos) {
        // Kept per thread so that entries of one folder share the work done for its path. For
        // "/a/b/c.wav" the slash is at 4 and the folder part is "/a/b". The cache starts anew when
        // the serial of inside or globs differs, so policies may take turns on a thread.
        thread_local FolderPathRules folders;
        const FolderPathRules::Folder& folder = folders.of(inside, globs, path, slash);
        // Both the folder part and the last name must be comparable. The verdict given here is
        // then final, and the normalising and folding below are not tried.
        if (folder.comparable && isComparableInFolder(path, slash)) {
            if (const ProtectionRule* rule = inside.firstMatch(folder.inside, path)) return protectedBy(*rule);
            if (const ProtectionRule* glob = globs.firstMatch(path, folder.globs)) return protectedBy(*glob);
            return verdictByName(*this, name, isDirectory, context);
        }
    }
    if (!inside.empty()) {
        // The targets are normalised and folded; a walk below "/System/Volumes/Data/..." or below
        // a root given unnormalised builds its paths otherwise, and must not miss them.
        // A walk's paths are comparable already; only other paths are normalised again.
        std::string normal;
        // The assignment keeps the normalised text in normal, which outlives the view; a view of
        // the returned temporary would dangle.
        const std::string_view comparable =
            isComparable(path) ? std::string_view(path) : (normal = comparablePath(path));
        if (const ProtectionRule* rule = inside.firstMatch(comparable)) return protectedBy(*rule);
    }
    // Globs read the path as the walk gave it, not the normalised form. The folded path below is a
    // second attempt, made only when this one finds nothing.
    if (const ProtectionRule* glob = globs.firstMatch(path)) return protectedBy(*glob);
    // Patterns written for the home folder name it without the data volume.
    if (isOnDataVolume(path)) {
        if (const ProtectionRule* glob = globs.firstMatch(foldingDataVolume(path))) return protectedBy(*glob);
    }
    return verdictByName(*this, name, isDirectory, context);
}

std::vector<ProtectedMatch> DescendantPolicy::bundleLinkBlockers(const LinkTargets& links,
                                                                 const std::vector<std::string>& entries,
                                                                 const std::string& bundlePath) const {
    return PluginRules::linkBlockers(links, entries, bundlePath);
}

}  // namespace qm

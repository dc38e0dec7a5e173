/*
 * Supplies the fixed list of shared developer caches that the provider scans from top to bottom.
 * Each row is positional and follows the member order of DevelopmentKnownCache: path, name, owner,
 * rule, process names, class, priority, summary and recreate text. A value put in the wrong place
 * may still compile where neighbours have the same type, as name and owner do.
 */
#include "core/catalog/L.h"
#include "core/providers/development/DevelopmentCacheProvider.h"
#include "core/rules/RuleIDs.h"

namespace qm {

// Row content steers code elsewhere: contentRole() looks for the nuitkaCache rule and for a path
// ending in "go-build", so changing either in a row changes its content role. Paths keep their
// "~/" because the provider hands them to the context, which expands them. Several rows may share
// a rule, as the two npm rows and the two Playwright rows do. The process names become those of
// the row's ProcessOwner.
const std::vector<DevelopmentKnownCache>& DevelopmentCacheProvider::knownCaches() {
    namespace dev = L::core::dev;
    using Names = std::vector<std::string>;
    // Class and priority go in pairs: each row with this class uses the priority "check".
    constexpr ItemClass review = ItemClass::reviewFirst;
    // Paired with the priority "first" in its rows: Homebrew downloads, SwiftPM, go-build and
    // CocoaPods.
    constexpr ItemClass recreatable = ItemClass::recreatable;
    constexpr Priority check = Priority::checkDependencies;
    // ItemClass and Priority both have an enumerator called reviewFirst. This one is the priority,
    // while "review" above is the class, so the two aliases are not interchangeable.
    constexpr Priority first = Priority::reviewFirst;
    // Built once under the language's thread-safe static initialisation, read only afterwards.
    static const std::vector<KnownCache> table{
        {"~/.cache/uv", dev::cacheUvName(), dev::ownerPythonUv(), ruleIDs::uvCache,
         Names{"uv", "python", "python3", "Python"}, review, check, dev::cacheUvSummary(), dev::cacheUvRecreate()},
        {"~/Library/Caches/pip", dev::cachePipName(), dev::ownerPythonPip(), ruleIDs::pipCache,
         Names{"pip", "pip3", "python", "python3"}, review, check, dev::cachePipSummary(), dev::cachePipRecreate()},
        {"~/.npm/_cacache", dev::cacheNpmName(), dev::ownerNodeNpm(), ruleIDs::npmCache, Names{"npm", "node", "npx"},
         review, check, dev::cacheNpmSummary(), dev::cacheNpmRecreate()},
        {"~/.npm/_npx", dev::cacheNpxName(), dev::ownerNodeNpx(), ruleIDs::npmCache, Names{"npx", "node"}, review,
         check, dev::cacheNpxSummary(), dev::cacheNpxRecreate()},
        {"~/Library/Caches/ms-playwright", dev::cachePlaywrightName(), LocalizedMessage::verbatim("Playwright"),
         ruleIDs::playwrightBrowsers, Names{"playwright", "chromium", "Chromium", "firefox", "webkit", "node"}, review,
         check, dev::cachePlaywrightSummary(), dev::cachePlaywrightRecreate()},
        {"~/Library/Caches/ms-playwright-go", dev::cachePlaywrightGoName(), LocalizedMessage::verbatim("Playwright"),
         ruleIDs::playwrightBrowsers, Names{"playwright", "chromium", "Chromium"}, review, check,
         dev::cachePlaywrightGoSummary(), dev::cachePlaywrightGoRecreate()},
        {"~/Library/Caches/Nuitka", dev::cacheNuitkaName(), LocalizedMessage::verbatim("Nuitka"), ruleIDs::nuitkaCache,
         Names{"python", "python3", "nuitka", "clang", "gcc"}, review, check, dev::cacheNuitkaSummary(),
         dev::cacheNuitkaRecreate()},
        {"~/Library/Caches/Homebrew/downloads", dev::cacheHomebrewName(), LocalizedMessage::verbatim("Homebrew"),
         ruleIDs::homebrewDownloads, Names{"brew"}, recreatable, first, dev::cacheHomebrewSummary(),
         dev::cacheHomebrewRecreate()},
        {"~/Library/Caches/org.swift.swiftpm", dev::cacheSwiftpmName(), dev::ownerSwift(), ruleIDs::swiftpmCache,
         Names{"swift", "swift-build", "swift-package", "xcodebuild", "Xcode", "SourceKitService"}, recreatable, first,
         dev::cacheSwiftpmSummary(), dev::cacheSwiftpmRecreate()},
        {"~/.cargo/registry/cache", dev::cacheCargoName(), dev::ownerRust(), ruleIDs::otherPackageCache,
         Names{"cargo", "rustc"}, review, check, dev::cacheCargoSummary(), dev::cacheCargoRecreate()},
        {"~/Library/Caches/go-build", dev::cacheGoBuildName(), dev::ownerGo(), ruleIDs::otherPackageCache,
         Names{"go", "gopls"}, recreatable, first, dev::cacheGoBuildSummary(), dev::cacheGoBuildRecreate()},
        {"~/.gradle/caches", dev::cacheGradleName(), LocalizedMessage::verbatim("Gradle"), ruleIDs::otherPackageCache,
         Names{"java", "gradle", "GradleDaemon"}, review, check, dev::cacheGradleSummary(), dev::cacheGradleRecreate()},
        {"~/Library/Caches/CocoaPods", dev::cacheCocoapodsName(), LocalizedMessage::verbatim("CocoaPods"),
         ruleIDs::otherPackageCache, Names{"pod", "ruby"}, recreatable, first, dev::cacheCocoapodsSummary(),
         dev::cacheCocoapodsRecreate()},
        {"~/Library/Caches/Yarn", dev::cacheYarnName(), dev::ownerNodeYarn(), ruleIDs::otherPackageCache,
         Names{"yarn", "node"}, review, check, dev::cacheYarnSummary(), dev::cacheYarnRecreate()},
        {"~/Library/pnpm/store", dev::cachePnpmName(), dev::ownerNodePnpm(), ruleIDs::otherPackageCache,
         Names{"pnpm", "node"}, review, check, dev::cachePnpmSummary(), dev::cachePnpmRecreate()},
    };
    // The reference stays valid until the program ends, so callers can loop over the rows without
    // copying them.
    return table;
}

}  // namespace qm

/*
 * Bundles the chosen mode and host families with the installs that matter to them, and condenses
 * the result into a digest. Two contexts that differ only in the order of a family's installs give
 * the same digest.
 */
#include "core/plugins/PluginKeepContext.h"

#include <algorithm>

#include "core/plugins/DAWCompatibility.h"
#include "core/rules/RuleEvidence.h"

namespace qm {

PluginKeepContext PluginKeepContext::make(PluginChoiceMode mode, std::set<DAWFamily> families, bool otherHost,
                                          const std::map<DAWFamily, std::vector<HostInstall>>& installs) {
    PluginKeepContext context{mode, std::move(families), otherHost, {}};
    for (const auto& [family, list] : installs) {
        // Tests the context's own set, since the parameter was moved into it above. Installs of
        // families not chosen are left out and so cannot affect the fingerprint.
        if (context.families.contains(family)) context.installs.emplace(family, list);
    }
    return context;
}

std::string PluginKeepContext::fingerprint() const {
    // With the table revision in the digest, a new revision changes the fingerprint even when the
    // choices stay the same.
    std::vector<std::string> lines{"table=" + std::to_string(DAWCompatibility::tableRevision),
                                   "mode=" + std::string(json::rawValue(mode)),
                                   otherHost ? "other=true" : "other=false"};
    for (const DAWFamily family : families) {  // a set of families iterates in family order
        std::vector<std::string> installTexts;
        if (const auto found = installs.find(family); found != installs.end()) {
            for (const HostInstall& install : found->second) {
                // An unknown version leaves the part after the bar empty: "Live" with 12 and
                // "Live" without a version sort and join to "Live|,Live|12". A chosen family
                // without installs still gets its line, ending in the colon.
                installTexts.push_back(install.name + "|" +
                                       (install.majorVersion ? std::to_string(*install.majorVersion) : ""));
            }
        }
        std::ranges::sort(installTexts);  // bytewise, which for UTF-8 is code-point order
        std::string line = "family=" + std::string(json::rawValue(family)) + ":";
        for (std::size_t index = 0; index < installTexts.size(); ++index) {
            line += (index == 0 ? "" : ",") + installTexts[index];
        }
        lines.push_back(std::move(line));
    }
    return CleanupRules::linesDigest(lines);
}

}  // namespace qm

/*
 * Builds a temporary home folder for the archive-duplicate tests and runs the provider on it. A
 * test fills tree and sets scope or hashCache first, then calls scan, which makes a context from
 * those fields and leaves the provider's events in the inherited recorder.
 */
#pragma once

#include <string>
#include <vector>

#include "core/providers/duplicates/ArchiveDuplicateProvider.h"
#include "support/FixtureTree.h"
#include "tests/core/providers/ProviderEvents.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm::testing {

inline const std::string iCloudDrive = "home/Library/Mobile Documents/com~apple~CloudDocs";

// One run of the archive-duplicate source on a fixture home, without protection rules.
struct ArchiveRun : ProviderEvents {
    FixtureTree tree;
    ScanScope scope;
    std::shared_ptr<HashCache> hashCache;

    ArchiveRun() { tree.folder("home"); }
    std::string home() const { return tree.path("home").string(); }
    std::string path(const std::string& rel) const { return tree.path(rel).string(); }
    // Made anew on each call, so a change to scope or hashCache reaches later contexts and not one
    // already handed out.
    ScanContext context() const {
        ScanContextFields fields = contextFields(home(), scope);
        fields.protection = ProtectionEngine(ProtectionProfile{}, {}, home());
        fields.hashCache = hashCache;
        return ScanContext(std::move(fields));
    }
    void scan() { ArchiveDuplicateProvider().scan(context(), emit()); }
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const auto& candidate : candidates) result.push_back(candidate.name.english);
        return result;
    }
};

}  // namespace qm::testing

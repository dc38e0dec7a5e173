#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/base/Hashing.h"
#include "core/model/Json.h"
#include "core/model/ProviderID.h"

namespace qm {

// What the user chose a scan to cover: the sources that run, project folders, approved duplicate
// destinations, paths never entered, and switches for deeper, gentler or wider scans. Saved in
// the settings; reading accepts any subset of keys, each missing (or null) key taking its default.
struct ScanScope {
    bool includeHome = true;
    bool includeKnownLocations = true;
    bool includeDevelopmentLocations = true;
    bool includeSystemLibrary = false;  // also measure "/Library", "/Applications", "/opt", "/private/var"
    bool includeRootCoverage = true;    // also cover the top level of "/"
    std::vector<std::string> projectRoots{};
    std::vector<std::string> excludedPaths{};  // never entered, at any depth
    bool deepScan = false;                     // no quick-scan limits on entries and time
    bool verifyDuplicates = false;             // archive copies are verified by hashing
    std::vector<std::string> archiveDestinationRoots{};
    std::set<ProviderID> enabledProviders{};  // empty means every source
    bool lowIOMode = false;
    bool includeAdvancedReview = false;  // the hidden-folder review's three sources run

    // The scope a user starts with: every switch at its default, the fifteen sources enabled, and
    // as project folders those of home + "/Develop-Projects", "/Developer", "/Projects", "/Code",
    // "/src" and "/dev" at which something exists (links followed, files accepted), in that order.
    static ScanScope defaultScope(const std::string& home);

    // The three sources of the hidden-folder review, switched on and off together.
    static const std::set<ProviderID>& advancedReviewProviders();

    // Whether a scan with this scope runs the source. The Plugin Cleaner never runs in a scan; the
    // review's sources run exactly when the review is on; any other source runs when it is enabled
    // or no source is named.
    bool includes(const ProviderID& source) const;

    bool operator==(const ScanScope&) const = default;
};
QM_JSON_RECORD(ScanScope, includeHome, includeKnownLocations, includeDevelopmentLocations, includeSystemLibrary,
               includeRootCoverage, projectRoots, excludedPaths, deepScan, verifyDuplicates, archiveDestinationRoots,
               enabledProviders, lowIOMode, includeAdvancedReview)

json::Value qmJsonEncode(const ScanScope& scope, const json::Encoder& encoder);
ScanScope qmJsonDecode(std::type_identity<ScanScope>, const json::Value& json, json::Decoder& decoder);

}  // namespace qm

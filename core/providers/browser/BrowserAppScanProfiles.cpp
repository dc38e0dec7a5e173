// Chromium profiles: the cache folders inside every profile of the support folder, and each
// profile holding profile data as an information row after its caches.
#include "core/providers/browser/BrowserAppScan.h"
#include "core/providers/browser/BrowserCacheTables.h"
#include "core/scan/SourceListing.h"

namespace qm {

void BrowserAppScan::scanChromiumProfiles() {
    // A support folder that is there but cannot be read gets a coverage row: none of its caches
    // can be seen, and the application must not read as having none.
    const auto listing = SourceListing::listOrReport(supportFolder_, BrowserCandidateTemplate::providerID, scan_.emit);
    for (const std::string& profile : BrowserCacheTables::profileList(listing.value_or(std::vector<MeasuredEntry>{}))) {
        const std::string profileFolder = supportFolder_ + "/" + profile;
        for (const std::string& folder : BrowserCacheTables::profileCacheFolders()) {
            propose(template_->supportProfileCache(profileFolder + "/" + folder, folder, profile));
        }
        // Markers are looked for by name only; none of them is ever opened.
        if (exists(profileFolder) && anyExists(profileFolder, "/", BrowserCacheTables::profileDataMarkers())) {
            propose(template_->profileDataRow(profileFolder, profile));
        }
    }
}

}  // namespace qm

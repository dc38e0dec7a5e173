// A Chromium application's folders under the Caches folder: the page and code cache of every
// profile found inside, or, when no profile cache exists there at all, the folder whole.
#include "core/providers/browser/BrowserAppScan.h"
#include "core/providers/browser/BrowserCacheTables.h"
#include "core/scan/SourceListing.h"

namespace qm {

void BrowserAppScan::scanChromiumCacheFolders() {
    static const std::vector<std::string> profileCaches{"Cache", "Code Cache"};
    for (const std::string& entry : app_.cacheDirs) {
        const std::string cacheFolder = scan_.cachesRoot + entry;
        if (!exists(cacheFolder)) continue;
        // Found means it exists, whatever the factory then makes of it: the folder is not proposed whole.
        bool found = false;
        for (const std::string& profile : BrowserCacheTables::profileList(SourceListing::listOrEmpty(cacheFolder))) {
            for (const std::string& folder : profileCaches) {
                const std::string path = cacheFolder + "/" + profile + "/" + folder;
                if (!exists(path)) continue;
                found = true;
                propose(template_->cachesProfileCache(path, folder, profile));
            }
        }
        if (!found) propose(template_->wholeCacheFolder(cacheFolder, entry));
    }
}

}  // namespace qm

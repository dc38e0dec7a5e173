// Top-level Chromium caches: GPU, shader, component and extension caches beside the profiles.
#include "core/providers/browser/BrowserAppScan.h"
#include "core/providers/browser/BrowserCacheTables.h"

namespace qm {

void BrowserAppScan::scanTopLevelCaches() {
    // No test of its own: the factory gives nothing for a folder that is not there.
    for (const std::string& folder : BrowserCacheTables::topLevelCacheFolders()) {
        propose(template_->topLevelCache(supportFolder_ + "/" + folder, folder));
    }
}

}  // namespace qm

// The folders of an Electron or flat application under the Caches folder, each taken whole.
#include "core/providers/browser/BrowserAppScan.h"

namespace qm {

void BrowserAppScan::scanCacheFolders() {
    for (const std::string& entry : app_.cacheDirs) {
        const std::string path = scan_.cachesRoot + entry;
        if (exists(path)) propose(template_->wholeCacheFolder(path, entry));
    }
}

}  // namespace qm

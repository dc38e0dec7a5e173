// The updater download folders the table names, relative to the home folder.
#include "core/providers/browser/BrowserAppScan.h"

namespace qm {

void BrowserAppScan::scanUpdaterCaches() {
    for (const std::string& entry : app_.updaterCaches) {
        propose(template_->updaterCache(scan_.context.user.homeDirectory + "/" + entry));
    }
}

}  // namespace qm

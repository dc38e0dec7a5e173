// On-device AI model folders in the support folder: proposed for review, never recommended.
#include "core/providers/browser/BrowserAppScan.h"

namespace qm {

void BrowserAppScan::scanModelFolders() {
    for (const std::string& entry : app_.modelDirs) {
        const std::string path = supportFolder_ + "/" + entry;
        if (exists(path)) propose(template_->aiModel(path));
    }
}

}  // namespace qm

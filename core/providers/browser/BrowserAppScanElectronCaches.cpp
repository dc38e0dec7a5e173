// Electron cache folders in the support folder, then the tool's "User" folder as an
// information row.
#include "core/providers/browser/BrowserAppScan.h"
#include "core/providers/browser/BrowserCacheTables.h"

namespace qm {

void BrowserAppScan::scanElectronCaches() {
    for (const std::string& folder : BrowserCacheTables::electronCacheFolders()) {
        propose(template_->electronCache(supportFolder_ + "/" + folder, folder));
    }
    const std::string user = supportFolder_ + "/User";
    if (exists(user)) propose(template_->toolProfileRow(user));
}

}  // namespace qm

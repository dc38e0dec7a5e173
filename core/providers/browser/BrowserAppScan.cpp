#include "core/providers/browser/BrowserAppScan.h"

#include <algorithm>
#include <variant>

#include "core/catalog/L.h"

namespace qm {

void BrowserAppScan::run() {
    if (!isPresent()) return;
    if (app_.appSupportDir) supportFolder_ = scan_.appSupportRoot + *app_.appSupportDir;
    template_.emplace(app_, scan_.context);
    // The support-folder phases run on the row naming a support folder, whether or not it exists.
    switch (app_.layout) {
        case KnownApp::Layout::chromium:
            if (app_.appSupportDir) {
                scanChromiumProfiles();
                scanTopLevelCaches();
                scanModelFolders();
            }
            scanChromiumCacheFolders();
            break;
        case KnownApp::Layout::electron:
            if (app_.appSupportDir) scanElectronCaches();
            scanCacheFolders();
            break;
        case KnownApp::Layout::flat:
            scanCacheFolders();
            break;
    }
    scanUpdaterCaches();
}

bool BrowserAppScan::isPresent() const {
    // Updater and model folders alone do not make an application present.
    if (app_.appSupportDir && exists(scan_.appSupportRoot + *app_.appSupportDir)) return true;
    return anyExists(scan_.cachesRoot, "", app_.cacheDirs);
}

bool BrowserAppScan::anyExists(const std::string& prefix, std::string_view separator,
                               const std::vector<std::string>& names) const {
    return std::ranges::any_of(names, [&](const std::string& name) {
        std::string path = prefix;
        path.append(separator).append(name);
        return exists(path);
    });
}

void BrowserAppScan::propose(const CandidateFactory::PathDescription& description) const {
    auto candidate = scan_.makeCandidate(description, scan_.context);
    if (!candidate) return;
    // A profile row is measured only a few levels deep: where data lies deeper, its size is a
    // lower bound and says so, as a size short of denied places does.
    if (candidate->inspection() && std::ranges::any_of(candidate->inspection()->gaps, [](const InspectionGap& gap) {
            return std::holds_alternative<InspectionGap::DepthLimit>(gap.value);
        })) {
        candidate->editRare().uncertainty.push_back(L::roomfind::rowPartialSizeHelp());
    }
    scan_.emit(ScanEvent{ScanEvent::Candidate{std::move(*candidate)}});
}

}  // namespace qm

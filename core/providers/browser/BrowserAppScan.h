#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/model/Candidate.h"
#include "core/providers/browser/BrowserCandidateTemplate.h"
#include "core/providers/browser/KnownApp.h"
#include "core/scan/CandidateFactory.h"
#include "core/scan/CandidateProvider.h"
#include "core/scan/ScanContext.h"

namespace qm {

// The browser cache source's work for one known application: whether it left anything in the
// user's Library, and if so the phases of its layout, each proposing folders to the candidate
// factory one at a time and emitting every candidate that comes back before it goes on.
//
// It reads names and file status only and opens no file: folder listings (for numbered
// profiles) and lstat are its only file-system calls; everything else is the factory's. Paths
// are plain joins on the roots; existence is lstat of the path, a final link not followed.
// Each phase lives in a file of its own (BrowserAppScan<Phase>.cpp).
class BrowserAppScan {
public:
    using MakeCandidate = CandidateFactory::MakeCandidate;

    // What the whole scan shares with every application's step.
    struct Scan {
        const ScanContext& context;
        const CandidateProvider::Emit& emit;
        const MakeCandidate& makeCandidate;
        std::string appSupportRoot;  // home + "/Library/Application Support/"
        std::string cachesRoot;      // home + "/Library/Caches/"
    };

    BrowserAppScan(const KnownApp& app, const Scan& scan) : app_(app), scan_(scan) {}

    // Runs the application's phases when it is present. Throws what the factory throws.
    void run();

private:
    // Its support folder (when the row names one) or one of its folders under Caches exists.
    bool isPresent() const;
    bool exists(const std::string& path) const { return scan_.context.exists(path); }
    // The first name for which prefix + separator + name exists; the search stops there.
    bool anyExists(const std::string& prefix, std::string_view separator, const std::vector<std::string>& names) const;
    // Hands the description to the factory and emits the candidate it gives, if any.
    void propose(const CandidateFactory::PathDescription& description) const;

    void scanChromiumProfiles();
    void scanTopLevelCaches();
    void scanModelFolders();
    void scanChromiumCacheFolders();
    void scanElectronCaches();
    void scanCacheFolders();
    void scanUpdaterCaches();

    const KnownApp& app_;
    const Scan& scan_;
    std::string supportFolder_;  // empty without a support folder in the row
    std::optional<BrowserCandidateTemplate> template_;
};

}  // namespace qm

/*
 * Sets up one directory walk per call and returns its result. The policy for descendants and the
 * home whose cloud folders are skipped come from the same engine, so both belong to one user.
 */
#include "core/privileged/HelperMeasurement.h"

#include <memory>
#include <utility>
#include <vector>

#include "core/fs/ProtectionPaths.h"
#include "core/fs/SafePath.h"
#include "core/measure/DirectoryMeasurer.h"
#include "core/measure/MeasureOptions.h"

namespace qm::HelperMeasurement {

namespace {

// The home's cloud folders, normalised and folded; one without a normal form is left out.
std::vector<std::string> cloudFolders(const std::string& home) {
    std::vector<std::string> folders;
    for (const char* rest : {"/Library/Mobile Documents", "/Library/CloudStorage"}) {
        // A plain join, so the home "/Users/a" gives "/Users/a/Library/CloudStorage" before
        // normalising and folding.
        if (auto normal = SafePath::normalize(home + rest)) folders.push_back(foldingDataVolume(std::move(*normal)));
    }
    return folders;
}

}  // namespace

MeasurementResult measure(const std::string& path, const ProtectionEngine& protection, bool recordManifest,
                          std::shared_ptr<const FileDescriptor> itemFolder) {
    DirectoryMeasurer measurer;
    // Both members are set before measure() runs; a null item folder leaves the walk to start from
    // this root.
    measurer.trustedRoot = "/";
    measurer.itemFolder = std::move(itemFolder);
    return measurer.measure(
        path, MeasureOptions::standard(), nullptr,
        std::make_shared<DescendantPolicy>(protection.descendantPolicy(path, ContentRole::generic, {})),
        cloudFolders(protection.home()), recordManifest);
}

}  // namespace qm::HelperMeasurement

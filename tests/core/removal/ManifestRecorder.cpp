/*
 * Builds a removal manifest from a tree by reading the identity of each entry while walking it.
 */
#include "tests/core/removal/ManifestRecorder.h"
#include "core/fs/FileIdentityReading.h"

namespace qm::testing {

SafeRemover::Manifest recordManifest(const std::filesystem::path& item) {
    SafeRemover::Manifest manifest;
    manifest.emplace("", lstatIdentity(item));
    // symlink_status does not follow links, so a link to a folder ends here with one entry.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(item))) {
        return manifest;
    }
    for (auto it = std::filesystem::recursive_directory_iterator(item);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        manifest.emplace(it->path().lexically_relative(item).string(), lstatIdentity(it->path()));
    }
    return manifest;
}

}  // namespace qm::testing
